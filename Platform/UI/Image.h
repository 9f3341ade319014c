#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <future>

class QPainter;

namespace platform {

// An image as the application's drawing code sees it: stored pixels, the orientation in
// which they are shown and a scale (pixels per point). Copies share their pixels.
class Image {
public:
    // How the stored pixels are turned to be shown: 0 up, 1 down (180 degrees), 2 left (90
    // degrees counter-clockwise), 3 right (90 degrees clockwise), 4 to 7 the same mirrored.
    enum Orientation {
        Up = 0,
        Down = 1,
        Left = 2,
        Right = 3,
        UpMirrored = 4,
        DownMirrored = 5,
        LeftMirrored = 6,
        RightMirrored = 7
    };

    Image() = default;
    explicit Image(QImage pixels, qreal scale = 1.0, Orientation orientation = Up);

    // Decodes an image file or data. A JPEG's EXIF orientation becomes the image's
    // orientation; the stored pixels stay as the file holds them. Null, with *error, when
    // nothing can be decoded.
    static Image fromFile(const QString &path, QString *error = nullptr);
    static Image fromData(const QByteArray &data, QString *error = nullptr);
    // The main bundle's image file of that whole name ("ic_info.png"); null when the bundle
    // lacks it or it does not decode. Each file is decoded once
    // per process and its copies share the pixels.
    static Image named(const QString &fileName);
    // Decodes the named files on a thread of their own, so that named() finds them ready when
    // a screen asks for them. The returned future waits for the thread when it goes.
    [[nodiscard]] static std::future<void> preloadNamed(const QStringList &fileNames);

    // The orientation that shows the pixels as the given file metadata asks.
    static Orientation orientationForTransformation(QImageIOHandler::Transformations transform);

    bool isNull() const { return m_pixels.isNull(); }
    const QImage &pixels() const { return m_pixels; }
    qreal scale() const { return m_scale; }
    Orientation orientation() const { return m_orientation; }
    // Shown size in points.
    QSizeF size() const;
    // True when both share the very same pixels, orientation and scale.
    bool isSameAs(const Image &other) const;

    // Maps stored pixel coordinates onto shown pixel coordinates.
    QTransform orientationTransform() const;
    // The pixels as shown, at their full pixel size.
    QImage displayedPixels() const;
    // The pixels as shown, at the image's scale, for drawing at its size in points.
    QPixmap pixmap() const;
    // Draws the image as shown, stretched over `target`.
    void drawInRect(QPainter &painter, const QRectF &target) const;

    // Encoded as shown (upright, no orientation tag). Quality from 0 to 1. Empty on failure.
    QByteArray jpegData(qreal quality) const;
    QByteArray pngData() const;
    // Writes jpegData() over `path` in one step: a failed write leaves the file as it was.
    bool writeJpegFile(const QString &path, qreal quality, QString *error = nullptr) const;

private:
    QImage m_pixels;
    qreal m_scale = 1.0;
    Orientation m_orientation = Up;
};

} // namespace platform
