/*
 * Checks the JPEG previews that the main bundle ships for catalogue groups and templates.
 * bundlePreviews reads catalogue.json into one entry per group, then one per template of the first
 * kTemplatePages groups. everyPreviewLooksItsOwn reads each entry, checks its format and size,
 * saves a contact sheet under ../artifacts beside the test binary, and fails if any two previews
 * are closer than ImageLikeness::kAlike. faceTemplatesShowTheFace draws each face-detection
 * template from those pages on every sample photo through a PreviewStore rooted in the TestHome,
 * and expects the shipped preview to match only the drawing on the face sample.
 */
#include "CatalogueTemplate.h"
#include "ImageLikeness.h"
#include "Platform/Core/Bundle.h"
#include "PreviewStore.h"
#include "ProcessingCatalogue.h"
#include "SamplePhotos.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QtTest>

#include <memory>
#include <optional>

using platform::Bundle;

namespace {

// The phone shows the templates of the catalogue's first three groups as pages of tiles; the
// bundle carries their previews.
constexpr int kTemplatePages = 3;
// Group previews must be exactly this size, while template previews are held only to a longest
// side of PreviewStore::kSide.
const QSize kGroupPreviewSize(290, 290);

// The group flag picks the size rule in everyPreviewLooksItsOwn and the caption colour and marker
// on the contact sheet.
struct BundlePreview {
    QString title;
    QString file;
    bool group = false;
};

// Returns an empty array when catalogue.json cannot be opened or holds no groups array. That
// leaves bundlePreviews empty, and the size check in everyPreviewLooksItsOwn then fails.
QJsonArray catalogueGroups() {
    QFile file(Bundle::main().pathForResource(QStringLiteral("catalogue"), QStringLiteral("json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QStringLiteral("groups"))
        .toArray();
}

// A throwaway CatalogueTemplate with only its title set, so the file name comes from
// CatalogueTemplate::previewName itself rather than from a rule repeated here.
QString previewNameOf(const QString &title) {
    CatalogueTemplate entry;
    entry.title = title;
    return entry.previewName();
}

// Every group's preview, then the template previews of the phone's pages, in catalogue order.
QList<BundlePreview> bundlePreviews() {
    const QJsonArray groups = catalogueGroups();
    QList<BundlePreview> previews;
    for (const QJsonValue &group : groups) {
        previews.append({group[QStringLiteral("title")].toString(),
                         group[QStringLiteral("name")].toString() + QStringLiteral(".jpg"), true});
    }
    // The min keeps a catalogue with fewer than three groups from indexing past its end;
    // faceTemplatesShowTheFace_data walks the same pages.
    for (qsizetype index = 0; index < std::min<qsizetype>(kTemplatePages, groups.size()); ++index) {
        for (const QJsonValue &entry : groups.at(index)[QStringLiteral("templates")].toArray()) {
            const QString title = entry[QStringLiteral("title")].toString();
            previews.append({title, previewNameOf(title), false});
        }
    }
    return previews;
}

// Sets problem only when the image fails to load or is not JPEG and leaves it untouched otherwise,
// so callers pass an empty string and test isEmpty afterwards.
QImage readJpeg(const QString &file, QString *problem) {
    QImageReader reader(Bundle::main().pathForResource(file, QString()));
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        *problem = QStringLiteral("%1: %2").arg(file, reader.errorString());
    else if (format != "jpeg")
        *problem = QStringLiteral("%1 is %2, not JPEG").arg(file, QString::fromLatin1(format));
    return image;
}

// The previews in rows with their titles under them, on white.
QImage contactSheet(const QList<BundlePreview> &previews, const QList<QImage> &images) {
    constexpr int kColumns = 8;
    constexpr int kPicture = 150;
    constexpr int kCaption = 34;
    constexpr int kGap = 10;
    // Rounds up to whole rows: 19 previews give (19 + 7) / 8 = 3 rows, making a sheet 10 + 8 * 160
    // = 1290 wide and 10 + 3 * 194 = 592 tall.
    const int rows = int((previews.size() + kColumns - 1) / kColumns);
    QImage sheet(kGap + kColumns * (kPicture + kGap), kGap + rows * (kPicture + kCaption + kGap),
                 QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    for (qsizetype i = 0; i < previews.size(); ++i) {
        // Cell i sits in column i % 8 and row i / 8; for example, i = 9 starts at (170, 204).
        const QPoint corner(kGap + int(i % kColumns) * (kPicture + kGap),
                            kGap + int(i / kColumns) * (kPicture + kCaption + kGap));
        // Fits each preview within 150 by 150 while keeping its aspect ratio, then centres it in
        // its cell, so square group previews and other template shapes line up.
        const QImage shown =
            images.at(i).scaled(kPicture, kPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(
            corner + QPoint((kPicture - shown.width()) / 2, (kPicture - shown.height()) / 2),
            shown);
        const QString caption = previews.at(i).group
                                    ? QStringLiteral("%1 (group)").arg(previews.at(i).title)
                                    : previews.at(i).title;
        // Group captions are drawn in blue and marked (group), so they stand apart from template
        // captions on the sheet.
        painter.setPen(previews.at(i).group ? QColor(20, 70, 160) : QColor(20, 20, 20));
        painter.drawText(QRect(corner + QPoint(0, kPicture + 2), QSize(kPicture, kCaption)),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption);
    }
    return sheet;
}

} // namespace

// The previews the bundle ships, as a user meets them on the home screen: each group and each
// template shows a picture of its own, and a template that needs a face shows one.
class BundlePreviewsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }
    void everyPreviewLooksItsOwn();
    void faceTemplatesShowTheFace_data();
    void faceTemplatesShowTheFace();

private:
    std::unique_ptr<TestHome> m_home;
};

void BundlePreviewsTest::everyPreviewLooksItsOwn() {
    const QList<BundlePreview> previews = bundlePreviews();
    // An unreadable catalogue gives an empty list, which would otherwise let every check below
    // pass with nothing checked.
    QVERIFY2(previews.size() > kTemplatePages, "the bundle holds no catalogue.json");
    QList<QImage> images;
    for (const BundlePreview &preview : previews) {
        QString problem;
        const QImage image = readJpeg(preview.file, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The sizes the tiles are laid out for: the group tile's square, the preview host's 284.
        if (preview.group)
            QCOMPARE(image.size(), kGroupPreviewSize);
        else
            QCOMPARE(std::max(image.width(), image.height()), PreviewStore::kSide);
        images.append(image);
    }

    // The sheet is kept for a person to look at, whatever the checks below find.
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral("../artifacts"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("bundle-previews.png"));
    QVERIFY(contactSheet(previews, images).save(path));
    // Reading the file back proves the saved PNG loads, not just that save returned true.
    QVERIFY(!QImage(path).isNull());

    QStringList alike;
    // Compares each unordered pair once, so n previews take n(n-1)/2 distance calls. All too-alike
    // pairs are collected before failing, so one run reports every one of them.
    for (qsizetype a = 0; a < images.size(); ++a) {
        for (qsizetype b = a + 1; b < images.size(); ++b) {
            const double distance = ImageLikeness::distance(images.at(a), images.at(b));
            if (distance < ImageLikeness::kAlike)
                alike.append(QStringLiteral("%1 ~ %2 (%3)")
                                 .arg(previews.at(a).file, previews.at(b).file)
                                 .arg(distance, 0, 'f', 1));
        }
    }
    QVERIFY2(alike.isEmpty(), qPrintable(alike.join(QStringLiteral(", "))));
}

// Adds one row per face-detection template on the same pages bundlePreviews covers, named by its
// title; with no such template, the test function has no rows.
void BundlePreviewsTest::faceTemplatesShowTheFace_data() {
    QTest::addColumn<QString>("title");
    const QJsonArray groups = catalogueGroups();
    for (qsizetype index = 0; index < std::min<qsizetype>(kTemplatePages, groups.size()); ++index) {
        for (const QJsonValue &entry : groups.at(index)[QStringLiteral("templates")].toArray()) {
            if (entry[QStringLiteral("isFaceDetection")].toBool()) {
                const QString title = entry[QStringLiteral("title")].toString();
                QTest::newRow(qPrintable(title)) << title;
            }
        }
    }
}

void BundlePreviewsTest::faceTemplatesShowTheFace() {
    QFETCH(QString, title);

    QString error;
    const std::optional<ProcessingCatalogue> catalogue = ProcessingCatalogue::load(
        Bundle::main().pathForResource(QStringLiteral("catalogue"), QStringLiteral("json")),
        &error);
    QVERIFY2(catalogue, qPrintable(error));
    // Looks the template up by the preview name built from the row's title, so the template chosen
    // and the file read below name the same preview.
    const std::optional<CatalogueTemplate> chosen =
        catalogue->templateForPreview(previewNameOf(title));
    QVERIFY(chosen);
    const QImage shipped = readJpeg(chosen->previewName(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The template's look drawn on each sample in turn: the shipped preview is the one on the
    // face, and looks like none of the others.
    const SamplePhotos samples(Bundle::main());
    const PreviewStore store(*catalogue, samples, m_home->path());
    for (int number = 1; number <= SamplePhotos::kCount; ++number) {
        // Each pass copies the chosen template, turns off face detection and pins the preview to
        // this sample, so the same look is drawn on each sample in turn.
        CatalogueTemplate onSample = *chosen;
        onSample.faceDetection = false;
        onSample.previewSample = number;
        const std::optional<QImage> drawn = store.draw(onSample, PreviewStore::kSide, &error);
        QVERIFY2(drawn, qPrintable(error));
        const double distance = ImageLikeness::distance(shipped, *drawn);
        const QString detail = QStringLiteral("sample %1: %2").arg(number).arg(distance);
        // The face sample must land under a third of kAlike and every other sample above kAlike,
        // which leaves a clear gap between a match and a non-match.
        if (number == SamplePhotos::kFace)
            QVERIFY2(distance < ImageLikeness::kAlike / 3, qPrintable(detail));
        else
            QVERIFY2(distance > ImageLikeness::kAlike, qPrintable(detail));
    }
}

QTEST_MAIN(BundlePreviewsTest)
#include "tst_bundlepreviews.moc"
