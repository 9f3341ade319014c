// Draws the bundle's images:
//   kelvo-image-generator OUTPUT_FOLDER
// the logos "1000.png" to "2500.png" (a "Kelvo" wordmark about a fifth of N wide on a
// transparent background), the sample photos "sample_1.jpg" to "sample_3.jpg" (a
// landscape, a face, a city at dusk; 1600x1200) and their icons "icon_1.jpg" to
// "icon_3.jpg" (170 pixels on the longer side), the premium navigation bars
// "action_bar_deluxe*.png" (44 points high, one per screen width), the web banner's bar
// "action_bar.png" (320x44) and the home buttons
// "ic_home.png" and "ic_home_deluxe.png" (32 points); for the tiles, the badges
// "badge_new.png" and "badge_promo.png" and the icons "ic_animated.png" and
// "ic_face_detection.png" (at twice the 24 or 32 points the tiles show them), and the
// premium group previews "premium1.jpg" to "premium3.jpg" (290x290, as the other group
// previews); for the home screen's bar, the buttons "ic_info.png" and
// "ic_fb_messenger_action_bar_back.png" (28 points) and the title wordmark "lumatic.png"
// (110x30); for the crop screen, the aspect buttons "ic_crop_square.png", "ic_crop_hor.png",
// "ic_crop_ver.png" and their in-use forms ending in "1", "ic_rotate_left.png" and
// "ic_rotate_right.png" (40 points), and the bar buttons "ic_ok.png", "ic_next.png" and
// "ic_back.png" with their premium "_deluxe" forms (28 points); for the result screen, the bar
// buttons "ic_share.png", "ic_settings.png" and "ic_fb_messenger_action_bar.png" with their
// "_deluxe" forms (28 points) and the tooltip's arrow "hint_arrow.png"; for the option screen,
// the editor tools "btn_stickers.png", "btn_text.png", "btn_draw.png" and "btn_meme.png" (30
// points and a clear margin); for the processing
// screen, the banners "mirelle_lab_get_free_app.png" and "exclusive_effects.png" (300x80); for
// the save-and-share screen, the target icons "ic_share_<target>.png" (52 points, drawn at twice
// that); for the premium group's grid, its header banners "banner_deluxe_bgr.png" (320x120),
// "banner_deluxe_bgr-667h.png" (375x140), "banner_deluxe_bgr-portrait.png" (491x129) and
// "banner_deluxe_bgr-landscape.png" (747x129, the tablet grid's width beside its group table);
// for the promotion screen, the before-and-after portraits "model1.jpg" (a pencil sketch) and
// "model2.jpg" (a poster print) at twice the phone's 320x568 points, and their forms for the
// 375x667 screen, "model1-667h.jpg" and "model2-667.jpg"; for the tablet home, the premium
// forms "ic_info_deluxe.png" and "lumatic_deluxe.png" and the group row's corner badge
// "badge_promo_sidebar.png" (24 points). Everything is drawn here from fixed seeds, so every
// build makes the same files.

#include "Platform/Core/AtomicFileWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

namespace {

// Every sample photo is drawn at this size. The icons are scaled from it, to 170 by 128, since 170
// × 1200 / 1600 = 127.5 rounds to 128.
const QSize kSampleSize(1600, 1200);
constexpr int kIconSide = 170;
// JPEG quality for the samples, icons, premium previews and promotion portraits. PNGs pass -1,
// which leaves the writer's default.
constexpr int kPhotoQuality = 90;

// Encodes into memory first and writes the bytes only once encoding succeeds, so a failed encode
// never reaches the disk. Each failure prints a message and returns false instead of stopping the
// run.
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
    // The text is laid out once at 200 pixels and then scaled to fit, so every logo size shows the
    // same letter shapes.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(200);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("Kelvo"));
    const QRectF bounds = text.boundingRect();

