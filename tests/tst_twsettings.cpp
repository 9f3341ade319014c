/*
 * Tests TWSettings, which turns an image quality level into six numbers: preview, download and
 * upload sizes, then the three qualities. initTestCase registers the archive classes once so
 * KeyedUnarchiver can rebuild TWSettings by class name. The level table checks the numbers and
 * title of each known level and that other levels give zeros and a null title. The round trips
 * archive either a settings object or a hand-built ArchiveRecord, in XML or binary, and read it
 * back as TWSettings.
 */
#include "ArchiveRecord.h"

#include "Catalogue/ArchiveClasses.h"
#include "Catalogue/TWSettings.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"

#include <QtTest>

#include <array>
#include <memory>

using Kind = ArchiveRecord::Kind;

namespace {

// One root key is used both to archive and to unarchive; with different keys the object would not
// be found.
const QString rootKey = QStringLiteral("settings");

// Returns null when archiving or unarchiving fails, leaving the reason in error, or when the
// decoded object is not a TWSettings.
std::shared_ptr<TWSettings> roundTrip(const platform::CodablePtr &object,
                                      platform::PropertyList::Format format, QString *error) {
    const auto data =
        platform::KeyedArchiver::archivedData(QVariant::fromValue(object), rootKey, format, error);
    if (!data)
        return nullptr;
    const auto value = platform::KeyedUnarchiver::unarchivedObject(*data, rootKey, error);
    if (!value)
        return nullptr;
    return std::dynamic_pointer_cast<TWSettings>(value->value<platform::CodablePtr>());
}

// Preview, download and upload sizes, then the three qualities.
std::array<qint32, 6> numbers(const TWSettings &settings) {
    return {settings.imageSizePreview(),     settings.imageSizeDownload(),
            settings.imageSizeUpload(),      settings.imageQualityPreview(),
            settings.imageQualityDownload(), settings.imageQualityUpload()};
}

using Numbers = std::array<qint32, 6>;

} // namespace

// Registered so Numbers can serve as a QTest data column.
Q_DECLARE_METATYPE(Numbers)

class TestTWSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ArchiveClasses::registerAll(); }

    void levels_data();
    void levels();
    void midAnswersLikeLow();
    void archiveRoundTrip_data();
    void archiveRoundTrip();
    void missingKeysReadZero();
};

void TestTWSettings::levels_data() {
    QTest::addColumn<qint32>("level");
    QTest::addColumn<Numbers>("expected");
    QTest::addColumn<QString>("title");

    QTest::newRow("low") << 0 << Numbers{1000, 1600, 1600, 85, 80, 80} << "Low";
    // Low and Medium give the same numbers; only High raises the preview size, to 1200.
    QTest::newRow("mid") << 1 << Numbers{1000, 1600, 1600, 85, 80, 80} << "Medium";
    QTest::newRow("high") << 2 << Numbers{1200, 1600, 1600, 85, 80, 80} << "High";
    // Levels outside 0 to 2 keep their value as currentType but give all-zero numbers and a null
    // title.
    QTest::newRow("5") << 5 << Numbers{} << "";
    QTest::newRow("3") << 3 << Numbers{} << "";
    QTest::newRow("-1") << -1 << Numbers{} << "";
}

void TestTWSettings::levels() {
    QFETCH(qint32, level);
    QFETCH(Numbers, expected);
    QFETCH(QString, title);

    const TWSettings settings(level);
    QCOMPARE(settings.currentType(), level);
    QCOMPARE(numbers(settings), expected);
    QCOMPARE(settings.getType(), title);
    // Checks that the title is null, not merely empty, exactly for the unknown levels.
    QCOMPARE(settings.getType().isNull(), title.isEmpty());
}

void TestTWSettings::midAnswersLikeLow() {
    QCOMPARE(numbers(TWSettings(1)), numbers(TWSettings(0)));
    // The default constructor behaves like level 0.
    QCOMPARE(numbers(TWSettings()), numbers(TWSettings(0)));
}

void TestTWSettings::archiveRoundTrip_data() {
    QTest::addColumn<qint32>("level");
    QTest::addColumn<Numbers>("values");
    QTest::addColumn<bool>("binary");

    QTest::newRow("high, xml") << 2 << Numbers{1200, 1600, 1600, 85, 80, 80} << false;
    // Changed values must survive, so the archive has to keep each number rather than derive them
    // from the level.
    QTest::newRow("changed mid, binary") << 1 << Numbers{640, 2048, 1024, 70, 95, 60} << true;
    // An unknown level with negative and extreme values must come back unchanged through XML.
    QTest::newRow("unknown level, xml") << 7 << Numbers{1, -2, 3, 100, 0, -100} << false;
}

void TestTWSettings::archiveRoundTrip() {
    QFETCH(qint32, level);
    QFETCH(Numbers, values);
    QFETCH(bool, binary);

    auto settings = std::make_shared<TWSettings>(level);
    settings->setImageSizePreview(values[0]);
    settings->setImageSizeDownload(values[1]);
    settings->setImageSizeUpload(values[2]);
    settings->setImageQualityPreview(values[3]);
    settings->setImageQualityDownload(values[4]);
    settings->setImageQualityUpload(values[5]);

    QString error;
    const auto back = roundTrip(settings,
                                binary ? platform::PropertyList::Format::Binary
                                       : platform::PropertyList::Format::Xml,
                                &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->currentType(), level);
    QCOMPARE(numbers(*back), values);
}

void TestTWSettings::missingKeysReadZero() {
    // An archive without "type" reads level 0; the numbers present are kept.
    auto record = std::make_shared<ArchiveRecord>(QStringLiteral("TWSettings"));
    record->set(QStringLiteral("imageSizePreview"), Kind::Int32, 1200)
        .set(QStringLiteral("imageQualityDownload"), Kind::Int32, 75);
    QString error;
    const auto back = roundTrip(record, platform::PropertyList::Format::Xml, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->currentType(), 0);
    // Absent keys read as 0 rather than as the level's defaults, so only preview size and download
    // quality are non-zero.
    QCOMPARE(numbers(*back), (Numbers{1200, 0, 0, 0, 75, 0}));
    // The level 0 that comes from the missing type still gives the Low title.
    QCOMPARE(back->getType(), QStringLiteral("Low"));
}

QTEST_GUILESS_MAIN(TestTWSettings)
#include "tst_twsettings.moc"
