/*
 * Draws up to two captions onto the image in place. Each caption is collapsed to single spaces,
 * put in capitals and sized to fit, then CaptionPath turns it into a path centred on the image's
 * middle column, and the path is stroked in black and filled in white. The top caption sits near
 * the top edge and the bottom one near the bottom edge. Text made only of spaces counts as empty
 * for both changesImage and apply, so it leaves the image untouched.
 */
#include "MemeTool.h"

#include "CaptionPath.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

namespace {

const QString topKey = QStringLiteral("top");
const QString bottomKey = QStringLiteral("bottom");

// Captions are at most a ninth of the height high, at most 92% of the width wide, and sit
// 3% of the height from their edge; the outline is an eighth of their height wide.
constexpr double largestHeight = 1.0 / 9;
constexpr double widthShare = 0.92;
constexpr double edgeShare = 0.03;
constexpr double outlineShare = 0.125;

} // namespace

QString MemeTool::key() const {
    return QStringLiteral("meme");
}

QString MemeTool::title() const {
    return QStringLiteral("Meme");
}

void MemeTool::drawIcon(QPainter &painter, const QRectF &box) const {
    beginIcon(painter, box);
    painter.drawRoundedRect(QRectF(2, 3, 20, 18), 2, 2);
    painter.drawLine(QPointF(6, 7), QPointF(18, 7));
    painter.drawLine(QPointF(6, 17), QPointF(18, 17));
}

QList<PhotoEditControl> MemeTool::controls() const {
    return {PhotoEditControl::text(topKey, QStringLiteral("Top caption")),
            PhotoEditControl::text(bottomKey, QStringLiteral("Bottom caption"))};
}

QVariantMap MemeTool::defaults() const {
    return {{topKey, QString()}, {bottomKey, QString()}};
}

bool MemeTool::changesImage(const QVariantMap &parameters) const {
    return !parameters.value(topKey).toString().trimmed().isEmpty() ||
           !parameters.value(bottomKey).toString().trimmed().isEmpty();
}

bool MemeTool::apply(QImage &image, const QVariantMap &parameters) const {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QString &key : {topKey, bottomKey}) {
        const QString text = parameters.value(key).toString().simplified().toUpper();
        if (text.isEmpty())
            continue;
        double height = largestHeight * image.height();
        const double width = CaptionPath::width(text, height);
        // A caption that is too wide has its height scaled by the share it overshoots. On a 900 ×
        // 600 image the height starts at 66.7; if the text is then 1200 wide against a limit of
        // 828, the height becomes 66.7 × 828 / 1200, about 46.
        if (width > widthShare * image.width())
            height *= widthShare * image.width() / width;
        // The distance from the edge to the caption's centre line: 3% of the image height plus
        // half the caption's height. On a 600-high image with a 66.7-high caption that is 18 +
        // 33.3 = 51.3.
        const double edge = edgeShare * image.height() + height / 2;
        const double y = key == topKey ? edge : image.height() - edge;
        const QPainterPath letters =
            CaptionPath::centred(text, height, QPointF(image.width() / 2.0, y));
        // The outline is stroked first and the white fill goes over it, so the fill hides the
        // inner half of the stroke and only the outer half shows as a border.
        painter.setPen(
            QPen(Qt::black, height * outlineShare, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(letters);
        painter.fillPath(letters, Qt::white);
    }
    // Nothing here reports failure, so apply always returns true.
    return true;
}

} // namespace platform