    // The width is a fifth of the file's number, with a 4% margin on each side. Size 1000 gives
    // 200 pixels wide, an 8-pixel margin and text scaled to 184 pixels. The height follows the
    // text's proportions plus both margins.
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
    // Transforms apply to points in reverse order: the text's top-left moves to the origin, is
    // scaled, and is then shifted in by the margin.
    painter.translate(-bounds.topLeft());
    // The shadow offset and the pen's 8-unit rim are in the 200-pixel text units, so they shrink
    // with the scale like the letters do.
    const qreal shadow = 6;
    painter.fillPath(text.translated(shadow, shadow), QColor(0, 0, 0, 90));
    painter.setPen(QPen(QColor(20, 24, 40, 200), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawPath(text);
    return logo;
}

// Fine grain, as a camera sensor leaves it.
void addGrain(QImage &image, quint32 seed, int strength) {
    // Seeded so the grain is the same on every run. Each pixel gets one noise value, from
    // -strength to +strength, added to all three channels, which keeps the grain colourless.
    // Strength 6 draws from 13 values, and 252 + 6 clamps to 255.
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        // Reads each line as 32-bit pixels, as the RGB32 samples are laid out. qRgb writes the
        // result back fully opaque.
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
    // Starts at the bottom-left, follows the ridge in 20-pixel steps and closes along the bottom
    // edge, so filling the path covers everything below the ridge.
    QPainterPath path(QPointF(0, size.height()));
    qreal y = base;
    for (int x = 0; x <= size.width(); x += 20) {
        // Each step moves the height by up to half the roughness either way, held between 260
        // above and 120 below the base. Base 520 keeps y within 260 to 640.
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
    // Filling the whole image is harmless: past the radius the gradient pads with its last stop,
    // which is fully transparent.
    painter.fillRect(image.rect(), sun);

    // One generator feeds the three ridges, the meadow and the grass blades in turn. The order of
    // these draws fixes the picture, and a new call on it changes everything drawn after it.
    QRandomGenerator random(11);
    painter.setPen(Qt::NoPen);
    const QColor layers[] = {QColor(120, 140, 170), QColor(80, 110, 120), QColor(52, 86, 60)};
    // Each layer sits 110 pixels lower and darker, at bases 520, 630 and 740, so nearer hills
    // paint over farther ones.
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
    // The copy above is taken before any water is painted. Its mirror is clipped to the 260-pixel
    // band under the horizon, drawn at 75% opacity and then dimmed with a translucent blue.
    painter.setClipRect(QRectF(0, horizon, image.width(), 260));
    painter.setOpacity(0.75);
    painter.drawImage(QPointF(0, horizon), upper.mirrored(false, true));
    painter.setOpacity(0.35);
    painter.fillRect(QRectF(0, horizon, image.width(), 260), QColor(10, 40, 70));
    painter.setOpacity(1);
    painter.setClipping(false);

    // The meadow's ridge lies 300 below the horizon, 40 past the lake's band, so it hides the
    // lake's lower rim where it rises.
    QLinearGradient grass(0, horizon + 240, 0, image.height());
    grass.setColorAt(0, QColor(70, 120, 50));
    grass.setColorAt(1, QColor(34, 70, 28));
    painter.setBrush(grass);
    painter.drawPath(ridge(random, horizon + 300, 30, image.size()));
    painter.setPen(QPen(QColor(90, 150, 60), 2));
    for (int blade = 0; blade < 900; ++blade) {
        const qreal x = random.bounded(image.width());
        // Blades stand between the meadow's base at y 1060 and the bottom. Each is 14 pixels tall
        // and leans by up to 4 pixels either way.
        const qreal y = horizon + 300 + random.bounded(image.height() - horizon - 300);
        painter.drawLine(QPointF(x, y), QPointF(x + random.bounded(9) - 4, y - 14));
    }
    // The painter must end before addGrain writes pixels directly.
    painter.end();
    addGrain(image, 101, 6);
    return image;
}

// A head-and-shoulders portrait. Cut to a 3:4 portrait and then to the caricatures' face
// square, the face sits where the caricatures look for it: centred across, eyes and mouth
// at their expected heights.
QImage drawFace() {
    QImage image(kSampleSize, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, image.width(), image.height());
    backdrop.setColorAt(0, QColor(96, 118, 138));
    backdrop.setColorAt(1, QColor(40, 52, 66));
    painter.fillRect(image.rect(), backdrop);

    // Every feature is placed from this centre. The face sits across the middle at x 800, with
    // eyes at y 404 and the mouth between 590 and 640.
    const QPointF centre(800, 465);
    auto at = [&centre](qreal dx, qreal dy) { return centre + QPointF(dx, dy); };
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(44, 58, 92));
    // The shoulders: an ellipse centred 700 below the face with a 330 radius, so it runs off the
    // bottom edge.
    painter.drawEllipse(at(0, 700), 520, 330);
    painter.setBrush(QColor(206, 160, 128));
    painter.drawRect(QRectF(at(-80, 200), QSizeF(160, 220)));

    painter.setBrush(QColor(60, 38, 24));
    // Hair behind the head, drawn before the face so the skin ellipse covers its middle.
    painter.drawEllipse(at(0, -60), 280, 320);
    painter.setBrush(QColor(214, 164, 130));
    for (const qreal side : {-1.0, 1.0})
        painter.drawEllipse(at(side * 248, -10), 34, 62);

    QRadialGradient skin(at(-60, -80), 360);
    skin.setColorAt(0, QColor(246, 208, 178));
    skin.setColorAt(0.8, QColor(222, 172, 138));
    skin.setColorAt(1, QColor(190, 140, 110));
    painter.setBrush(skin);
    painter.drawEllipse(centre, 250, 320);

    // The fringe over the forehead.
    QPainterPath fringe;
    // The fringe is an arch over the head from ear to ear, closed by a wavy lower edge across the
    // forehead.
    fringe.moveTo(at(-252, -40));
    fringe.cubicTo(at(-280, -440), at(280, -440), at(252, -40));
    fringe.cubicTo(at(210, -160), at(130, -210), at(60, -180));
    fringe.cubicTo(at(-20, -230), at(-100, -200), at(-150, -220));
    fringe.cubicTo(at(-200, -180), at(-230, -130), at(-252, -40));
    painter.setBrush(QColor(60, 38, 24));
    painter.drawPath(fringe);

    for (const qreal side : {-1.0, 1.0}) {
        // Each eye is built from the white, the iris, the pupil and a highlight offset up-left,
        // followed by the brow and a cheek blush.
        const QPointF eye = at(side * 115, -61);
        painter.setBrush(QColor(248, 248, 244));
        painter.drawEllipse(eye, 52, 26);
        painter.setBrush(QColor(70, 110, 90));
        painter.drawEllipse(eye, 22, 22);
        painter.setBrush(QColor(16, 16, 16));
        painter.drawEllipse(eye, 9, 9);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawEllipse(eye + QPointF(-7, -7), 4, 4);
        // The pen is set only for the brow and cleared at once, so the other shapes stay without
        // outline.
        painter.setPen(QPen(QColor(70, 46, 30), 12, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(eye + QPointF(-55, -50), eye + QPointF(50, -58));
        painter.setPen(Qt::NoPen);
        QRadialGradient blush(at(side * 150, 60), 70);
        blush.setColorAt(0, QColor(230, 120, 120, 90));
        blush.setColorAt(1, QColor(230, 120, 120, 0));
        painter.setBrush(blush);
        painter.drawEllipse(at(side * 150, 60), 70, 70);
    }
    // The nose, as two strokes from between the eyes down and across.
    painter.setPen(QPen(QColor(170, 120, 96), 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(at(0, -20), at(-18, 45));
    painter.drawLine(at(-18, 45), at(10, 52));
    QPainterPath mouth;
    // Two curves through the same corners: the lower one bows further down, so the area filled
    // between them forms the lips.
    mouth.moveTo(at(-80, 125));
    mouth.quadTo(at(0, 175), at(80, 125));
    mouth.quadTo(at(0, 145), at(-80, 125));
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
    // Two rows of buildings. The back row is taller (380 to 799 pixels) and lighter. The front row
    // is lower (220 to 519) and darker, and is drawn over it.
    for (int row = 0; row < 2; ++row) {
        qreal x = -20;
        while (x < image.width()) {
            const qreal width = 90 + random.bounded(130);
            const qreal height = (row == 0 ? 380 : 220) + random.bounded(row == 0 ? 420 : 300);
            const QRectF building(x, street - height, width, height);
            const int tone = row == 0 ? 46 : 26;
            painter.setBrush(QColor(tone, tone + 6, tone + 24));
            painter.drawRect(building);
            // Windows sit on a 26 by 34 grid inside each building, and each is lit by chance: 30%
            // in the back row and 45% in the front. Every window draws from the generator, lit or
            // not.
            for (qreal wy = building.top() + 16; wy < street - 30; wy += 34) {
                for (qreal wx = building.left() + 12; wx < building.right() - 20; wx += 26) {
                    if (random.bounded(100) < (row == 0 ? 30 : 45))
                        painter.fillRect(QRectF(wx, wy, 12, 18),
                                         QColor(255, 214 + random.bounded(30), 120, 230));
                }
            }
            // Gaps of 0 to 17 pixels separate buildings. The row starts at -20, so the first
            // building runs off the left edge.
            x += width + random.bounded(18);
        }
    }
    painter.fillRect(QRectF(0, street, image.width(), image.height() - street), QColor(22, 20, 30));
    // Nine lamps every 180 pixels from x 90, the last at 1530. Each has a dark post, a glow and a
    // flattened reflection on the road below.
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
    // One streak per inner row, skipping the top and bottom rows that get their edges below. Each
    // streak starts at a random x and runs a quarter to the full width: at width 320 that is 80 to
    // 319 pixels, clipped at the right edge.
    for (int y = 1; y < kBarHeight - 1; ++y) {
        painter.setPen(QColor(255, 255, 255, random.bounded(6, 22)));
        const int start = random.bounded(width);
        painter.drawLine(start, y, start + random.bounded(width / 4, width), y);
    }
    painter.fillRect(QRect(0, 0, width, 1), QColor(255, 244, 214));
    painter.fillRect(QRect(0, kBarHeight - 1, width, 1), QColor(120, 86, 34));
    return bar;
}

// The web banner's bar: the bars' blue, lighter at the top, with a dark bottom edge.
QImage drawBannerBar() {
    constexpr int kBarWidth = 320;
    constexpr int kBarHeight = 44;
    QImage bar(kBarWidth, kBarHeight, QImage::Format_RGB32);
    QPainter painter(&bar);
    QLinearGradient blue(0, 0, 0, kBarHeight);
    blue.setColorAt(0, QColor(62, 156, 218));
    blue.setColorAt(1, QColor(35, 131, 198));
    painter.fillRect(bar.rect(), blue);
    // The one-pixel dark rule along the bottom row separates the bar from what lies below.
    painter.fillRect(QRect(0, kBarHeight - 1, kBarWidth, 1), QColor(20, 84, 132));
    return bar;
}

// A house outline in the bar's button colour on a transparent background.
QImage drawHomeIcon(const QColor &colour) {
    constexpr int kSide = 32;
    QImage icon(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // Round caps and joins at width 2.4 keep the outline smooth at 32 pixels.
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
    // The door, filled in the same colour, stands on the walls' base line at y 26.
    painter.drawRoundedRect(QRectF(13.5, 18, 5, 8), 1, 1);
    return icon;
}

// Every transparent icon starts from here. The fill is needed because a new QImage's pixels are
// uninitialised.
QImage transparentCanvas(const QSize &size) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

// The outline of a text, scaled to fit the box and centred in it.
QPainterPath fittedText(const QString &text, const QFont &font, const QRectF &box) {
    // Scales by the smaller of the two ratios so the text fits both ways and keeps its shape, then
    // centres it. Text of 400 by 100 put into a 34 by 14 box scales by 0.085, giving 34 by 8.5.
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    const qreal scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform transform;
    transform.translate(box.center().x(), box.center().y());
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

// Every fitted text is laid out at 100 pixels. fittedText scales it afterwards, so this size only
// sets how finely the outline is traced.
QFont boldFont(const QString &family) {
    QFont font(family);
    font.setBold(true);
    font.setPixelSize(100);
    return font;
}

// A scalloped seal, as stickers on a shop shelf; its rim keeps it apart from any preview.
QImage drawNewBadge() {
    constexpr int kSide = 48;
    QImage badge = transparentCanvas(QSize(kSide, kSide));
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kSide / 2.0, kSide / 2.0);
    QPolygonF seal;
    // 32 points alternating between radius 23 and 20.5 give 16 scallops on the 48-pixel badge,
    // leaving room for the 1.5-wide white rim.
    constexpr int kPoints = 32;
    for (int point = 0; point < kPoints; ++point) {
        const qreal angle = 2 * std::numbers::pi * point / kPoints;
        const qreal radius = point % 2 == 0 ? 23 : 20.5;
        seal << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(228, 52, 64));
    painter.drawPolygon(seal);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // "NEW" is fitted into a 34 by 14 box across the seal's middle, centred at (24, 24).
    painter.drawPath(fittedText(QStringLiteral("NEW"),
                                boldFont(QStringLiteral("DejaVu Sans Condensed")),
                                QRectF(7, 17, 34, 14)));
    return badge;
}

// Ten corners alternate between the outer and inner radius, every 36 degrees from straight up, so
// the first corner is the top tip.
QPainterPath fivePointStar(const QPointF &centre, qreal outer, qreal inner) {
    QPainterPath star;
    for (int point = 0; point < 10; ++point) {
        const qreal angle = -std::numbers::pi / 2 + std::numbers::pi * point / 5;
        const qreal radius = point % 2 == 0 ? outer : inner;
        const QPointF corner = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        if (point == 0)
            star.moveTo(corner);
        else
            star.lineTo(corner);
    }
    star.closeSubpath();
    return star;
}

// The promotion tile's badge: a gold star on a violet disc, apart from the red of "new".
QImage drawPromoBadge() {
    constexpr int kSide = 64;
    QImage badge = transparentCanvas(QSize(kSide, kSide));
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kSide / 2.0, kSide / 2.0);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(124, 58, 200));
    painter.drawEllipse(centre, 29, 29);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 214, 90));
    // The star reaches 20 above its centre but only about 16.2 below. Moving it 1.5 down brings
    // the middle of its extent close to the disc's centre.
    painter.drawPath(fivePointStar(centre + QPointF(0, 1.5), 20, 8.5));
    return badge;
}

// The tile icons are white signs on a dark translucent disc, readable on light and dark
// previews; what is cut out of a sign shows the disc again.
QImage drawTileIcon(const QPainterPath &sign) {
    constexpr int kSide = 48;
    QImage icon = transparentCanvas(QSize(kSide, kSide));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Alpha 170 keeps the disc dark enough for the white sign on a light preview while letting
    // some of a dark one through.
    painter.setBrush(QColor(18, 22, 36, 170));
    painter.drawEllipse(QPointF(kSide / 2.0, kSide / 2.0), 23, 23);
    painter.setBrush(Qt::white);
    painter.drawPath(sign);
    return icon;
}

// A strip of film with a play sign in its frame.
QImage drawAnimatedIcon() {
    // The sprocket holes and the play triangle are subtracted from the strip, so the disc shows
    // through them.
    QPainterPath strip;
    strip.addRoundedRect(QRectF(9, 13, 30, 22), 3, 3);
    QPainterPath cuts;
    for (int hole = 0; hole < 5; ++hole) {
        // Five pairs of holes, 5.5 apart, along the strip's top and bottom edges.
        cuts.addRect(QRectF(11.5 + hole * 5.5, 14.5, 3, 2.5));
        cuts.addRect(QRectF(11.5 + hole * 5.5, 31, 3, 2.5));
    }
    QPainterPath play;
    play.moveTo(20, 19);
    play.lineTo(30, 24);
    play.lineTo(20, 29);
    play.closeSubpath();
    cuts.addPath(play);
    return drawTileIcon(strip.subtracted(cuts));
}

// A face between the corner marks of a viewfinder.
QImage drawFaceDetectionIcon() {
    QPainterPath marks;
    const QRectF frame(11, 11, 26, 26);
    constexpr qreal kArm = 7;
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomRight(),
                               frame.bottomLeft()};
    for (const QPointF &corner : corners) {
        // Each arm points inward along its edge: a left corner's arm goes right and a top corner's
        // goes down, so all four marks frame the middle.
        const qreal dx = corner.x() < frame.center().x() ? kArm : -kArm;
        const qreal dy = corner.y() < frame.center().y() ? kArm : -kArm;
        marks.moveTo(corner + QPointF(dx, 0));
        marks.lineTo(corner);
        marks.lineTo(corner + QPointF(0, dy));
    }
    QPainterPathStroker stroker;
    stroker.setWidth(2.6);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The stroke is turned into a filled outline so it can be united with the face path and filled
    // as one shape.
    const QPainterPath viewfinder = stroker.createStroke(marks);

    const QPointF centre = frame.center();
    QPainterPath face;
    face.addEllipse(centre, 9, 9);
    QPainterPath features;
    features.addEllipse(centre + QPointF(-3.4, -2.4), 1.8, 2.1);
    features.addEllipse(centre + QPointF(3.4, -2.4), 1.8, 2.1);
    QPainterPath smile;
    smile.moveTo(centre + QPointF(-4, 2.4));
    smile.quadTo(centre + QPointF(0, 6.6), centre + QPointF(4, 2.4));
    stroker.setWidth(2);
    features.addPath(stroker.createStroke(smile));
    // The eyes and the stroked smile are cut out of the face disc, and the result is joined with
    // the viewfinder marks.
    return drawTileIcon(viewfinder.united(face.subtracted(features)));
}

// The premium group's preview: a crown over the word "Premium" on a metal ground.
struct PremiumLook {
    QColor groundTop;
    QColor groundBottom;
    QColor crownLight;
    QColor crownDark;
    QColor ink;
    // Seeds the glints, so each look scatters them differently but the same way on every run.
    quint32 seed;
};

// Coordinates are fractions of the box: three tips at the left, middle and right, over a base band
// from 0.84 to 1. simplified() merges the two subpaths into one outline. The crown is shared by
// the premium preview, the premium banner and the premium header.
QPainterPath crownOutline(const QRectF &box) {
    const auto at = [&box](qreal x, qreal y) {
        return box.topLeft() + QPointF(x * box.width(), y * box.height());
    };
    QPainterPath crown;
    crown.moveTo(at(0.06, 0.78));
    crown.lineTo(at(0, 0.18));
    crown.lineTo(at(0.28, 0.5));
    crown.lineTo(at(0.5, 0.04));
    crown.lineTo(at(0.72, 0.5));
    crown.lineTo(at(1, 0.18));
    crown.lineTo(at(0.94, 0.78));
    crown.closeSubpath();
    crown.addRoundedRect(QRectF(at(0.06, 0.84), at(0.94, 1)), box.height() * 0.04,
                         box.height() * 0.04);
    return crown.simplified();
}

QImage drawPremiumPreview(const PremiumLook &look) {
    const QSize size(290, 290);
    QImage tile(size, QImage::Format_RGB32);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, look.groundTop);
    ground.setColorAt(1, look.groundBottom);
    painter.fillRect(tile.rect(), ground);

    // A broad diagonal sheen, as light on polished metal.
    QLinearGradient sheen(0, 0, size.width(), size.height());
    sheen.setColorAt(0.25, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.42, QColor(255, 255, 255, 70));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    painter.fillRect(tile.rect(), sheen);

    // Scattered glints.
    QRandomGenerator random(look.seed);
    painter.setPen(Qt::NoPen);
    for (int glint = 0; glint < 26; ++glint) {
        const QPointF at(random.bounded(size.width()), random.bounded(size.height()));
        const qreal radius = 3 + random.generateDouble() * 7;
        QRadialGradient shine(at, radius);
        shine.setColorAt(0, QColor(255, 255, 240, 200));
        shine.setColorAt(1, QColor(255, 255, 240, 0));
        painter.setBrush(shine);
        painter.drawEllipse(at, radius, radius);
    }

    // On the 290-pixel tile the crown box spans x 78 to 212 and y 49 to 148.
    const QRectF box(size.width() * 0.27, size.height() * 0.17, size.width() * 0.46,
                     size.height() * 0.34);
    const QPainterPath crown = crownOutline(box);
    // The shadow is the same outline moved 3 right and 4 down, filled before the crown.
    painter.fillPath(crown.translated(3, 4), QColor(0, 0, 0, 50));
    QLinearGradient metal(box.topLeft(), box.bottomLeft());
    metal.setColorAt(0, look.crownLight);
    metal.setColorAt(1, look.crownDark);
    painter.fillPath(crown, metal);
    const auto at = [&box](qreal x, qreal y) {
        return box.topLeft() + QPointF(x * box.width(), y * box.height());
    };
    // The jewel sizes follow the box width, so they scale with the crown.
    const qreal unit = box.width();
    painter.setBrush(look.crownLight.lighter(115));
    // These tip positions match crownOutline's three tips, so each round cap sits on a point.
    for (const QPointF tip : {QPointF(0, 0.18), QPointF(0.5, 0.04), QPointF(1, 0.18)})
        painter.drawEllipse(at(tip.x(), tip.y()), unit * 0.055, unit * 0.055);
    painter.setBrush(QColor(200, 36, 60));
    painter.drawEllipse(at(0.5, 0.62), unit * 0.07, unit * 0.07);
    painter.setBrush(QColor(40, 110, 200));
    for (const qreal x : {0.24, 0.76})
        painter.drawEllipse(at(x, 0.66), unit * 0.045, unit * 0.045);

    painter.setBrush(look.ink);
    // The word is fitted into x 35 to 255 and y 168 to 206. The rule below it at y 220 runs across
    // the middle 40%.
    painter.drawPath(fittedText(QStringLiteral("Premium"), boldFont(QStringLiteral("DejaVu Serif")),
                                QRectF(size.width() * 0.12, size.height() * 0.58,
                                       size.width() * 0.76, size.height() * 0.13)));
    painter.setPen(QPen(look.ink, 2));
    const qreal rule = size.height() * 0.76;
    painter.drawLine(QPointF(size.width() * 0.3, rule), QPointF(size.width() * 0.7, rule));
    return tile;
}

// The bar buttons are white on transparent, framed at their own size.
constexpr int kBarButtonSide = 28;

// Defaults to white for the plain bar. The premium form passes the brown.
QImage drawInfoButton(const QColor &colour = Qt::white) {
    QImage icon = transparentCanvas(QSize(kBarButtonSide, kBarButtonSide));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(14, 14), 12.5, 12.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(14, 8.5), 1.9, 1.9);
    // The dot and stem of an "i", both centred on x 14.
    painter.drawRoundedRect(QRectF(12.6, 12, 2.8, 9.5), 1, 1);
    return icon;
}

