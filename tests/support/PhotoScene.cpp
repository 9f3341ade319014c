/*
 * Paints a fixed landscape on a 1000x750 grid that is stretched to the requested size. Layers are
 * drawn back to front: the sky and the sun's glow, a far ridge with snow, green hills, the lake
 * with a reflection, the near shore with trees, and a boat. The painter is then ended, and every
 * pixel gets the same small offset on all three channels from a generator with a fixed seed. The
 * same size therefore always yields the same image.
 */
#include "PhotoScene.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// The polygon runs from (0, bottom) through the points to (1000, bottom) and closes, so the area
// under the line is filled down to bottom. The points are meant to run left to right within 0 to
// 1000.
QPainterPath ridge(const QList<QPointF> &points, qreal bottom) {
    QPainterPath path;
    path.moveTo(0, bottom);
    for (const QPointF &point : points)
        path.lineTo(point);
    path.lineTo(1000, bottom);
    path.closeSubpath();
    return path;
}

} // namespace

QImage PhotoScene::landscape(const QSize &size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 1000x750 grid stretched over the image.
    painter.scale(size.width() / 1000.0, size.height() / 750.0);
    // The sky stops at y 430, where the lake begins.
    QLinearGradient sky(0, 0, 0, 430);
    sky.setColorAt(0, QColor(62, 116, 190));
    sky.setColorAt(0.7, QColor(150, 186, 222));
    sky.setColorAt(1, QColor(246, 206, 160));
    painter.fillRect(QRectF(0, 0, 1000, 430), sky);
    // The glow has the same centre as the sun's disc drawn below, and it is clipped to the sky's
    // rectangle.
    QRadialGradient glow(QPointF(720, 300), 160);
    glow.setColorAt(0, QColor(255, 244, 214, 230));
    glow.setColorAt(0.25, QColor(255, 226, 170, 160));
    glow.setColorAt(1, QColor(255, 210, 150, 0));
    painter.fillRect(QRectF(0, 0, 1000, 430), glow);
    // With no pen, every shape from here on is filled without an outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 250, 232));
    painter.drawEllipse(QPointF(720, 300), 34, 34);

    painter.setBrush(QColor(104, 120, 150));
    painter.drawPath(ridge({{0, 330},
                            {140, 220},
                            {260, 300},
                            {390, 180},
                            {520, 320},
                            {640, 250},
                            {800, 340},
                            {910, 260},
                            {1000, 300}},
                           440));
    painter.setBrush(QColor(236, 240, 246));
    // The snow starts at the far ridge's highest point, (390, 180).
    painter.drawPolygon(QPolygonF({QPointF(390, 180), QPointF(420, 206), QPointF(400, 200),
                                   QPointF(372, 214), QPointF(360, 203)}));
    painter.setBrush(QColor(74, 112, 70));
    painter.drawPath(ridge(
        {{0, 380}, {180, 340}, {330, 392}, {520, 350}, {700, 400}, {860, 360}, {1000, 390}}, 440));

    QLinearGradient lake(0, 430, 0, 750);
    lake.setColorAt(0, QColor(120, 160, 196));
    lake.setColorAt(1, QColor(40, 78, 120));
    // The lake is painted after the ridges, covering their bottoms, which reach y 440.
    painter.fillRect(QRectF(0, 430, 1000, 320), lake);
    painter.setBrush(QColor(255, 236, 190, 120));
    // The reflection is a translucent column under the sun, from x 700 to 740.
    painter.drawRect(QRectF(700, 440, 40, 200));
    painter.setBrush(QColor(56, 92, 54));
    painter.drawPath(ridge({{0, 420}, {250, 410}, {420, 440}}, 470));
    painter.drawRect(QRectF(0, 430, 420, 40));

    // Each tree has a trunk and a triangular crown from y 455 minus height up to the apex, with a
    // base at y 440 of half-width height/4. For x 60 and height 150, the apex is (60, 305) and the
    // base runs from 22.5 to 97.5.
    for (const auto &[x, height] :
         {std::pair{60.0, 150.0}, {120.0, 190.0}, {190.0, 130.0}, {270.0, 170.0}, {340.0, 120.0}}) {
        painter.setBrush(QColor(78, 54, 36));
        painter.drawRect(QRectF(x - 5, 455 - 18, 10, 20));
        painter.setBrush(QColor(28, 70, 42));
        painter.drawPolygon(QPolygonF({QPointF(x, 455 - height), QPointF(x + height / 4, 440),
                                       QPointF(x - height / 4, 440)}));
    }
    // The hull is a trapezoid, 100 wide at y 560 and 66 wide at y 582; the sail triangle sits
    // above it.
    painter.setBrush(QColor(196, 58, 44));
    painter.drawPolygon(
        QPolygonF({QPointF(540, 560), QPointF(640, 560), QPointF(622, 582), QPointF(556, 582)}));
    painter.setBrush(QColor(246, 240, 226));
    painter.drawPolygon(QPolygonF({QPointF(590, 470), QPointF(590, 552), QPointF(630, 552)}));
    // The painter is ended before the pixels are changed directly through scanLine.
    painter.end();

    // Seed 7 makes the grain the same on every run. bounded(9) gives 0 to 8, so the offset runs
    // from -4 to 4 and is clamped to 0 to 255 per channel.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores one 32-bit value per pixel, so a scan line can be read as QRgb.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(9u)) - 4;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + noise, 0, 255),
                           std::clamp(qGreen(pixel) + noise, 0, 255),
                           std::clamp(qBlue(pixel) + noise, 0, 255));
        }
    }
    return image;
}
