/*
 * Gathers image and text helpers. Image sizes and qualities depend on the network and come from
 * UtilityContext's quality profiles through currentProfile and networkType; with no context or an
 * unknown network they answer 0. Image transforms redraw platform::Image values onto new ARGB
 * canvases with QPainter, and logo stamping picks a PNG resource from the bundle by size. Base64,
 * hex and HMAC-SHA1 encodings turn bytes into text.
 */
#include "Utility.h"

#include "Platform/Core/Bundle.h"
#include "UtilityContext.h"

#include <QColorSpace>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The profiles are read (and so loaded) whatever the network.
std::optional<UtilityContext::QualityProfile> currentProfile() {
    // With no current context there is neither a network nor a profile.
    UtilityContext *context = UtilityContext::current();
    if (!context)
        return std::nullopt;
    const QString key = Utility::networkType();
    const std::optional<UtilityContext::QualityProfile> profile = context->qualityProfile(key);
    // A profile found for the empty key is still dropped: no network means no profile.
    return key.isEmpty() ? std::nullopt : profile;
}

using platform::Image;

constexpr int kSmallestLogo = 1000;
constexpr int kLargestLogo = 2500;
constexpr int kLogoStep = 150;

// Whole pixels for a size in points; a hair over a whole number is float noise.
QSize canvasPixels(const QSizeF &size) {
    // Example: 100.0004 points gives 100 pixels, 100.5 gives 101, and 0 is held at 1 pixel.
    return QSize(std::max(1, static_cast<int>(std::ceil(size.width() - 1e-3))),
                 std::max(1, static_cast<int>(std::ceil(size.height() - 1e-3))));
}

QImage transparentCanvas(const QSize &pixels) {
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    // Filled transparent, so any area the drawing leaves uncovered stays see-through.
    canvas.fill(Qt::transparent);
    return canvas;
}

// The pixels as shown, one per point, in the source's pixel format and colour space.
QImage shownAtPointSize(const Image &image) {
    const QImage &source = image.pixels();
    QImage shown = image.displayedPixels();
    // Only the size changes here, to one pixel per point; the displayed pixels are otherwise taken
    // as they are.
    if (image.scale() != 1)
        shown = shown.scaled(canvasPixels(image.size()), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    // Indexed and one-bit images cannot be drawn into; they stay in the drawable format.
    if (shown.format() != source.format() && source.format() != QImage::Format_Indexed8 &&
        source.format() != QImage::Format_Mono && source.format() != QImage::Format_MonoLSB)
        shown.convertTo(source.format());
    // The colour space is copied from the source, so the redrawn pixels are labelled as before.
    shown.setColorSpace(source.colorSpace());
    return shown;
}

} // namespace

QString Utility::networkType() {
    const UtilityContext *context = UtilityContext::current();
    // Any other status, or no context, gives the empty key, which makes currentProfile answer
    // nothing and the sizes and qualities 0.
    switch (context ? context->networkStatus() : 0) {
    case 1:
        return UtilityContext::edgeProfileKey;
    case 2:
        return UtilityContext::wifiProfileKey;
    default:
        return {};
    }
}

qint32 Utility::imageSizeForEvent(qint32 event) {
    const std::optional<UtilityContext::QualityProfile> profile = currentProfile();
    // The profile is read before the range check, so even a rejected event loads the profiles.
    // Events outside Upload..Download give -1, distinct from the 0 for no profile.
    if (event < Upload || event > Download)
        return -1;
    if (!profile)
        return 0;
    switch (event) {
    case Upload:
        return profile->imageSizeUpload;
    case Preview:
        return profile->imageSizePreview;
    // Any event in range that is neither Upload nor Preview takes the download value.
    default:
        return profile->imageSizeDownload;
    }
}

qint32 Utility::imageQualityForEvent(qint32 event) {
    const std::optional<UtilityContext::QualityProfile> profile = currentProfile();
    // Same answers as imageSizeForEvent: -1 outside the range, 0 without a profile.
    if (event < Upload || event > Download)
        return -1;
    if (!profile)
        return 0;
    switch (event) {
    case Upload:
        return profile->imageQualityUpload;
    case Preview:
        return profile->imageQualityPreview;
    default:
        return profile->imageQualityDownload;
    }
}

Image Utility::fixOrientationOfImage(const Image &image) {
    // A null or already upright image comes back unchanged; any other is redrawn upright at one
    // pixel per point.
    if (image.isNull() || image.orientation() == Image::Up)
        return image;
    return Image(shownAtPointSize(image));
}

Image Utility::rotatedImage(const Image &image, qint64 orientation) {
    QTransform turn;
    switch (orientation) {
    case 1:
        turn.rotate(180);
        break;
    case 2:
        turn.rotate(-90);
        break;
    case 3:
        turn.rotate(90);
        break;
    default:
        // This return comes before the null check, so any other code gives the image back
        // unchanged.
        return image;
    }
    if (image.isNull())
        return image;
    // The turn is applied to the upright point-sized pixels, so any stored orientation is undone
    // first.
    return Image(shownAtPointSize(image).transformed(turn));
}

