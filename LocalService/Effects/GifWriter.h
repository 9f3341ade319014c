#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace kelvoservice {

// Animated GIF (GIF89a, looping forever) from frames of one size, with one shared palette of
// 256 colours so the frames do not flicker against each other.
class GifWriter {
public:
    // `delaysMs` holds one delay per frame (GIF keeps hundredths of a second). Answers empty
    // data and sets `error` for no frames, null frames, frames of different sizes, a frame
    // larger than GIF allows, or a delay count that does not match.
    static QByteArray encode(const QList<QImage> &frames, const QList<int> &delaysMs,
                             QString *error = nullptr);
    // Writes through a temporary file beside `path`, so a failure leaves no half file.
    static bool write(const QString &path, const QList<QImage> &frames, const QList<int> &delaysMs,
                      QString *error = nullptr);
};

} // namespace kelvoservice
