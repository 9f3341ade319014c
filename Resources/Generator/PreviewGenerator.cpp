// Renders the previews the bundle ships:
//   kelvo-preview-generator CATALOGUE.json BUNDLE_FOLDER
// The bundle folder must hold the sample photos already. Written there:
// - the template previews of the first three groups (the phone's home pages), as
//   "<title lower-cased, spaces as _>.jpg": the very previews kelvo-service answers for
//   them, so a preview looks the same whether it comes from the bundle or the host;
// - one group preview "<group name>.jpg" per group: its first four templates' previews side by
//   side, two by two, so the tile shows what the group holds and looks like none of its
//   templates alone; a drawn tile for a group without templates; and the same picture as
//   "<group name>.png", 48 points with rounded corners, for the tablet's group rows. The tile
//   writes the group's title under it, so the picture carries none.
// A catalogue or sample that cannot be used is refused; files already written stay whole.

#include "CatalogueTemplate.h"
#include "Effects/MontageLayout.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/Bundle.h"
#include "PreviewStore.h"
#include "ProcessingCatalogue.h"
#include "SamplePhotos.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

namespace {

// How many groups the phone shows as pages of template tiles.
constexpr int kHomeGroups = 3;
// The group tile's picture: a square of 145 points above the title, at twice its size.
const QSize kGroupPreviewSize(290, 290);
constexpr int kGroupPreviewQuality = 80;
// The group row's icon on the tablet, in points.
constexpr int kGroupIconSide = 48;
// How many templates a group preview shows.
constexpr int kGroupPreviewTemplates = 4;

struct CatalogueGroup {
    QString name;
    QStringList templateTitles;
};

bool fail(const QString &message) {
    std::fprintf(stderr, "kelvo-preview-generator: %s\n", qPrintable(message));
    return false;
}

int refuse(const QString &message) {
    fail(message);
    return 1;
}

QString previewNameOf(const QString &title) {
    CatalogueTemplate entry;
    entry.title = title;
    return entry.previewName();
}

std::optional<QList<CatalogueGroup>> readGroups(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QJsonArray groups =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("groups")).toArray();
    QList<CatalogueGroup> result;
    for (const QJsonValue &value : groups) {
        const QJsonObject object = value.toObject();
        CatalogueGroup group{object.value(QStringLiteral("name")).toString(), {}};
        // A group name becomes a file name in the bundle.
        if (group.name.isEmpty() || group.name.contains(QLatin1Char('/')) ||
            group.name.contains(QLatin1String(".."))) {
            *error = QStringLiteral("%1: a group name \"%2\" that is no file name")
                         .arg(path, group.name);
            return std::nullopt;
        }
        for (const QJsonValue &entry : object.value(QStringLiteral("templates")).toArray())
            group.templateTitles.append(entry.toObject().value(QStringLiteral("title")).toString());
        result.append(group);
    }
    if (result.isEmpty()) {
        *error = QStringLiteral("%1 holds no groups").arg(path);
        return std::nullopt;
    }
    return result;
}

bool writeImage(const QImage &image, const QString &path, const char *format, int quality) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        return fail(QStringLiteral("cannot encode %1: %2").arg(path, writer.errorString()));
    QString error;
    if (!platform::AtomicFileWriter::writeFile(path, data, &error))
        return fail(error);
    return true;
}

bool writeJpeg(const QImage &image, const QString &path, int quality) {
    return writeImage(image, path, "jpeg", quality);
}

// The picture cut to `size` around its middle.
QImage filled(const QImage &picture, const QSize &size) {
    const QImage scaled =
        picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPoint offset((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2);
    return scaled.copy(QRect(offset, size));
}

// The group's first templates as their previews show them, on a white ground in the cells of a
// montage of that many photos.
std::optional<QImage> drawGroupMontage(const CatalogueGroup &group,
                                       const ProcessingCatalogue &catalogue,
                                       const PreviewStore &previews) {
    const QStringList shown = group.templateTitles.mid(0, kGroupPreviewTemplates);
    QImage tile(kGroupPreviewSize, QImage::Format_RGB32);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    const QList<QRect> cells = kelvoservice::MontageLayout::cells(int(shown.size()), tile.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const std::optional<CatalogueTemplate> chosen =
            catalogue.templateForPreview(previewNameOf(shown.at(i)));
        if (!chosen) {
            fail(QStringLiteral("group \"%1\": no template \"%2\" to draw")
                     .arg(group.name, shown.at(i)));
            return std::nullopt;
        }
        QString error;
        const QRect cell = cells.at(i);
        const std::optional<QImage> look =
            previews.draw(*chosen, 2 * std::max(cell.width(), cell.height()), &error);
        if (!look) {
            fail(QStringLiteral("group \"%1\": %2").arg(group.name, error));
            return std::nullopt;
        }
        painter.drawImage(cell.topLeft(), filled(*look, cell.size()));
    }
    painter.end();
    return tile;
}

// The mark of a group without templates, in white on a rounded square.
void drawMark(QPainter &painter, const QString &groupName, const QRectF &box) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 60));
    painter.drawRoundedRect(box, box.width() * 0.22, box.width() * 0.22);
    const QRectF inner = box.adjusted(box.width() * 0.22, box.height() * 0.22, -box.width() * 0.22,
                                      -box.height() * 0.22);
    painter.setBrush(Qt::white);
    if (groupName == QLatin1String("editor")) {
        // Three sliders.
        painter.setPen(QPen(Qt::white, inner.height() * 0.07, Qt::SolidLine, Qt::RoundCap));
        const qreal knobs[] = {0.3, 0.7, 0.45};
        for (int row = 0; row < 3; ++row) {
            const qreal y = inner.top() + inner.height() * (0.15 + 0.35 * row);
            painter.drawLine(QPointF(inner.left(), y), QPointF(inner.right(), y));
            painter.drawEllipse(QPointF(inner.left() + inner.width() * knobs[row], y),
                                inner.width() * 0.09, inner.width() * 0.09);
        }
    } else if (groupName == QLatin1String("stickers")) {
        // A five-pointed star.
        QPainterPath star;
        const QPointF centre = inner.center();
        const qreal outer = inner.width() / 2;
        for (int point = 0; point < 10; ++point) {
            const qreal radius = point % 2 == 0 ? outer : outer * 0.45;
            const qreal angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
            const QPointF corner(centre.x() + radius * std::cos(angle),
                                 centre.y() + radius * std::sin(angle));
            if (point == 0)
                star.moveTo(corner);
            else
                star.lineTo(corner);
        }
        star.closeSubpath();
        painter.drawPath(star);
    } else {
        // Four application tiles.
        const qreal gap = inner.width() * 0.12;
        const qreal side = (inner.width() - gap) / 2;
        for (int cell = 0; cell < 4; ++cell) {
            const QRectF tile(inner.left() + (cell % 2) * (side + gap),
                              inner.top() + (cell / 2) * (side + gap), side, side);
            painter.drawRoundedRect(tile, side * 0.25, side * 0.25);
        }
    }
}