// A speech bubble with a lightning bolt cut out of it.
QImage drawMessengerButton(const QColor &colour = Qt::white) {
    QImage icon = transparentCanvas(QSize(kBarButtonSide, kBarButtonSide));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2, 3, 24, 18), 6, 6);
    QPainterPath tail;
    tail.moveTo(6, 19);
    tail.lineTo(5, 26);
    tail.lineTo(13, 20);
    tail.closeSubpath();
    QPainterPath bolt;
    bolt.moveTo(16.5, 6);
    bolt.lineTo(8.5, 13.5);
    bolt.lineTo(13.5, 13.5);
    bolt.lineTo(11.5, 18.5);
    bolt.lineTo(19.5, 10.5);
    bolt.lineTo(14.5, 10.5);
    bolt.closeSubpath();
    // The tail is joined to the bubble and the bolt is cut out, so the whole button fills in one
    // colour.
    painter.fillPath(bubble.united(tail).subtracted(bolt), colour);
    return icon;
}

// The title view's wordmark: flat white letters, a faint shadow lifting them off the bar.
QImage drawTitleWordmark(const QColor &colour = Qt::white) {
    // The text is fitted into 102 by 21 inside the 110 by 30 canvas, with a shadow one pixel
    // lower.
    QImage mark = transparentCanvas(QSize(110, 30));
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath text = fittedText(
        QStringLiteral("Kelvo"), boldFont(QStringLiteral("DejaVu Sans")), QRectF(4, 4, 102, 21));
    painter.fillPath(text.translated(0, 1), QColor(0, 0, 0, 60));
    painter.fillPath(text, colour);
    return mark;
}

