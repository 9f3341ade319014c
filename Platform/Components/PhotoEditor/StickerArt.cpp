/*
 * Holds a fixed, ordered table of named stickers, each paired with a title and a function that
 * paints it on a 100x100 grid with whatever painter it is given. names, title and draw all read
 * that one table. draw maps the grid onto the caller's box by translating and scaling the painter,
 * then restores the painter's state, so the caller's pen, brush, hints and transform are unchanged
 * afterwards. The shapes are paths and polygons rather than bitmaps, so they stay sharp at any box
 * size.
 */
#include "StickerArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <functional>

namespace platform {

namespace {

// Each sticker is drawn on a 100x100 grid.
const QColor outline(40, 30, 30);

// Round caps and joins keep corners smooth at star points and crown peaks. The default width is 3
// grid units, so the outline scales with the box.
QPen outlinePen(qreal width = 3.0) {
    return QPen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Alternates outer and inner radius over 2*points vertices, starting straight up at -π/2 and
// stepping π/points. For example, points 5 gives 10 vertices 36 degrees apart, with the first on
// the outer radius.
QPolygonF starPoints(const QPointF &centre, qreal outer, qreal inner, int points) {
    QPolygonF star;
    for (int i = 0; i < points * 2; ++i) {
        const qreal angle = -M_PI / 2 + i * M_PI / points;
        const qreal radius = i % 2 ? inner : outer;
        star << centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
    }
    return star;
}

// The pen is switched off before the translucent highlight, so the highlight gets no outline.
void drawStar(QPainter &p) {
    p.setPen(outlinePen());
    p.setBrush(QColor(0xffd23f));
    p.drawPolygon(starPoints({50, 53}, 46, 19, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QPointF(40, 38), 6, 4);
}

// Two mirrored halves of cubic curves meet at the bottom tip (50, 90) and at the top dip (50, 28).
void drawHeart(QPainter &p) {
    QPainterPath heart;
    heart.moveTo(50, 90);
    heart.cubicTo(12, 64, 2, 40, 14, 22);
    heart.cubicTo(26, 6, 46, 10, 50, 28);
    heart.cubicTo(54, 10, 74, 6, 86, 22);
    heart.cubicTo(98, 40, 88, 64, 50, 90);
    p.setPen(outlinePen());
    p.setBrush(QColor(0xe53950));
    p.drawPath(heart);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 140));
    p.drawEllipse(QPointF(27, 30), 7, 5);
}

// The left lens is built once and mirrored about x = 50 (translate by 100, scale x by -1), so both
// lenses match exactly. The arms and bridge are drawn first, so the lenses cover their ends.
void drawSunglasses(QPainter &p) {
    p.setPen(QPen(outline, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 38), QPointF(14, 40));
    p.drawLine(QPointF(96, 38), QPointF(86, 40));
    p.drawArc(QRectF(42, 36, 16, 14), 20 * 16, 140 * 16);
    QPainterPath lens;
    lens.moveTo(10, 38);
    lens.lineTo(46, 38);
    lens.cubicTo(46, 56, 40, 66, 28, 66);
    lens.cubicTo(16, 66, 10, 56, 10, 38);
    p.setPen(outlinePen(2.5));
    p.setBrush(QColor(25, 25, 30));
    p.drawPath(lens);
    p.drawPath(QTransform().translate(100, 0).scale(-1, 1).map(lens));
    p.setPen(QPen(QColor(255, 255, 255, 170), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 44), QPointF(24, 44));
    p.drawLine(QPointF(62, 44), QPointF(68, 44));
}

// The bubble and tail are united into one path, so a single outline runs around both with no line
// where the tail joins.
void drawSpeech(QPainter &p) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(6, 14, 88, 56), 22, 22);
    QPainterPath tail;
    tail.moveTo(26, 62);
    tail.lineTo(18, 90);
    tail.lineTo(46, 66);
    tail.closeSubpath();
    p.setPen(outlinePen());
    p.setBrush(Qt::white);
    p.drawPath(bubble.united(tail));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 70));
    for (qreal x : {32.0, 50.0, 68.0})
        p.drawEllipse(QPointF(x, 42), 6, 6);
}

// The band is drawn after the points so its outline covers the polygon's base edge; the jewels go
// on last, over both.
void drawCrown(QPainter &p) {
    QPolygonF crown;
    crown << QPointF(10, 80) << QPointF(6, 28) << QPointF(30, 52) << QPointF(50, 16)
          << QPointF(70, 52) << QPointF(94, 28) << QPointF(90, 80);
    p.setPen(outlinePen());
    p.setBrush(QColor(0xf6b93b));
    p.drawPolygon(crown);
    p.drawRect(QRectF(10, 76, 80, 10));
    p.setBrush(QColor(0xe53950));
    p.drawEllipse(QPointF(50, 62), 7, 7);
    p.setBrush(QColor(0x1e88e5));
    p.drawEllipse(QPointF(27, 66), 5, 5);
    p.drawEllipse(QPointF(73, 66), 5, 5);
}

// One half is closed along the centre line and united with its mirror image, giving one outline
// with no seam at x = 50.
void drawMoustache(QPainter &p) {
    QPainterPath half;
    half.moveTo(50, 44);
    half.cubicTo(40, 30, 24, 34, 18, 48);
    half.cubicTo(14, 56, 6, 58, 2, 50);
    half.cubicTo(4, 70, 30, 72, 50, 58);
    half.closeSubpath();
    const QPainterPath whole = half.united(QTransform().translate(100, 0).scale(-1, 1).map(half));
    p.setPen(outlinePen(2));
    p.setBrush(QColor(0x4e342e));
    p.drawPath(whole);
}

