// Draws the bundle's images:
//   kelvo-image-generator OUTPUT_FOLDER
// the logos "1000.png" to "2500.png" (a "Kelvo" wordmark about a fifth of N wide on a
// transparent background), the sample photos "sample_1.jpg" to "sample_3.jpg" (a
// landscape, a face, a city at dusk; 1600x1200) and their icons "icon_1.jpg" to
// "icon_3.jpg" (170 pixels on the longer side), the premium navigation bars
// "action_bar_deluxe*.png" (44 points high, one per screen width) and the home buttons
// "ic_home.png" and "ic_home_deluxe.png" (32 points). Everything is drawn here from fixed
// seeds, so every build makes the same files.

#include "Core/AtomicFileWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QSize kSampleSize(1600, 1200);
constexpr int kIconSide = 170;
constexpr int kPhotoQuality = 90;

bool save(const QImage &image, const QString &path, const char *format, int quality) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        std::fprintf(stderr, "kelvo-image-generator: cannot encode %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    QString error;
    if (!platform::AtomicFileWriter::writeFile(path, data, &error)) {
        std::fprintf(stderr, "kelvo-image-generator: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// The wordmark: white letters with a dark rim and a soft shadow, readable on any photo.
QImage drawLogo(int size) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(200);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("Kelvo"));
    const QRectF bounds = text.boundingRect();

    const qreal width = std::round(size * 0.2);
    const qreal margin = width * 0.04;
    const qreal scale = (width - 2 * margin) / bounds.width();
    const int height = static_cast<int>(std::ceil(bounds.height() * scale + 2 * margin));
    QImage logo(static_cast<int>(width), height, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);

    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(margin, margin);
    painter.scale(scale, scale);
    painter.translate(-bounds.topLeft());
    const qreal shadow = 6;
    painter.fillPath(text.translated(shadow, shadow), QColor(0, 0, 0, 90));
    painter.setPen(QPen(QColor(20, 24, 40, 200), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawPath(text);
    return logo;
}

// Fine grain, as a camera sensor leaves it.
void addGrain(QImage &image, quint32 seed, int strength) {
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = random.bounded(2 * strength + 1) - strength;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + noise, 0, 255),
                           std::clamp(qGreen(pixel) + noise, 0, 255),
                           std::clamp(qBlue(pixel) + noise, 0, 255));
        }
    }
}

// A ridge line across the picture by a seeded random walk.
QPainterPath ridge(QRandomGenerator &random, qreal base, qreal roughness, const QSize &size) {
    QPainterPath path(QPointF(0, size.height()));
    qreal y = base;
    for (int x = 0; x <= size.width(); x += 20) {
        y = std::clamp(y + (random.generateDouble() - 0.5) * roughness, base - 260, base + 120);
        path.lineTo(x, y);
    }
    path.lineTo(size.width(), size.height());
    path.closeSubpath();
    return path;
}

QImage drawLandscape() {
    QImage image(kSampleSize, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal horizon = 760;

    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(38, 92, 168));
    sky.setColorAt(0.7, QColor(140, 186, 226));
    sky.setColorAt(1, QColor(236, 214, 178));
    painter.fillRect(QRectF(0, 0, image.width(), horizon), sky);

    QRadialGradient sun(QPointF(1180, 330), 170);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(0.35, QColor(255, 236, 170, 220));
    sun.setColorAt(1, QColor(255, 236, 170, 0));
    painter.fillRect(image.rect(), sun);

    QRandomGenerator random(11);
    painter.setPen(Qt::NoPen);
    const QColor layers[] = {QColor(120, 140, 170), QColor(80, 110, 120), QColor(52, 86, 60)};
    qreal base = 520;
    for (const QColor &colour : layers) {
        const QPainterPath mountains = ridge(random, base, 90, image.size());
        QLinearGradient shade(0, base - 260, 0, horizon);
        shade.setColorAt(0, colour.lighter(125));
        shade.setColorAt(1, colour.darker(120));
        painter.setBrush(shade);
        painter.drawPath(mountains);
        base += 110;
    }

    // The lake mirrors the sky and the hills, darker.
    QImage upper = image.copy(0, 0, image.width(), static_cast<int>(horizon));
    painter.setClipRect(QRectF(0, horizon, image.width(), 260));
    painter.setOpacity(0.75);
    painter.drawImage(QPointF(0, horizon), upper.mirrored(false, true));
    painter.setOpacity(0.35);
    painter.fillRect(QRectF(0, horizon, image.width(), 260), QColor(10, 40, 70));
    painter.setOpacity(1);
    painter.setClipping(false);

    QLinearGradient grass(0, horizon + 240, 0, image.height());
    grass.setColorAt(0, QColor(70, 120, 50));
    grass.setColorAt(1, QColor(34, 70, 28));
    painter.setBrush(grass);
    painter.drawPath(ridge(random, horizon + 300, 30, image.size()));
    painter.setPen(QPen(QColor(90, 150, 60), 2));
    for (int blade = 0; blade < 900; ++blade) {
        const qreal x = random.bounded(image.width());
        const qreal y = horizon + 300 + random.bounded(image.height() - horizon - 300);
        painter.drawLine(QPointF(x, y), QPointF(x + random.bounded(9) - 4, y - 14));
    }
    painter.end();
    addGrain(image, 101, 6);
    return image;
}