// The promotion row's corner badge: a coral ribbon with a white star.
QImage drawSidebarPromoBadge() {
    // A triangle fills the top-left half of a 24-pixel square, with a small white star inside it.
    QImage badge = transparentCanvas(QSize(24, 24));
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corner;
    corner.moveTo(0, 0);
    corner.lineTo(24, 0);
    corner.lineTo(0, 24);
    corner.closeSubpath();
    painter.fillPath(corner, QColor(240, 80, 90));
    painter.fillPath(fivePointStar(QPointF(7.5, 7.5), 5.5, 2.3), Qt::white);
    return badge;
}

} // namespace

// The processing screen's banners, 300x80 points: a rounded card with a sign at the left and
// two lines of text. The other application's is violet with a star, the premium group's gold
// with a crown.
QImage drawBanner(const QColor &top, const QColor &bottom, const QColor &ink,
                  const QString &headline, const QString &tagline, bool crown) {
    // Drawn at one pixel per point, 300 by 80.
    const QSize size(300, 80);
    QImage banner = transparentCanvas(size);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    painter.setBrush(fill);
    // Inset by a pixel so the 1.5-wide outline stays inside the canvas.
    painter.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 12, 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // crown chooses the sign: a crown in a 44 by 38 box, or a star centred at (38, 40).
    if (crown)
        painter.drawPath(crownOutline(QRectF(16, 20, 44, 38)));
    else
        painter.drawPath(fivePointStar(QPointF(38, 40), 22, 9));
    const QFont font = boldFont(QStringLiteral("DejaVu Sans"));
    // Each line is fitted into its own box, 210 pixels wide at most, so a long line shrinks
    // instead of overflowing.
    painter.fillPath(fittedText(headline, font, QRectF(74, 14, 210, 28)), ink);
    painter.fillPath(fittedText(tagline, font, QRectF(74, 48, 210, 18)), ink);
    return banner;
}