int Utility::logoSizeForSide(qint64 side) {
    // Candidates run 1000, 1150, … 2500, eleven sizes. A step is taken while it is no farther from
    // side, so ties go to the larger size. Example: side 1200 steps to 1150 (50 away) but not to
    // 1300 (100 away); side 3000 stops at 2500, and side 0 stays at 1000.
    int size = kSmallestLogo;
    while (size + kLogoStep <= kLargestLogo &&
           std::llabs(size + kLogoStep - side) <= std::llabs(size - side))
        size += kLogoStep;
    return size;
}

Image Utility::addLogoToImage(const Image &image) {
    if (image.isNull())
        return image;
    const QSizeF size = image.size();
    // The longer side in points, truncated, picks the logo file named by its size.
    const auto side = static_cast<qint64>(std::max(size.width(), size.height()));
    const int logoSize = logoSizeForSide(side);
    const QString logoPath =
        platform::Bundle::main().pathForResource(QString::number(logoSize), QStringLiteral("png"));
    // Without the resource, the image is still redrawn, just without a logo.
    const Image logo = logoPath.isEmpty() ? Image() : Image::fromFile(logoPath);

    // The canvas has one pixel per point, whatever the image's scale.
    QImage canvas = transparentCanvas(canvasPixels(size));
    QPainter painter(&canvas);
    image.drawInRect(painter, QRectF(QPointF(0, 0), size));
    if (!logo.isNull()) {
        // The logo is scaled by side/logoSize, so a 1150 logo on a 1200-point image grows by about
        // 4%; it sits flush with the bottom-right corner.
        const QSizeF logoShown = logo.size() * (qreal(side) / logoSize);
        logo.drawInRect(painter, QRectF(QPointF(size.width() - logoShown.width(),
                                                size.height() - logoShown.height()),
                                        logoShown));
    }
    painter.end();
    return Image(std::move(canvas));
}

Image Utility::drawSmallImageInCornerOfBigImage(const Image &small, const Image &big) {
    if (big.isNull())
        return big;
    const qreal scale = big.scale();
    // Unlike the logo canvas, this one keeps big's full pixels, its point size times its scale,
    // and the result carries the same scale.
    const QSize pixels = canvasPixels(big.size() * scale);
    QImage canvas = transparentCanvas(pixels);
    QPainter painter(&canvas);
    big.drawInRect(painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    // small goes at the top-left, its point size also multiplied by big's scale.
    small.drawInRect(painter, QRectF(QPointF(0, 0), small.size() * scale));
    painter.end();
    return Image(std::move(canvas), scale);
}

Image Utility::prepeareImageForSideSize(const Image &image, qreal side) {
    // A null image or a side of 0 or less gives an empty Image.
    if (image.isNull() || side <= 0)
        return {};
    const qreal scale = image.scale();
    const qreal canvasSide = side * scale;
    const QSizeF drawn = image.size() * scale;
    QImage canvas = transparentCanvas(canvasPixels(QSizeF(canvasSide, canvasSide)));
    QPainter painter(&canvas);
    // The image keeps its own size and is centred. At side 100 and scale 2, a 50×30-point image
    // makes a 200×200 canvas and is drawn 100×60 at (50, 70); a larger image spills over evenly
    // and is cut at the edges.
    image.drawInRect(painter, QRectF(QPointF((canvasSide - drawn.width()) / 2,
                                             (canvasSide - drawn.height()) / 2),
                                     drawn));
    painter.end();
    return Image(std::move(canvas), scale);
}

Image Utility::prepeareForInstagramImage(const Image &image) {
    if (image.isNull())
        return image;
    const QSizeF size = image.size();
    const qreal side = std::max(size.width(), size.height());
    QImage canvas(canvasPixels(QSizeF(side, side)), QImage::Format_ARGB32_Premultiplied);
    // Black rather than transparent, so the bars beside a non-square image are opaque.
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    // Centred on a square of the longer side, so a 300×200 image gets 50-point bars above and
    // below.
    image.drawInRect(painter,
                     QRectF(QPointF((side - size.width()) / 2, (side - size.height()) / 2), size));
    painter.end();
    return Image(std::move(canvas));
}

QString Utility::base64(const void *bytes, qint64 length) {
    // Null data or a length of 0 or less gives an empty text.
    if (!bytes || length <= 0)
        return {};
    // fromRawData wraps the caller's bytes without copying; only the encoded text is new.
    return QString::fromLatin1(
        QByteArray::fromRawData(static_cast<const char *>(bytes), length).toBase64());
}

QString Utility::stringWithHexBytes(const void *bytes, qint64 length) {
    if (!bytes || length <= 0)
        return {};
    // toHex writes lowercase digits, two per byte.
    return QString::fromLatin1(
        QByteArray::fromRawData(static_cast<const char *>(bytes), length).toHex());
}

QString Utility::hMAC_SHA1FromString(const QString &message, const QString &key) {
    // Both texts go in as UTF-8, and the 20-byte SHA-1 digest becomes 40 lowercase hex characters.
    const QByteArray digest =
        QMessageAuthenticationCode::hash(message.toUtf8(), key.toUtf8(), QCryptographicHash::Sha1);
    return stringWithHexBytes(digest.constData(), digest.size());
}
