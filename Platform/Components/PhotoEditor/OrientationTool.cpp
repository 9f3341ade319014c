/*
 * Holds orientation as a count of clockwise quarter turns plus two flip flags, and applies the
 * flips first and the turns after. The panel's four buttons set no value directly. act turns each
 * button into a change of those parameters, so that the image as shown turns or flips the way the
 * button says. drawOption paints the button pictures, and apply mirrors and then rotates the
 * image.
 */
#include "OrientationTool.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace platform {

namespace {

const QString turnsKey = QStringLiteral("turns");
const QString flipHorizontalKey = QStringLiteral("flipHorizontal");
const QString flipVerticalKey = QStringLiteral("flipVertical");
// The two rotation names are action names only. act turns them into changes of "turns", and they
// are never stored as parameters.
const QString rotateLeft = QStringLiteral("rotateLeft");
const QString rotateRight = QStringLiteral("rotateRight");

} // namespace

QString OrientationTool::key() const {
    return QStringLiteral("orientation");
}

QString OrientationTool::title() const {
    return QStringLiteral("Orientation");
}

void OrientationTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    // A frame with a curved arrow over it that ends in a two-stroke arrowhead at (20, 11).
    painter.drawRoundedRect(QRectF(4, 9, 11, 12), 1.5, 1.5);
    QPainterPath arc;
    arc.moveTo(10, 5);
    arc.cubicTo(15, 2, 20, 5, 20, 11);
    painter.drawPath(arc);
    painter.drawLine(QPointF(20, 11), QPointF(17.5, 8.5));
    painter.drawLine(QPointF(20, 11), QPointF(22.5, 8.5));
}

// Returns true when it drew a picture for the option. For any other option it returns false and
// draws nothing beyond beginIcon.
bool OrientationTool::drawOption(QPainter &painter, const QString &, const QString &option,
                                 const QRectF &box) const {
    beginIcon(painter, box);
    if (option == rotateLeft || option == rotateRight) {
        // A frame with a quarter arrow over it, turning the way the button turns.
        if (option == rotateLeft) {
            // Reflects the picture about x = 12, so the left arrow is the right arrow seen in a
            // mirror.
            painter.translate(24, 0);
            painter.scale(-1, 1);
        }
        painter.drawRoundedRect(QRectF(3, 10, 12, 11), 1.5, 1.5);
        QPainterPath arc;
        arc.moveTo(9, 6);
        arc.cubicTo(14, 2, 20, 4, 21, 11);
        painter.drawPath(arc);
        painter.drawPolyline(QPolygonF({QPointF(18, 9), QPointF(21, 12), QPointF(23.5, 8.5)}));
        return true;
    }
    if (option == flipHorizontalKey || option == flipVerticalKey) {
        if (option == flipVerticalKey) {
            // Turns the mirror picture a quarter turn and shifts it back by 24, so the vertical
            // mirror line becomes horizontal and the two triangles sit above and below it.
            painter.translate(24, 0);
            painter.rotate(90);
        }
        painter.drawLine(QPointF(12, 2), QPointF(12, 22));
        // The outlined triangle on the left and the filled one on the right are reflections of
        // each other about the line x = 12.
        painter.drawPolygon(QPolygonF({QPointF(9, 5), QPointF(9, 19), QPointF(2, 19)}));
        // save and restore keep the fill brush from staying on the painter after the filled half
        // is drawn.
        painter.save();
        painter.setBrush(painter.pen().color());
        painter.drawPolygon(QPolygonF({QPointF(15, 5), QPointF(15, 19), QPointF(22, 19)}));
        painter.restore();
        return true;
    }
    return false;
}

QList<PhotoEditControl> OrientationTool::controls() const {
    // pictured() makes the panel ask drawOption for each button's picture.
    return {PhotoEditControl::actions({rotateLeft, rotateRight, flipHorizontalKey, flipVerticalKey},
                                      {QStringLiteral("Left"), QStringLiteral("Right"),
                                       QStringLiteral("Mirror"), QStringLiteral("Flip")})
                .pictured()};
}

QVariantMap OrientationTool::defaults() const {
    return {{turnsKey, 0}, {flipHorizontalKey, false}, {flipVerticalKey, false}};
}

QVariantMap OrientationTool::act(const QVariantMap &parameters, const QString &action) const {
    QVariantMap result = parameters;
    const int turns = parameters.value(turnsKey).toInt();
    if (action == rotateLeft || action == rotateRight) {
        // A left turn is three right turns. From 0, a left turn gives 3 and a right turn gives 1,
        // and 3 plus a right turn wraps to 0.
        result.insert(turnsKey, (turns + (action == rotateRight ? 1 : 3)) % 4);
        return result;
    }
    // The flips come before the turns: after an odd number of quarter turns, mirroring the
    // image as shown is a vertical flip of the image as it was, and the other way round.
    QString flip = action;
    // With turns at 1, "Mirror" on the shown image toggles flipVertical. The image is flipped
    // before it is turned, and after a quarter turn a left-right mirror of the result equals a
    // top-bottom flip of the image before the turn.
    if (turns % 2 && (action == flipHorizontalKey || action == flipVerticalKey))
        flip = action == flipHorizontalKey ? flipVerticalKey : flipHorizontalKey;
    // An action that names no stored flag changes nothing, and the result is the parameters as
    // they came.
    if (result.contains(flip))
        result.insert(flip, !result.value(flip).toBool());
    return result;
}

bool OrientationTool::changesImage(const QVariantMap &parameters) const {
    // A negative number of turns that is not a multiple of 4 gives a non-zero remainder here too,
    // which matches what apply does with it.
    return parameters.value(turnsKey).toInt() % 4 != 0 ||
           parameters.value(flipHorizontalKey).toBool() ||
           parameters.value(flipVerticalKey).toBool();
}

bool OrientationTool::apply(QImage &image, const QVariantMap &parameters) const {
    const bool horizontal = parameters.value(flipHorizontalKey).toBool();
    const bool vertical = parameters.value(flipVerticalKey).toBool();
    // mirrored makes a new image. The flips run before the rotation, in the order act assumes.
    if (horizontal || vertical)
        image = image.mirrored(horizontal, vertical);
    // The double remainder maps negative values into 0..3, so -1 becomes 3 and rotates 270
    // degrees. A turn of 90 or 270 degrees swaps the image's width and height.
    if (const int turns = ((parameters.value(turnsKey).toInt() % 4) + 4) % 4;
        turns && !image.isNull())
        image = image.transformed(QTransform().rotate(90.0 * turns));
    // Reports failure whenever the image ends up null, including when a null image was passed in.
    return !image.isNull();
}

} // namespace platform
