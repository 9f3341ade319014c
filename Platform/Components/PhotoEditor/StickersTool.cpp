/*
 * Tool that stamps one sticker onto the photo. Its sticker control offers an empty "None" value
 * followed by every StickerArt name, and drawOption lets the picker show each option as the
 * sticker itself. apply turns the fractional position, the size percentage and the rotation into a
 * painter transform, so the sticker's centre lands on x, y and turns about that centre.
 */
#include "StickersTool.h"

#include "StickerArt.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

namespace {

const QString stickerKey = QStringLiteral("sticker");
const QString xKey = QStringLiteral("x");
const QString yKey = QStringLiteral("y");
const QString sizeKey = QStringLiteral("size");
const QString rotationKey = QStringLiteral("rotation");

} // namespace

QString StickersTool::key() const {
    return QStringLiteral("stickers");
}

QString StickersTool::title() const {
    return QStringLiteral("Stickers");
}

QString StickersTool::hint() const {
    return QStringLiteral("Pick a sticker, then drag it into place");
}

void StickersTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    QPainterPath sheet;
    sheet.moveTo(3, 3);
    sheet.lineTo(21, 3);
    sheet.lineTo(21, 14);
    sheet.lineTo(14, 21);
    sheet.lineTo(3, 21);
    sheet.closeSubpath();
    painter.drawPath(sheet);
    painter.drawPolyline(QPolygonF({QPointF(21, 14), QPointF(14, 14), QPointF(14, 21)}));
    painter.drawArc(QRectF(7, 7, 8, 6), 200 * 16, 140 * 16);
}

bool StickersTool::drawOption(QPainter &painter, const QString &control, const QString &option,
                              const QRectF &box) const {
    // False for other controls and for the empty None value, because StickerArt::draw rejects
    // names that are not stickers.
    return control == stickerKey && StickerArt::draw(painter, option, box);
}

QList<PhotoEditControl> StickersTool::controls() const {
    QStringList titles;
    for (const QString &name : StickerArt::names())
        titles.append(StickerArt::title(name));
    // Values and titles are built in the same order, so entry i of one matches entry i of the
    // other, with the empty value leading both.
    return {PhotoEditControl::choice(stickerKey, QStringLiteral("Sticker"),
                                     QStringList{QString()} + StickerArt::names(),
                                     QStringList{QStringLiteral("None")} + titles)
                .pictured(),
            PhotoEditControl::slider(sizeKey, QStringLiteral("Size"), 5, 100),
            PhotoEditControl::slider(rotationKey, QStringLiteral("Rotation"), -180, 180)};
}

QVariantMap StickersTool::defaults() const {
    return {{stickerKey, QString()}, {xKey, 0.5}, {yKey, 0.5}, {sizeKey, 40}, {rotationKey, 0}};
}

bool StickersTool::check(const QVariantMap &parameters, QString *error) const {
    // Only x and y are checked here; the sticker name, size and rotation pass unchecked.
    return checkFractions(parameters, {xKey, yKey}, error);
}

bool StickersTool::changesImage(const QVariantMap &parameters) const {
    return !parameters.value(stickerKey).toString().isEmpty();
}

bool StickersTool::apply(QImage &image, const QVariantMap &parameters) const {
    const QString sticker = parameters.value(stickerKey).toString();
    if (sticker.isEmpty())
        return true;
    // "size" 100 is a sticker as large as the shorter side.
    const double side =
        parameters.value(sizeKey).toInt() / 100.0 * std::min(image.width(), image.height());
    // For example, size 40 on a 4000x3000 photo gives a 1200-pixel side.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Translating to the centre before rotating, and drawing a box centred on the origin, makes
    // the rotation turn the sticker about its own centre.
    painter.translate(parameters.value(xKey).toDouble() * image.width(),
                      parameters.value(yKey).toDouble() * image.height());
    painter.rotate(parameters.value(rotationKey).toInt());
    // The result is ignored: an unknown name draws nothing, yet apply still reports success.
    StickerArt::draw(painter, sticker, QRectF(-side / 2, -side / 2, side, side));
    return true;
}

} // namespace platform