// Five petals of radius 20 sit 26 units from the centre, 72 degrees apart starting straight up.
// The centre disc is drawn last to cover their inner ends.
void drawFlower(QPainter &p) {
    p.setPen(outlinePen(2.5));
    p.setBrush(QColor(0xff8fb1));
    for (int i = 0; i < 5; ++i) {
        const qreal angle = -M_PI / 2 + i * 2 * M_PI / 5;
        p.drawEllipse(QPointF(50 + std::cos(angle) * 26, 50 + std::sin(angle) * 26), 20, 20);
    }
    p.setBrush(QColor(0xffd23f));
    p.drawEllipse(QPointF(50, 50), 16, 16);
}

void drawLightning(QPainter &p) {
    QPolygonF bolt;
    bolt << QPointF(58, 4) << QPointF(18, 56) << QPointF(46, 56) << QPointF(36, 96)
         << QPointF(82, 40) << QPointF(54, 40) << QPointF(66, 4);
    p.setPen(outlinePen());
    p.setBrush(QColor(0xffe135));
    p.drawPolygon(bolt);
}

// The brush is set before the pen is turned off, so the eyes are solid fills in the outline
// colour. The mouth arc starts at 200 degrees and spans 140, Qt counting counter-clockwise from
// three o'clock, so it runs along the lower part of the face.
void drawSmile(QPainter &p) {
    p.setPen(outlinePen());
    p.setBrush(QColor(0xffd23f));
    p.drawEllipse(QPointF(50, 50), 45, 45);
    p.setBrush(outline);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(35, 40), 6, 9);
    p.drawEllipse(QPointF(65, 40), 6, 9);
    p.setPen(QPen(outline, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(26, 34, 48, 40), 200 * 16, 140 * 16);
}

// Six half-circles centred at (50, 74) shrink by 6 from radius 44 down to 14. Their 6.5-wide
// flat-capped pens overlap slightly, leaving no gaps between bands.
void drawRainbow(QPainter &p) {
    const QList<QColor> bands = {QColor(0xe53935), QColor(0xfb8c00), QColor(0xfdd835),
                                 QColor(0x43a047), QColor(0x1e88e5), QColor(0x8e24aa)};
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < bands.size(); ++i) {
        const qreal radius = 44 - i * 6;
        p.setPen(QPen(bands[i], 6.5, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(QRectF(50 - radius, 74 - radius, 2 * radius, 2 * radius), 0, 180 * 16);
    }
    p.setPen(outlinePen(2));
    p.setBrush(Qt::white);
    for (qreal x : {14.0, 86.0}) {
        QPainterPath cloud;
        cloud.addEllipse(QPointF(x - 8, 78), 9, 8);
        cloud.addEllipse(QPointF(x + 8, 78), 9, 8);
        cloud.addEllipse(QPointF(x, 71), 10, 9);
        // simplified() merges the three overlapping ellipses, so the cloud gets one outer outline
        // and no inner arcs.
        p.drawPath(cloud.simplified());
    }
}

// Two four-pointed stars, a large one and a small one up and to the right; the small inner radii
// give thin points.
void drawSparkle(QPainter &p) {
    p.setPen(outlinePen(2.5));
    p.setBrush(QColor(0x80deea));
    p.drawPolygon(starPoints({44, 54}, 42, 11, 4));
    p.setBrush(Qt::white);
    p.drawPolygon(starPoints({80, 20}, 16, 5, 4));
}

// One table entry: the key callers pass as a name, the title shown to people, and the function
// that paints on the 100x100 grid.
struct Sticker {
    QString name;
    QString title;
    std::function<void(QPainter &)> draw;
};

// Built on first use; its order is the order names() returns.
const QList<Sticker> &stickers() {
    static const QList<Sticker> list = {
        {QStringLiteral("star"), QStringLiteral("Star"), drawStar},
        {QStringLiteral("heart"), QStringLiteral("Heart"), drawHeart},
        {QStringLiteral("sunglasses"), QStringLiteral("Sunglasses"), drawSunglasses},
        {QStringLiteral("speech"), QStringLiteral("Speech bubble"), drawSpeech},
        {QStringLiteral("crown"), QStringLiteral("Crown"), drawCrown},
        {QStringLiteral("moustache"), QStringLiteral("Moustache"), drawMoustache},
        {QStringLiteral("flower"), QStringLiteral("Flower"), drawFlower},
        {QStringLiteral("lightning"), QStringLiteral("Lightning"), drawLightning},
        {QStringLiteral("smile"), QStringLiteral("Smile"), drawSmile},
        {QStringLiteral("rainbow"), QStringLiteral("Rainbow"), drawRainbow},
        {QStringLiteral("sparkle"), QStringLiteral("Sparkle"), drawSparkle},
    };
    return list;
}

// Linear search over the eleven entries. The pointer refers into the static table, so it stays
// valid for the program's life; an unknown name gives null.
const Sticker *find(const QString &name) {
    for (const Sticker &sticker : stickers()) {
        if (sticker.name == name)
            return &sticker;
    }
    return nullptr;
}

} // namespace

QStringList StickerArt::names() {
    QStringList names;
    for (const Sticker &sticker : stickers())
        names.append(sticker.name);
    return names;
}

// An unknown name gives an empty title.
QString StickerArt::title(const QString &name) {
    const Sticker *sticker = find(name);
    return sticker ? sticker->title : QString();
}

bool StickerArt::draw(QPainter &painter, const QString &name, const QRectF &box) {
    const Sticker *sticker = find(name);
    if (!sticker)
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // Width and height are scaled separately, so a box that is not square stretches the sticker.
    painter.scale(box.width() / 100.0, box.height() / 100.0);
    sticker->draw(painter);
    painter.restore();
    return true;
}

} // namespace platform