// The premium grid's header: brushed gold with a crown and the group's name across its upper
// part; its lower part is left calm for the description laid over it.
QImage drawDeluxeHeader(const QSize &size) {
    QImage banner(size, QImage::Format_RGB32);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size.width(), size.height());
    fill.setColorAt(0, QColor(255, 240, 190));
    fill.setColorAt(0.55, QColor(222, 176, 92));
    fill.setColorAt(1, QColor(170, 118, 40));
    painter.fillRect(banner.rect(), fill);
    // Seeded with the width, so each header size gets its own streaks, the same on every run.
    QRandomGenerator random(size.width());
    painter.setPen(QPen(QColor(255, 255, 255, 28), 1));
    // A third as many streaks as pixels across, each slanting right by 0.4 of the height. The
    // 320-wide header gets 106 of them.
    for (int line = 0; line < size.width() / 3; ++line) {
        const qreal x = random.bounded(size.width());
        painter.drawLine(QPointF(x, 0), QPointF(x + size.height() * 0.4, size.height()));
    }
    // The upper band is 55% of the height but at most 64. For every size drawn here that comes to
    // 64: 120 gives 66, 140 gives 77 and 129 gives about 71.
    const qreal band = std::min<qreal>(size.height() * 0.55, 64);
    const QColor ink(75, 50, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // With a 64-pixel band the crown sits at x 12, about 11.5 down, 48 wide and 41 high.
    painter.drawPath(crownOutline(QRectF(12, band * 0.18, band * 0.75, band * 0.64)));
    // The text box starts 24 pixels past the crown, at x 72, and is 60% of the width across: 192
    // pixels on the 320 header.
    painter.fillPath(
        fittedText(QStringLiteral("Kelvo Premium"), boldFont(QStringLiteral("DejaVu Sans")),
                   QRectF(band * 0.75 + 24, band * 0.2, size.width() * 0.6, band * 0.6)),
        ink);
    // Translucent white lightens everything below the band.
    painter.fillRect(QRectF(0, band, size.width(), size.height() - band),
                     QColor(255, 255, 255, 70));
    return banner;
}

// The crop screen's aspect buttons: the frame's shape, outlined, or filled while in use.
QImage drawAspectIcon(const QSizeF &shape, bool inUse) {
    constexpr int kSide = 40;
    QImage icon = transparentCanvas(QSize(kSide, kSide));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the shape in the 40-pixel square. A 28 by 18 shape sits at (6, 11).
    const QRectF frame(QPointF(kSide - shape.width(), kSide - shape.height()) / 2, shape);
    // In use, the outline turns blue and the inside gets a translucent blue. Otherwise it is a
    // white outline with no fill.
    painter.setPen(QPen(inUse ? QColor(75, 186, 255) : Qt::white, 2.5));
    painter.setBrush(inUse ? QColor(75, 186, 255, 110) : QColor(Qt::transparent));
    painter.drawRoundedRect(frame, 2, 2);
    return icon;
}

