#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace kelvoservice {

// The engine's result: one still image, or the frames of an animation with their delays.
class RenderedEffect {
public:
    static constexpr int kDefaultQuality = 80;

    RenderedEffect(QList<QImage> frames, QList<int> delaysMs);

    const QList<QImage> &frames() const { return m_frames; }
    const QList<int> &delays() const { return m_delays; }
    bool isAnimated() const { return m_frames.size() > 1; }
    // The frame that shows the full effect (an animation's last frame).
    QImage image() const { return m_frames.isEmpty() ? QImage() : m_frames.last(); }

    // "image/gif" and "gif" for an animation, else "image/jpeg" and "jpg".
    QString mimeType() const;
    QString fileSuffix() const;

    // The file's bytes: an animated GIF, or a JPEG at `quality` percent (outside 1..100:
    // kDefaultQuality). Empty, with `error` set, when encoding fails.
    QByteArray encode(int quality, QString *error = nullptr) const;
    // A JPEG of image() whose longer side is `longerSide` at most (0 or less: unchanged).
    QByteArray encodeThumbnail(int longerSide, int quality, QString *error = nullptr) const;

private:
    QList<QImage> m_frames;
    QList<int> m_delays;
};

} // namespace kelvoservice