QImage drawFace() {
    QImage image(kSampleSize, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, image.width(), image.height());
    backdrop.setColorAt(0, QColor(96, 118, 138));
    backdrop.setColorAt(1, QColor(40, 52, 66));
    painter.fillRect(image.rect(), backdrop);

    const QPointF centre(800, 560);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(44, 58, 92));
    painter.drawEllipse(QPointF(800, 1260), 520, 330);
    painter.setBrush(QColor(206, 160, 128));
    painter.drawRect(QRectF(720, 760, 160, 220));

    painter.setBrush(QColor(60, 38, 24));
    painter.drawEllipse(centre - QPointF(0, 60), 280, 320);

    QRadialGradient skin(centre - QPointF(60, 80), 360);
    skin.setColorAt(0, QColor(246, 208, 178));
    skin.setColorAt(0.8, QColor(222, 172, 138));
    skin.setColorAt(1, QColor(190, 140, 110));
    painter.setBrush(skin);
    painter.drawEllipse(centre, 250, 320);

    // The fringe over the forehead.
    QPainterPath fringe;
    fringe.moveTo(548, 520);
    fringe.cubicTo(520, 120, 1080, 120, 1052, 520);
    fringe.cubicTo(1010, 400, 930, 350, 860, 380);
    fringe.cubicTo(780, 330, 700, 360, 650, 340);
    fringe.cubicTo(600, 380, 570, 430, 548, 520);
    painter.setBrush(QColor(60, 38, 24));
    painter.drawPath(fringe);

    for (const qreal side : {-1.0, 1.0}) {
        const QPointF eye = centre + QPointF(side * 100, -40);
        painter.setBrush(QColor(248, 248, 244));
        painter.drawEllipse(eye, 52, 26);
        painter.setBrush(QColor(70, 110, 90));
        painter.drawEllipse(eye, 22, 22);
        painter.setBrush(QColor(16, 16, 16));
        painter.drawEllipse(eye, 9, 9);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawEllipse(eye + QPointF(-7, -7), 4, 4);
        painter.setPen(QPen(QColor(70, 46, 30), 12, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(eye + QPointF(-55, -50), eye + QPointF(50, -58));
        painter.setPen(Qt::NoPen);
        QRadialGradient blush(centre + QPointF(side * 150, 90), 70);
        blush.setColorAt(0, QColor(230, 120, 120, 90));
        blush.setColorAt(1, QColor(230, 120, 120, 0));
        painter.setBrush(blush);
        painter.drawEllipse(centre + QPointF(side * 150, 90), 70, 70);
    }
    painter.setPen(QPen(QColor(170, 120, 96), 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(0, -10), centre + QPointF(-18, 80));
    painter.drawLine(centre + QPointF(-18, 80), centre + QPointF(10, 88));
    QPainterPath mouth;
    mouth.moveTo(centre + QPointF(-80, 170));
    mouth.quadTo(centre + QPointF(0, 220), centre + QPointF(80, 170));
    mouth.quadTo(centre + QPointF(0, 190), centre + QPointF(-80, 170));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(176, 70, 74));
    painter.drawPath(mouth);
    painter.end();
    addGrain(image, 202, 5);
    return image;
}

QImage drawCity() {
    QImage image(kSampleSize, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal street = 1000;
    QLinearGradient sky(0, 0, 0, street);
    sky.setColorAt(0, QColor(28, 22, 70));
    sky.setColorAt(0.55, QColor(132, 60, 120));
    sky.setColorAt(0.85, QColor(242, 128, 70));
    sky.setColorAt(1, QColor(255, 196, 120));
    painter.fillRect(QRectF(0, 0, image.width(), street), sky);

    QRandomGenerator random(33);
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 2; ++row) {
        qreal x = -20;
        while (x < image.width()) {
            const qreal width = 90 + random.bounded(130);
            const qreal height = (row == 0 ? 380 : 220) + random.bounded(row == 0 ? 420 : 300);
            const QRectF building(x, street - height, width, height);
            const int tone = row == 0 ? 46 : 26;
            painter.setBrush(QColor(tone, tone + 6, tone + 24));
            painter.drawRect(building);
            for (qreal wy = building.top() + 16; wy < street - 30; wy += 34) {
                for (qreal wx = building.left() + 12; wx < building.right() - 20; wx += 26) {
                    if (random.bounded(100) < (row == 0 ? 30 : 45))
                        painter.fillRect(QRectF(wx, wy, 12, 18),
                                         QColor(255, 214 + random.bounded(30), 120, 230));
                }
            }
            x += width + random.bounded(18);
        }
    }
    painter.fillRect(QRectF(0, street, image.width(), image.height() - street), QColor(22, 20, 30));
    for (int lamp = 0; lamp < 9; ++lamp) {
        const QPointF light(90 + lamp * 180, street + 30);
        painter.fillRect(QRectF(light.x() - 3, light.y(), 6, 150), QColor(12, 12, 18));
        QRadialGradient glow(light, 60);
        glow.setColorAt(0, QColor(255, 220, 150, 220));
        glow.setColorAt(1, QColor(255, 220, 150, 0));
        painter.setBrush(glow);
        painter.drawEllipse(light, 60, 60);
        // Its reflection on the wet road.
        const QPointF puddle(light.x(), street + 165);
        QRadialGradient shine(puddle, 50);
        shine.setColorAt(0, QColor(255, 200, 130, 110));
        shine.setColorAt(1, QColor(255, 200, 130, 0));
        painter.setBrush(shine);
        painter.drawEllipse(puddle, 50, 18);
    }
    painter.end();
    addGrain(image, 303, 7);
    return image;
}

// The premium bar: brushed gold with a light top edge and a dark bottom edge.
QImage drawDeluxeBar(int width) {
    constexpr int kBarHeight = 44;
    QImage bar(width, kBarHeight, QImage::Format_RGB32);
    QPainter painter(&bar);
    QLinearGradient gold(0, 0, 0, kBarHeight);
    gold.setColorAt(0, QColor(250, 226, 160));
    gold.setColorAt(0.5, QColor(226, 186, 104));
    gold.setColorAt(1, QColor(190, 146, 66));
    painter.fillRect(bar.rect(), gold);
    // Fine streaks along the bar, as brushed metal shows them.
    QRandomGenerator random(44);
    for (int y = 1; y < kBarHeight - 1; ++y) {
        painter.setPen(QColor(255, 255, 255, random.bounded(6, 22)));
        const int start = random.bounded(width);
        painter.drawLine(start, y, start + random.bounded(width / 4, width), y);
    }
    painter.fillRect(QRect(0, 0, width, 1), QColor(255, 244, 214));
    painter.fillRect(QRect(0, kBarHeight - 1, width, 1), QColor(120, 86, 34));
    return bar;
}

// A house outline in the bar's button colour on a transparent background.
QImage drawHomeIcon(const QColor &colour) {
    constexpr int kSide = 32;
    QImage icon(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath roof;
    roof.moveTo(5, 16);
    roof.lineTo(16, 6);
    roof.lineTo(27, 16);
    painter.drawPath(roof);
    QPainterPath walls;
    walls.moveTo(9, 14);
    walls.lineTo(9, 26);
    walls.lineTo(23, 26);
    walls.lineTo(23, 14);
    painter.drawPath(walls);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(13.5, 18, 5, 8), 1, 1);
    return icon;
}

} // namespace