// A three-quarter circle with an arrow head: a quarter turn either way.
QImage drawTurnIcon(bool clockwise) {
    constexpr int kSide = 40;
    QImage icon = transparentCanvas(QSize(kSide, kSide));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // The anticlockwise icon is the clockwise one mirrored about the vertical middle.
    if (!clockwise) {
        painter.translate(kSide, 0);
        painter.scale(-1, 1);
    }
    painter.setPen(QPen(Qt::white, 2.8, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF circle(9, 9, 22, 22);
    // Qt angles are in sixteenths of a degree, counted anticlockwise from three o'clock. Starting
    // at the top, -270 degrees sweeps clockwise round to the left side and leaves the upper-left
    // quarter open.
    painter.drawArc(circle, 90 * 16, -270 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The arrow head sits on the arc's top point at (20, 9) and points right.
    const QPolygonF arrow{QPointF(19, 3), QPointF(27, 9), QPointF(19, 15)};
    painter.drawPolygon(arrow);
    return icon;
}

// The bar's process and back buttons: a check mark, and arrows to the right and the left.
QImage drawBarSign(const QColor &colour, char sign) {
    QImage icon = transparentCanvas(QSize(kBarButtonSide, kBarButtonSide));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    // 'v' draws a check mark and '>' an arrow to the right. Any other char draws an arrow to the
    // left; main passes '<' for that.
    if (sign == 'v') {
        path.moveTo(6, 14.5);
        path.lineTo(11.5, 20);
        path.lineTo(22, 8);
    } else if (sign == '>') {
        path.moveTo(5, 14);
        path.lineTo(22, 14);
        path.moveTo(15, 7);
        path.lineTo(22, 14);
        path.lineTo(15, 21);
    } else {
        path.moveTo(18, 5);
        path.lineTo(9, 14);
        path.lineTo(18, 23);
    }
    painter.drawPath(path);
    return icon;
}

// A share target's icon: a rounded tile of the target's colour with a white sign.
QImage drawShareIcon(const QColor &top, const QColor &bottom,
                     const std::function<void(QPainter &)> &sign) {
    // Drawn at 104 pixels, twice the 52 points, with a 2-pixel clear rim. The pen is set before
    // the sign is drawn, so each sign uses 7-pixel white strokes unless it changes the painter.
    constexpr int kSide = 104;
    QImage icon = transparentCanvas(QSize(kSide, kSide));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, kSide, kSide);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(2, 2, kSide - 4, kSide - 4), 22, 22);
    painter.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    sign(painter);
    return icon;
}

// Clears the pen and fills the letter's outline in a 44 by 60 box centred on the tile's middle at
// (52, 52).
void drawLetter(QPainter &painter, const QString &letter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(
        fittedText(letter, boldFont(QStringLiteral("DejaVu Sans")), QRectF(30, 22, 44, 60)));
}

// A speech bubble with its tail at the lower left.
QPainterPath bubble(const QRectF &box) {
    // An ellipse plus a small triangle at its lower left, reaching 4 pixels below the box, united
    // into one outline.
    QPainterPath path;
    path.addEllipse(box);
    QPainterPath tail;
    tail.moveTo(box.left() + box.width() * 0.18, box.bottom() - box.height() * 0.25);
    tail.lineTo(box.left(), box.bottom() + 4);
    tail.lineTo(box.left() + box.width() * 0.38, box.bottom() - box.height() * 0.08);
    tail.closeSubpath();
    return path.united(tail);
}

// Pairs each target's name, which becomes part of the file name, with its icon, in a fixed order.
QList<QPair<QString, QImage>> drawShareIcons() {
    QList<QPair<QString, QImage>> icons;
    icons.append({QStringLiteral("facebook"),
                  drawShareIcon(QColor(66, 103, 178), QColor(41, 72, 140),
                                [](QPainter &p) { drawLetter(p, QStringLiteral("f")); })});
    icons.append({QStringLiteral("twitter"),
                  drawShareIcon(QColor(64, 180, 245), QColor(22, 140, 214),
                                [](QPainter &p) { drawLetter(p, QStringLiteral("t")); })});
    icons.append({QStringLiteral("instagram"),
                  drawShareIcon(QColor(250, 176, 60), QColor(170, 50, 170), [](QPainter &p) {
                      // A rounded square and a ring in the stroke pen. The pen and brush then
                      // change for the filled dot, which is the last thing drawn.
                      p.drawRoundedRect(QRectF(26, 26, 52, 52), 14, 14);
                      p.drawEllipse(QPointF(52, 52), 12, 12);
                      p.setPen(Qt::NoPen);
                      p.setBrush(Qt::white);
                      p.drawEllipse(QPointF(67, 37), 4, 4);
                  })});
    icons.append(
        {QStringLiteral("email"),
         drawShareIcon(QColor(120, 132, 150), QColor(76, 88, 108), [](QPainter &p) {
             // An envelope: its outline and the two flap lines meeting at its middle.
             p.drawRect(QRectF(24, 32, 56, 40));
             p.drawPolyline(QPolygonF({QPointF(24, 32), QPointF(52, 54), QPointF(80, 32)}));
         })});
    icons.append({QStringLiteral("sms"),
                  drawShareIcon(QColor(110, 220, 90), QColor(52, 170, 52),
                                [](QPainter &p) { p.drawPath(bubble(QRectF(24, 26, 56, 44))); })});
    icons.append({QStringLiteral("link"),
                  drawShareIcon(QColor(60, 190, 190), QColor(24, 130, 140), [](QPainter &p) {
                      // Two overlapping rounded links, turned 45 degrees about the tile's centre.
                      p.translate(52, 52);
                      p.rotate(-45);
                      p.drawRoundedRect(QRectF(-30, -10, 32, 20), 10, 10);
                      p.drawRoundedRect(QRectF(-2, -10, 32, 20), 10, 10);
                  })});
    icons.append(
        {QStringLiteral("download"),
         drawShareIcon(QColor(90, 96, 110), QColor(46, 50, 62), [](QPainter &p) {
             // A downward arrow ending at y 64, above an open tray from y 66 to 80.
             p.drawLine(QPointF(52, 22), QPointF(52, 62));
             p.drawPolyline(QPolygonF({QPointF(36, 48), QPointF(52, 64), QPointF(68, 48)}));
             p.drawPolyline(
                 QPolygonF({QPointF(26, 66), QPointF(26, 80), QPointF(78, 80), QPointF(78, 66)}));
         })});
    icons.append({QStringLiteral("pinterest"),
                  drawShareIcon(QColor(230, 40, 50), QColor(180, 16, 30),
                                [](QPainter &p) { drawLetter(p, QStringLiteral("p")); })});
    icons.append({QStringLiteral("messenger"),
                  drawShareIcon(QColor(0, 160, 255), QColor(120, 60, 240), [](QPainter &p) {
                      // A bubble with a zigzag line across it.
                      p.drawPath(bubble(QRectF(22, 24, 60, 50)));
                      p.drawPolyline(QPolygonF(
                          {QPointF(36, 58), QPointF(48, 44), QPointF(56, 52), QPointF(68, 40)}));
                  })});
    icons.append({QStringLiteral("whatsapp"),
                  drawShareIcon(QColor(60, 220, 110), QColor(18, 150, 80), [](QPainter &p) {
                      // A bubble with two filled rounded bars forming a handset-like sign. The pen
                      // is cleared so the bars are filled without outline.
                      p.drawPath(bubble(QRectF(24, 24, 56, 56)));
                      p.setPen(Qt::NoPen);
                      p.setBrush(Qt::white);
                      p.drawRoundedRect(QRectF(40, 38, 8, 18), 4, 4);
                      p.drawRoundedRect(QRectF(46, 56, 18, 8), 4, 4);
                  })});
    return icons;
}

// The result screen's share button: a tray with an arrow leaving it upwards.
QImage drawShareSign(const QColor &colour) {
    QImage icon = transparentCanvas(QSize(kBarButtonSide, kBarButtonSide));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    // The tray's top is left open between x 9 and 19, where the arrow's stem leaves it.
    path.moveTo(9, 11);
    path.lineTo(5, 11);
    path.lineTo(5, 25);
    path.lineTo(23, 25);
    path.lineTo(23, 11);
    path.lineTo(19, 11);
    path.moveTo(14, 18);
    path.lineTo(14, 3);
    path.moveTo(9, 8);
    path.lineTo(14, 3);
    path.lineTo(19, 8);
    painter.drawPath(path);
    return icon;
}

// The result screen's options button: three sliders.
QImage drawSettingsSign(const QColor &colour) {
    QImage icon = transparentCanvas(QSize(kBarButtonSide, kBarButtonSide));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each slider's knob has its own x, 18, 9 and 15, on rows at y 6.5, 14 and 21.5.
    const qreal knobs[] = {18, 9, 15};
    for (int row = 0; row < 3; ++row) {
        const qreal y = 6.5 + row * 7.5;
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, y), QPointF(24, y));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(knobs[row], y), 3.3, 3.3);
    }
    return icon;
}

// The tooltip's arrow: a pale triangle pointing up at the options button, in the tooltip's
// white.
QImage drawHintArrow() {
    QImage arrow = transparentCanvas(QSize(24, 12));
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 230));
    // The apex is at the top middle, so the arrow points up from its 24-pixel base.
    painter.drawPolygon(QPolygonF{QPointF(0, 12), QPointF(12, 0), QPointF(24, 12)});
    return arrow;
}

// The option screen's editor tools: a white sign on a round badge of the tool's colour, 30
// points, with 10 clear points at the right before the row's label.
QImage drawToolButton(const QColor &badge, char tool) {
    // A 40 by 30 canvas with the 28-pixel badge at its left, leaving the right 10 pixels clear.
    QImage icon = transparentCanvas(QSize(40, 30));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge);
    painter.drawEllipse(QRectF(1, 1, 28, 28));
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // 's', 't' and 'd' choose the star, the T and the wave. Any other char, 'm' in main, gives the
    // bubble.
    switch (tool) {
    case 's': { // a five-pointed star
        QPolygonF star;
        for (int point = 0; point < 10; ++point) {
            // Outer radius 9.5 and inner 4.2 around (15, 15.5), with the first tip straight up.
            const double angle = -M_PI / 2 + point * M_PI / 5;
            const double radius = point % 2 == 0 ? 9.5 : 4.2;
            star << QPointF(15 + radius * std::cos(angle), 15.5 + radius * std::sin(angle));
        }
        painter.setBrush(Qt::white);
        painter.drawPolygon(star);
        break;
    }
    case 't': // a capital T
        painter.drawLine(QPointF(9, 9), QPointF(21, 9));
        painter.drawLine(QPointF(15, 9), QPointF(15, 22));
        break;
    case 'd': { // a pencil's stroke: a wave
        QPainterPath wave(QPointF(7, 19));
        wave.cubicTo(QPointF(11, 9), QPointF(15, 25), QPointF(23, 10));
        painter.drawPath(wave);
        break;
    }
    default: { // a speech bubble
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(7, 8, 16, 11), 3, 3);
        bubble.moveTo(11, 19);
        bubble.lineTo(10, 23);
        bubble.lineTo(15, 19);
        painter.drawPath(bubble);
        break;
    }
    }
    return icon;
}