QImage drawSpecialTile(const QString &groupName) {
    // A light blue, a strong coral and a deep violet: apart in colour and in brightness.
    QColor top(80, 170, 235);
    QColor bottom(40, 110, 190);
    if (groupName == QLatin1String("stickers")) {
        top = QColor(240, 80, 110);
        bottom = QColor(230, 110, 30);
    } else if (groupName != QLatin1String("editor")) {
        top = QColor(100, 50, 170);
        bottom = QColor(36, 20, 80);
    }
    QImage tile(kGroupPreviewSize, QImage::Format_RGB32);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, tile.height());
    background.setColorAt(0, top);
    background.setColorAt(1, bottom);
    painter.fillRect(tile.rect(), background);
    const qreal side = tile.width() * 0.55;
    drawMark(painter, groupName,
             QRectF((tile.width() - side) / 2, tile.height() * 0.38 - side / 2, side, side));
    return tile;
}

bool writeGroupPreview(const CatalogueGroup &group, const ProcessingCatalogue &catalogue,
                       const PreviewStore &previews, const QDir &output) {
    QImage tile;
    if (group.templateTitles.isEmpty()) {
        tile = drawSpecialTile(group.name);
    } else {
        const std::optional<QImage> montage = drawGroupMontage(group, catalogue, previews);
        if (!montage)
            return false;
        tile = *montage;
    }
    // The tablet's group row shows the same picture small, with rounded corners.
    QImage icon(QSize(kGroupIconSide, kGroupIconSide), QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(icon.rect()), 8, 8);
        painter.setClipPath(corners);
        painter.drawImage(icon.rect(),
                          filled(tile, tile.size().boundedTo(QSize(tile.width(), tile.width()))));
    }
    return writeJpeg(tile, output.filePath(group.name + QStringLiteral(".jpg")),
                     kGroupPreviewQuality) &&
           writeImage(icon, output.filePath(group.name + QStringLiteral(".png")), "png", -1);
}

bool writeTemplatePreviews(const CatalogueGroup &group, const PreviewStore &previews,
                           const QDir &output) {
    bool ok = true;
    for (const QString &title : group.templateTitles) {
        const QString name = previewNameOf(title);
        QString error;
        const std::optional<QByteArray> data = previews.preview(name, &error);
        if (!data) {
            ok = fail(QStringLiteral("preview %1: %2").arg(name, error));
            continue;
        }
        if (!platform::AtomicFileWriter::writeFile(output.filePath(name), *data, &error))
            ok = fail(error);
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[]) {
    // Captions need a font database, which needs a platform; no screen is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: kelvo-preview-generator CATALOGUE.json BUNDLE_FOLDER\n");
        return 2;
    }
    const QString cataloguePath = arguments.at(1);
    const QDir output(arguments.at(2));

    QString error;
    const std::optional<QList<CatalogueGroup>> groups = readGroups(cataloguePath, &error);
    if (!groups)
        return refuse(error);
    const std::optional<ProcessingCatalogue> catalogue =
        ProcessingCatalogue::load(cataloguePath, &error);
    if (!catalogue)
        return refuse(error);
    const platform::Bundle bundle(output.path());
    const SamplePhotos samples(bundle);
    // The store keeps what it renders; here only the bundle keeps it.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return refuse(QStringLiteral("no temporary folder: %1").arg(scratch.errorString()));
    const PreviewStore previews(*catalogue, samples, scratch.path());

    bool ok = true;
    for (qsizetype index = 0; index < groups->size(); ++index) {
        const CatalogueGroup &group = groups->at(index);
        if (index < kHomeGroups)
            ok = writeTemplatePreviews(group, previews, output) && ok;
        ok = writeGroupPreview(group, *catalogue, previews, output) && ok;
    }
    return ok ? 0 : 1;
}