int main(int argc, char *argv[]) {
    // Text needs a font database, which needs a platform; no screen is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: kelvo-image-generator OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir output(arguments.at(1));
    if (!output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "kelvo-image-generator: cannot make %s\n", qPrintable(output.path()));
        return 1;
    }

    bool ok = true;
    for (int size = 1000; size <= 2500; size += 150)
        ok = save(drawLogo(size), output.filePath(QStringLiteral("%1.png").arg(size)), "png", -1) &&
             ok;

    const std::function<QImage()> samples[] = {drawLandscape, drawFace, drawCity};
    int number = 1;
    for (const auto &draw : samples) {
        const QImage sample = draw();
        const QSize iconSize(kIconSide, static_cast<int>(std::lround(
                                            double(kIconSide) * sample.height() / sample.width())));
        const QImage icon =
            sample.scaled(iconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ok = save(sample, output.filePath(QStringLiteral("sample_%1.jpg").arg(number)), "jpeg",
                  kPhotoQuality) &&
             ok;
        ok = save(icon, output.filePath(QStringLiteral("icon_%1.jpg").arg(number)), "jpeg",
                  kPhotoQuality) &&
             ok;
        ++number;
    }

    const QPair<QString, int> bars[] = {{QStringLiteral("action_bar_deluxe.png"), 320},
                                        {QStringLiteral("action_bar_deluxe-667h.png"), 375},
                                        {QStringLiteral("action_bar_deluxe-portrait.png"), 768},
                                        {QStringLiteral("action_bar_deluxe-landscape.png"), 1024}};
    for (const auto &[name, width] : bars)
        ok = save(drawDeluxeBar(width), output.filePath(name), "png", -1) && ok;
    ok = save(drawHomeIcon(QColor(204, 250, 255)), output.filePath(QStringLiteral("ic_home.png")),
              "png", -1) &&
         ok;
    ok = save(drawHomeIcon(QColor(75, 50, 24)),
              output.filePath(QStringLiteral("ic_home_deluxe.png")), "png", -1) &&
         ok;
    return ok ? 0 : 1;
}