// The middle of the photo that fills `size`, scaled to cover it.
QImage coverCrop(const QImage &source, const QSize &size) {
    // Scales so both sides at least cover the target, then keeps the middle. The 1600 by 1200 face
    // scaled for 640 by 1136 becomes about 1515 by 1136, and its middle 640 columns are kept.
    const QImage scaled =
        source.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                       size.width(), size.height());
}

// Dark strokes where the brightness changes, on white paper.
QImage pencilSketch(const QImage &source) {
    // Edges come from the grey differences of the left-right and above-below neighbours, repeating
    // border pixels. Shade is white less three times the edge and a fifth of the darkness, clamped
    // at 0. A flat grey of 128 gives 255 − 25 = 230, and an edge sum of 60 there gives 255 − 205 =
    // 50. Blue is raised by 4 for a cool paper.
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    QImage sketch(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *above = grey.constScanLine(std::max(0, y - 1));
        const uchar *below = grey.constScanLine(std::min(grey.height() - 1, y + 1));
        const uchar *line = grey.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(sketch.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int left = line[std::max(0, x - 1)];
            const int right = line[std::min(grey.width() - 1, x + 1)];
            const int edge = std::abs(right - left) + std::abs(int(below[x]) - int(above[x]));
            const int shade = 255 - std::min(255, edge * 3 + (255 - line[x]) / 5);
            out[x] = qRgb(shade, shade, std::min(255, shade + 4));
        }
    }
    return sketch;
}

// Four flat tones per channel, warmed, as a screen print would have them.
QImage posterPrint(const QImage &source) {
    // Each channel falls into one of four bands of 64 and is set to 20, 105, 190 or 255, so 100
    // becomes 105 and 200 becomes 255. Red is raised by 30 and blue by 10 before banding, which
    // warms the print: red 40 becomes 70 and then 105.
    QImage poster = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < poster.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(poster.scanLine(y));
        for (int x = 0; x < poster.width(); ++x) {
            const auto level = [](int value) { return std::min(255, (value / 64) * 85 + 20); };
            line[x] =
                qRgb(level(qRed(line[x]) + 30), level(qGreen(line[x])), level(qBlue(line[x]) + 10));
        }
    }
    return poster;
}

// The photo on the left, its effect on the right, a white seam between them.
QImage drawBeforeAfter(const QImage &photo, const QSize &size,
                       const std::function<QImage(const QImage &)> &effect) {
    // The effect sees the whole cropped photo, and only its right half is copied over. The
    // sketch's neighbour differences at the seam therefore use real pixels from the left. The
    // 4-pixel white seam covers the split at half the width, x 320 on the phone size.
    QImage image = coverCrop(photo, size);
    const QImage after = effect(image);
    QPainter painter(&image);
    const int half = size.width() / 2;
    painter.drawImage(QPoint(half, 0), after, QRect(half, 0, size.width() - half, size.height()));
    painter.fillRect(QRect(half - 2, 0, 4, size.height()), Qt::white);
    painter.end();
    return image;
}

int main(int argc, char *argv[]) {
    // Text needs a font database, which needs a platform; no screen is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // An existing QT_QPA_PLATFORM is kept. The offscreen platform is set only when it is empty,
    // and before the application is built, since that is when it is read.
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: kelvo-image-generator OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir output(arguments.at(1));
    // mkpath(".") creates the output folder itself and any missing parents.
    if (!output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "kelvo-image-generator: cannot make %s\n", qPrintable(output.path()));
        return 1;
    }

    // Every image is attempted even after a failure. Each line is written save(...) && ok so that
    // the save runs first and is never skipped by short-circuiting.
    bool ok = true;
    // Logos at 1000, 1150 and so on up to 2500, eleven files. 2500.png is 500 pixels wide.
    for (int size = 1000; size <= 2500; size += 150)
        ok = save(drawLogo(size), output.filePath(QStringLiteral("%1.png").arg(size)), "png", -1) &&
             ok;

    // The samples are numbered in this order: 1 the landscape, 2 the face, 3 the city.
    const std::function<QImage()> samples[] = {drawLandscape, drawFace, drawCity};
    int number = 1;
    for (const auto &draw : samples) {
        const QImage sample = draw();
        // The icon is 170 wide with the height kept in proportion, and each icon is scaled from
        // its own sample.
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

    // One deluxe bar per screen width, 320, 375, 768 and 1024 pixels, each 44 high.
    const QPair<QString, int> bars[] = {{QStringLiteral("action_bar_deluxe.png"), 320},
                                        {QStringLiteral("action_bar_deluxe-667h.png"), 375},
                                        {QStringLiteral("action_bar_deluxe-portrait.png"), 768},
                                        {QStringLiteral("action_bar_deluxe-landscape.png"), 1024}};
    for (const auto &[name, width] : bars)
        ok = save(drawDeluxeBar(width), output.filePath(name), "png", -1) && ok;
    ok = save(drawBannerBar(), output.filePath(QStringLiteral("action_bar.png")), "png", -1) && ok;
    ok = save(drawHomeIcon(QColor(204, 250, 255)), output.filePath(QStringLiteral("ic_home.png")),
              "png", -1) &&
         ok;
    ok = save(drawHomeIcon(QColor(75, 50, 24)),
              output.filePath(QStringLiteral("ic_home_deluxe.png")), "png", -1) &&
         ok;

    // Lambdas wrap the functions that take a default colour, since a function pointer cannot carry
    // the default argument.
    const QPair<QString, std::function<QImage()>> icons[] = {
        {QStringLiteral("badge_new.png"), drawNewBadge},
        {QStringLiteral("badge_promo.png"), drawPromoBadge},
        {QStringLiteral("ic_animated.png"), drawAnimatedIcon},
        {QStringLiteral("ic_face_detection.png"), drawFaceDetectionIcon},
        {QStringLiteral("ic_info.png"), [] { return drawInfoButton(); }},
        {QStringLiteral("ic_fb_messenger_action_bar_back.png"),
         [] { return drawMessengerButton(); }},
        {QStringLiteral("lumatic.png"), [] { return drawTitleWordmark(); }}};
    for (const auto &[name, draw] : icons)
        ok = save(draw(), output.filePath(name), "png", -1) && ok;

    // Each shape gives a plain file and an in-use file ending in 1, such as ic_crop_hor.png and
    // ic_crop_hor1.png.
    const QPair<QString, QSizeF> aspects[] = {{QStringLiteral("ic_crop_square"), QSizeF(22, 22)},
                                              {QStringLiteral("ic_crop_hor"), QSizeF(28, 18)},
                                              {QStringLiteral("ic_crop_ver"), QSizeF(18, 28)}};
    for (const auto &[name, shape] : aspects) {
        ok = save(drawAspectIcon(shape, false), output.filePath(name + ".png"), "png", -1) && ok;
        ok = save(drawAspectIcon(shape, true), output.filePath(name + "1.png"), "png", -1) && ok;
    }
    ok = save(drawTurnIcon(false), output.filePath(QStringLiteral("ic_rotate_left.png")), "png",
              -1) &&
         ok;
    ok = save(drawTurnIcon(true), output.filePath(QStringLiteral("ic_rotate_right.png")), "png",
              -1) &&
         ok;
    // The brown of every _deluxe button, the same colour the premium home icon is drawn in.
    const QColor premiumSign(75, 50, 24);
    const QPair<QString, char> signs[] = {{QStringLiteral("ic_ok"), 'v'},
                                          {QStringLiteral("ic_next"), '>'},
                                          {QStringLiteral("ic_back"), '<'}};
    for (const auto &[name, sign] : signs) {
        ok = save(drawBarSign(Qt::white, sign), output.filePath(name + ".png"), "png", -1) && ok;
        ok = save(drawBarSign(premiumSign, sign), output.filePath(name + "_deluxe.png"), "png",
                  -1) &&
             ok;
    }

    // One file per target name, such as ic_share_email.png.
    for (const auto &[target, icon] : drawShareIcons())
        ok =
            save(icon, output.filePath(QStringLiteral("ic_share_%1.png").arg(target)), "png", -1) &&
            ok;

    // Each button is drawn white for the plain bar and in the premium brown for its _deluxe form.
    const QPair<QString, std::function<QImage(const QColor &)>> resultButtons[] = {
        {QStringLiteral("ic_share"), drawShareSign},
        {QStringLiteral("ic_settings"), drawSettingsSign},
        {QStringLiteral("ic_fb_messenger_action_bar"), drawMessengerButton}};
    for (const auto &[name, draw] : resultButtons) {
        ok = save(draw(Qt::white), output.filePath(name + ".png"), "png", -1) && ok;
        ok = save(draw(premiumSign), output.filePath(name + "_deluxe.png"), "png", -1) && ok;
    }
    ok = save(drawHintArrow(), output.filePath(QStringLiteral("hint_arrow.png")), "png", -1) && ok;
    // 'm' falls through to the tool switch's default bubble.
    const QPair<QString, QPair<QColor, char>> tools[] = {
        {QStringLiteral("btn_stickers.png"), {QColor(255, 149, 0), 's'}},
        {QStringLiteral("btn_text.png"), {QColor(0, 122, 255), 't'}},
        {QStringLiteral("btn_draw.png"), {QColor(52, 199, 89), 'd'}},
        {QStringLiteral("btn_meme.png"), {QColor(175, 82, 222), 'm'}}};
    for (const auto &[name, look] : tools)
        ok = save(drawToolButton(look.first, look.second), output.filePath(name), "png", -1) && ok;
    ok = save(drawInfoButton(premiumSign), output.filePath(QStringLiteral("ic_info_deluxe.png")),
              "png", -1) &&
         ok;
    ok = save(drawTitleWordmark(premiumSign), output.filePath(QStringLiteral("lumatic_deluxe.png")),
              "png", -1) &&
         ok;
    ok = save(drawSidebarPromoBadge(), output.filePath(QStringLiteral("badge_promo_sidebar.png")),
              "png", -1) &&
         ok;
    // The first banner gets a star and the second a crown, chosen by the last argument.
    ok = save(drawBanner(QColor(150, 84, 230), QColor(92, 40, 170), QColor(255, 230, 120),
                         QStringLiteral("Get our photo lab free"),
                         QStringLiteral("More effects, every day"), false),
              output.filePath(QStringLiteral("mirelle_lab_get_free_app.png")), "png", -1) &&
         ok;
    ok = save(drawBanner(QColor(255, 236, 170), QColor(196, 140, 48), QColor(75, 50, 24),
                         QStringLiteral("Deluxe effects"),
                         QStringLiteral("Try the exclusive collection"), true),
              output.filePath(QStringLiteral("exclusive_effects.png")), "png", -1) &&
         ok;

    // Each size is drawn separately, so the band, crown and text are laid out for that size rather
    // than scaled.
    const QPair<QString, QSize> headers[] = {
        {QStringLiteral("banner_deluxe_bgr"), QSize(320, 120)},
        {QStringLiteral("banner_deluxe_bgr-667h"), QSize(375, 140)},
        // The tablet's grid: the window's width less the group table and its divider (277).
        {QStringLiteral("banner_deluxe_bgr-portrait"), QSize(491, 129)},
        {QStringLiteral("banner_deluxe_bgr-landscape"), QSize(747, 129)}};
    for (const auto &[name, size] : headers)
        ok = save(drawDeluxeHeader(size), output.filePath(name + ".png"), "png", -1) && ok;

    // Each look is ground top and bottom, crown light and dark, ink and a glint seed; the seeds 71
    // to 73 keep the three tiles apart.
    const PremiumLook premiumLooks[] = {
        // Platinum: cool silver, a gold crown.
        {QColor(240, 243, 248), QColor(150, 158, 174), QColor(255, 226, 140), QColor(196, 140, 48),
         QColor(44, 52, 70), 71},
        // Gold: warm brushed gold, a cream crown, brown letters as the premium bar's buttons.
        {QColor(252, 232, 170), QColor(186, 136, 56), QColor(255, 250, 232), QColor(226, 200, 150),
         QColor(75, 50, 24), 72},
        // Night: gold on deep ink, inside the tile's pale gold frame.
        {QColor(40, 42, 62), QColor(12, 12, 20), QColor(255, 230, 150), QColor(206, 150, 56),
         QColor(234, 201, 134), 73}};
    int variant = 1;
    for (const PremiumLook &look : premiumLooks) {
        ok = save(drawPremiumPreview(look),
                  output.filePath(QStringLiteral("premium%1.jpg").arg(variant)), "jpeg",
                  kPhotoQuality) &&
             ok;
        ++variant;
    }

    // Drawn again with its fixed grain seed, so the pixels are the same as sample_2.jpg. It is
    // then cropped for each screen.
    const QImage face = drawFace();
    // Twice the 320 by 568 and 375 by 667 point screens.
    const QSize phone(640, 1136);
    const QSize tallPhone(750, 1334);
    ok = save(drawBeforeAfter(face, phone, pencilSketch),
              output.filePath(QStringLiteral("model1.jpg")), "jpeg", kPhotoQuality) &&
         ok;
    ok = save(drawBeforeAfter(face, tallPhone, pencilSketch),
              output.filePath(QStringLiteral("model1-667h.jpg")), "jpeg", kPhotoQuality) &&
         ok;
    ok = save(drawBeforeAfter(face, phone, posterPrint),
              output.filePath(QStringLiteral("model2.jpg")), "jpeg", kPhotoQuality) &&
         ok;
    ok = save(drawBeforeAfter(face, tallPhone, posterPrint),
              output.filePath(QStringLiteral("model2-667.jpg")), "jpeg", kPhotoQuality) &&
         ok;
    // Exits with 1 if any image failed to encode or write, after every other image has been tried.
    return ok ? 0 : 1;
}
