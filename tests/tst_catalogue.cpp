/*
 * Exercises the catalogue's Template and Group classes through the keyed archiver. It covers which
 * fields they write, how they read back, which damaged records the reader refuses, how group names
 * map to title keys, and whether the shipped bundle catalogue matches its JSON source and its own
 * rules. The helpers archive an object under one shared root key and decode it with a downcast.
 * ArchiveRecord builds raw records with chosen field kinds, so the reader can be fed values that
 * Template or Group would never write themselves. Classes are registered once for the run. Each
 * case gets a fresh TestHome and freshly loaded template lists in init, and cleanup drops them.
 */
#include "ArchiveRecord.h"
#include "TestHome.h"

#include "Catalogue/ArchiveClasses.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"
#include "Platform/UI/Application.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QtTest>

#include <limits>
#include <memory>
#include <optional>

using Kind = ArchiveRecord::Kind;

// Lets QTest::addColumn and QFETCH carry the property-list format enum as a column type, which
// numbersOfEitherKindDecode needs.
Q_DECLARE_METATYPE(platform::PropertyList::Format)

namespace {

// Archiving and decoding must use the same key; decode looks up the root object under exactly this
// name.
const QString rootKey = QStringLiteral("root");

// Encodes one object as XML under rootKey and returns an empty array on failure, after a warning
// that carries the archiver's message. Callers therefore check isEmpty, or let a later decode
// fail.
QByteArray archive(const platform::CodablePtr &object) {
    QString error;
    const auto data = platform::KeyedArchiver::archivedData(
        QVariant::fromValue(object), rootKey, platform::PropertyList::Format::Xml, &error);
    if (!data)
        qWarning("archive failed: %s", qPrintable(error));
    return data.value_or(QByteArray());
}

// Returns null in two cases: when the unarchiver fails, which may fill error, or when the decoded
// object is not a T, in which case the cast gives null and nothing here writes error.
template <typename T> std::shared_ptr<T> decode(const QByteArray &data, QString *error = nullptr) {
    const auto value = platform::KeyedUnarchiver::unarchivedObject(data, rootKey, error);
    if (!value)
        return nullptr;
    return std::dynamic_pointer_cast<T>(value->value<platform::CodablePtr>());
}

// Builds the nested aspects shape: one inner list of ratios per slot, each wrapped in a QVariant
// so the outer list holds lists. For example, {{0.75, 1.0, 1.5}, {1.25}} gives two entries, the
// first holding three doubles.
QVariantList aspectList(std::initializer_list<std::initializer_list<double>> entries) {
    QVariantList out;
    for (const auto &slot : entries) {
        QVariantList ratios;
        for (double ratio : slot)
            ratios.append(ratio);
        out.append(QVariant(ratios));
    }
    return out;
}

// Every template made here sits in the "featured" group, so tests that compare group() or equality
// start from the same group.
std::shared_ptr<Template> makeTemplate(const QString &title, qint64 id) {
    auto item = std::make_shared<Template>();
    item->setTitle(title);
    item->setGroup(QStringLiteral("featured"));
    item->setTemplateId(id);
    return item;
}

// Accepts any signed or unsigned integer width, because the check only needs "a number, not a
// boolean" and must not depend on which integer type the reader produced. Bool and Double fall
// outside it.
bool isIntegerValue(const QVariant &value) {
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::ULongLong ||
           value.typeId() == QMetaType::Int || value.typeId() == QMetaType::UInt;
}

// QFINDTESTDATA resolves the path relative to the test sources. If the open fails, an empty object
// comes back, whose missing "groups" array then fails the emptiness check in the caller.
QJsonObject readCatalogueSource() {
    QFile file(QFINDTESTDATA("../Resources/Catalogue/catalogue.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// error must not be null, since each failure path writes through it. The first object of the
// bundle archive is taken as a list, and a single non-Group element fails the whole read rather
// than being skipped.
std::optional<QList<std::shared_ptr<Group>>> readBundleCatalogue(QString *error) {
    const QByteArray data = platform::Bundle::main().dataForResource(
        QStringLiteral("pro-serialized"), QStringLiteral("xml"));
    if (data.isEmpty()) {
        *error = QStringLiteral("no pro-serialized.xml in the bundle");
        return std::nullopt;
    }
    const auto first = platform::KeyedUnarchiver::unarchivedFirstObject(data, error);
    if (!first)
        return std::nullopt;
    QList<std::shared_ptr<Group>> groups;
    for (const QVariant &item : first->toList()) {
        auto group = std::dynamic_pointer_cast<Group>(item.value<platform::CodablePtr>());
        if (!group) {
            *error = QStringLiteral("the list holds something that is not a group");
            return std::nullopt;
        }
        groups.append(group);
    }
    return groups;
}

} // namespace

// QtTest runs each private slot as a case. A slot named with _data fills the rows its partner
// reads through QFETCH, and init and cleanup wrap every row.
class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void templateWritesOnlySetFlags_data();
    void templateWritesOnlySetFlags();
    void templateKeepsAspectsAndLargeId();
    void templateEqualityByTitle_data();
    void templateEqualityByTitle();
    void setModeRecordsTemplate_data();
    void setModeRecordsTemplate();

    void groupWritesEveryField();
    void groupRoundTrip();
    void groupIdReadsBackWithSign_data();
    void groupIdReadsBackWithSign();
    void groupIdOutsideInt32IsRefused_data();
    void groupIdOutsideInt32IsRefused();
    void isLocalReadsNonZeroAsYes_data();
    void isLocalReadsNonZeroAsYes();
    void damagedRecordIsRefused_data();
    void damagedRecordIsRefused();
    void numbersOfEitherKindDecode_data();
    void numbersOfEitherKindDecode();
    void titleWithoutXmlFormIsNotWritten();

    void titleKeyForName_data();
    void titleKeyForName();
    void magazineTitles_data();
    void magazineTitles();

    void bundleCatalogueMatchesSource();
    void bundleCatalogueKeepsItsRules();

private:
    // Owned per case: created in init and reset in cleanup, so no state carries over from one row
    // to the next.
    std::unique_ptr<TestHome> m_home;
};

// Runs once before the first init, so the registrations it makes are in place for every archive
// and decode below.
void TestCatalogue::initTestCase() {
    ArchiveClasses::registerAll();
}

void TestCatalogue::init() {
    // Each case records into empty template lists of its own home.
    m_home = std::make_unique<TestHome>();
    // Called after the new home exists, so the lists it loads belong to this case's home rather
    // than to one already reset.
    TWAnalitic::loadTemplateLists();
}

void TestCatalogue::cleanup() {
    // Destroys the home after every row, in time for the next init to build a clean one.
    m_home.reset();
}

// Each row gives the values passed to the six optional setters and to setTemplateNew, plus the
// keys expected on disk. templateNew is never listed because it is written in every case, which is
// why the "animated" row can set isNew to true without naming it.
void TestCatalogue::templateWritesOnlySetFlags_data() {
    QTest::addColumn<bool>("face");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<qint32>("strong");
    QTest::addColumn<qint32>("upTo");
    QTest::addColumn<qint32>("type");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("all zero") << false << false << false << 0 << 0 << 0 << false << QStringList{};
    QTest::newRow("face") << true << false << false << 0 << 0 << 0 << false
                          << QStringList{"isFaceDetection"};
    QTest::newRow("text") << false << true << false << 0 << 0 << 0 << false
                          << QStringList{"isText"};
    QTest::newRow("animated") << false << false << true << 0 << 0 << 0 << true
                              << QStringList{"animated"};
    QTest::newRow("fixed count") << false << false << false << 3 << 0 << 0 << false
                                 << QStringList{"mphotosstrong"};
    // A count of -1 is still written, so the rule for mphotosstrong is non-zero, not positive.
    QTest::newRow("negative count")
        << false << false << false << -1 << 0 << 0 << false << QStringList{"mphotosstrong"};
    QTest::newRow("up to 15") << false << false << false << 0 << 15 << 0 << false
                              << QStringList{"mphotos"};
    QTest::newRow("type") << false << false << false << 0 << 0 << 2 << false
                          << QStringList{"templateType"};
    QTest::newRow("everything") << true << true << true << 2 << 4 << 1 << true
                                << QStringList{"isFaceDetection", "isText",  "animated",
                                               "mphotosstrong",   "mphotos", "templateType"};
}

// Checks the stored record two ways. Each of the six optional keys is present exactly when its row
// lists it, and five other keys are present even at default values. The same bytes must then
// decode back to every value that was set.
void TestCatalogue::templateWritesOnlySetFlags() {
    QFETCH(bool, face);
    QFETCH(bool, text);
    QFETCH(bool, animated);
    QFETCH(qint32, strong);
    QFETCH(qint32, upTo);
    QFETCH(qint32, type);
    QFETCH(bool, isNew);
    QFETCH(QStringList, written);

    auto item = makeTemplate(QStringLiteral("Pencil Sketch"), 101);
    item->setIsFaceDetection(face);
    item->setIsText(text);
    item->setSupportsAnimation(animated);
    item->setMphotosstrong(strong);
    item->setMphotos(upTo);
    item->setTemplateType(type);
    item->setTemplateNew(isNew);
    const QByteArray data = archive(item);
    QVERIFY(!data.isEmpty());

    const QVariantMap fields = ArchiveRecord::storedFields(data, QStringLiteral("Template"));
    QVERIFY(!fields.isEmpty());
    // Each C string converts to a QString; the check compares presence against the row's list key
    // by key, so a missing key and an unexpected one both fail with the key's name.
    for (const QString key :
         {"isFaceDetection", "isText", "animated", "mphotosstrong", "mphotos", "templateType"})
        QVERIFY2(fields.contains(key) == written.contains(key), qPrintable(key));
    for (const QString key : {"title", "group", "aspects", "templateId", "templateNew"})
        QVERIFY2(fields.contains(key), qPrintable(key));
    // templateNew must be stored as a true boolean, not as a number, unlike Group's isLocal.
    QCOMPARE(fields.value(QStringLiteral("templateNew")).typeId(), QMetaType::Bool);
    QCOMPARE(fields.value(QStringLiteral("templateNew")).toBool(), isNew);

    QString error;
    const auto back = decode<Template>(data, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->title(), QStringLiteral("Pencil Sketch"));
    QCOMPARE(back->group(), QStringLiteral("featured"));
    QCOMPARE(back->isFaceDetection(), face);
    QCOMPARE(back->isText(), text);
    QCOMPARE(back->supportsAnimation(), animated);
    QCOMPARE(back->mphotosstrong(), strong);
    QCOMPARE(back->mphotos(), upTo);
    QCOMPARE(back->templateType(), type);
    QCOMPARE(back->isNew(), isNew);
    QCOMPARE(back->templateId(), qint64(101));
    // mode is not set before archiving, and the decoded template reports 0.
    QCOMPARE(back->mode(), 0);
}

// The id 5,000,000,001 is above 2^32 (4,294,967,296), so a reader that kept only 32 bits would
// return a different id and fail the comparison.
void TestCatalogue::templateKeepsAspectsAndLargeId() {
    auto item = makeTemplate(QStringLiteral("Double Exposure"), 5'000'000'001);
    item->setAspects(aspectList({{0.75, 1.0, 1.5}, {1.25}}));
    QString error;
    const auto back = decode<Template>(archive(item), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->templateId(), qint64(5'000'000'001));
    QCOMPARE(back->aspects(), item->aspects());
    // The third ratio of the first slot, 1.5, must come back as a Double rather than some other
    // numeric type.
    QCOMPARE(back->aspects().at(0).toList().at(2).typeId(), QMetaType::Double);
}

// The rows check that equality follows the title alone: the id is ignored, and letter case counts.
void TestCatalogue::templateEqualityByTitle_data() {
    QTest::addColumn<QString>("firstTitle");
    QTest::addColumn<qint64>("firstId");
    QTest::addColumn<QString>("secondTitle");
    QTest::addColumn<qint64>("secondId");
    QTest::addColumn<bool>("equal");

    QTest::newRow("same title, other id")
        << "Golden Frame" << qint64(102) << "Golden Frame" << qint64(7) << true;
    QTest::newRow("other title, same id")
        << "Golden Frame" << qint64(102) << "Silver Frame" << qint64(102) << false;
    QTest::newRow("case differs") << "Golden Frame" << qint64(102) << "golden frame" << qint64(102)
                                  << false;
}

void TestCatalogue::templateEqualityByTitle() {
    QFETCH(QString, firstTitle);
    QFETCH(qint64, firstId);
    QFETCH(QString, secondTitle);
    QFETCH(qint64, secondId);
    QFETCH(bool, equal);

    auto first = makeTemplate(firstTitle, firstId);
    auto second = makeTemplate(secondTitle, secondId);
    // The second template also differs in group and in the text flag; with the same title it must
    // still compare equal, so neither field takes part in ==.
    second->setGroup(QStringLiteral("new"));
    second->setIsText(true);
    QCOMPARE(*first == *second, equal);
}

// modes are applied in order to one template with id 303. The rows show the recording rules: 1
// adds it to the watched list, and 2 moves it to processed, taking it out of watched. A later 1
// does not bring it back from processed, and repeating 1 leaves a single entry. Modes 0 and 3, and
// any mode with no delegate set, record nothing.
void TestCatalogue::setModeRecordsTemplate_data() {
    QTest::addColumn<bool>("launched");
    QTest::addColumn<QList<qint32>>("modes");
    QTest::addColumn<QList<qint64>>("watched");
    QTest::addColumn<QList<qint64>>("processed");

    const qint64 id = 303;
    QTest::newRow("1 watches") << true << QList<qint32>{1} << QList<qint64>{id} << QList<qint64>{};
    QTest::newRow("2 processes") << true << QList<qint32>{2} << QList<qint64>{}
                                 << QList<qint64>{id};
    QTest::newRow("3 only stores")
        << true << QList<qint32>{3} << QList<qint64>{} << QList<qint64>{};
    QTest::newRow("0 only stores")
        << true << QList<qint32>{0} << QList<qint64>{} << QList<qint64>{};
    QTest::newRow("1 then 2 moves")
        << true << QList<qint32>{1, 2} << QList<qint64>{} << QList<qint64>{id};
    QTest::newRow("2 then 1 stays processed")
        << true << QList<qint32>{2, 1} << QList<qint64>{} << QList<qint64>{id};
    QTest::newRow("1 twice is one entry")
        << true << QList<qint32>{1, 3, 1} << QList<qint64>{id} << QList<qint64>{};
    // Without an application delegate there is no event log to tell.
    QTest::newRow("before the launch only stores")
        << false << QList<qint32>{1, 2} << QList<qint64>{} << QList<qint64>{};
}

void TestCatalogue::setModeRecordsTemplate() {
    QFETCH(bool, launched);
    QFETCH(QList<qint32>, modes);
    QFETCH(QList<qint64>, watched);
    QFETCH(QList<qint64>, processed);

    // The catalogue reaches the event log's lists through the delegate the start-up sets.
    kelvoAppDelegate delegate(platform::Bundle::main());
    // A null delegate models the state before launch, the row where no list may change.
    platform::Application::shared().setDelegate(launched ? &delegate : nullptr);
    const auto forget = qScopeGuard([] { platform::Application::shared().setDelegate(nullptr); });
    auto item = makeTemplate(QStringLiteral("Haunted Neon"), 303);
    for (qint32 mode : modes)
        item->setMode(mode);
    // mode() reports the last value set, whatever the lists recorded.
    QCOMPARE(item->mode(), modes.last());
    // Compared as whole lists, so an entry repeated by a second mode 1 would fail here.
    QCOMPARE(TWAnalitic::watchedTemplates(), watched);
    QCOMPARE(TWAnalitic::processedTemplates(), processed);
}

// A default-constructed Group must still write all six keys; unlike Template's optional flags,
// none are left out at their default values.
void TestCatalogue::groupWritesEveryField() {
    const QByteArray data = archive(std::make_shared<Group>());
    const QVariantMap fields = ArchiveRecord::storedFields(data, QStringLiteral("Group"));
    QVERIFY(!fields.isEmpty());
    for (const QString key :
         {"title", "name", "templates", "newTemplatesNumber", "groupId", "isLocal"})
        QVERIFY2(fields.contains(key), qPrintable(key));
}

// Round-trips a filled group and checks that its two templates keep their order and fields inside
// it.
void TestCatalogue::groupRoundTrip() {
    auto group = std::make_shared<Group>();
    group->setTitle(QStringLiteral("New"));
    group->setName(QStringLiteral("new"));
    group->setNewTemplatesNumber(2);
    group->setGroupId(4);
    group->setLocal(true);
    group->setTemplates({makeTemplate(QStringLiteral("Warm Film"), 203),
                         makeTemplate(QStringLiteral("Pencil Sketch"), 101)});

    const QByteArray data = archive(group);
    const QVariantMap fields = ArchiveRecord::storedFields(data, QStringLiteral("Group"));
    // The local flag goes out as a number, not a boolean.
    QVERIFY(isIntegerValue(fields.value(QStringLiteral("isLocal"))));
    // Stored as the integer 1 for true; isIntegerValue keeps the check independent of the integer
    // width the record reader reports.
    QCOMPARE(fields.value(QStringLiteral("isLocal")).toLongLong(), 1);

    QString error;
    const auto back = decode<Group>(data, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->title(), QStringLiteral("New"));
    QCOMPARE(back->name(), QStringLiteral("new"));
    QCOMPARE(back->newTemplatesNumber(), 2);
    QCOMPARE(back->groupId(), qint64(4));
    QCOMPARE(back->local(), true);
    QCOMPARE(back->templates().size(), 2);
    QCOMPARE(back->templates().at(0)->title(), QStringLiteral("Warm Film"));
    QCOMPARE(back->templates().at(1)->templateId(), qint64(101));
}

// Negative ids such as -5, -1 and -2 must survive with their sign, along with both ends of the
// 32-bit range, -2,147,483,648 and 2,147,483,647.
void TestCatalogue::groupIdReadsBackWithSign_data() {
    QTest::addColumn<qint64>("groupId");
    QTest::newRow("promotion -5") << qint64(-5);
    QTest::newRow("editor -1") << qint64(-1);
    QTest::newRow("stickers -2") << qint64(-2);
    QTest::newRow("ordinary") << qint64(12);
    QTest::newRow("lowest 32-bit") << qint64(std::numeric_limits<qint32>::min());
    QTest::newRow("highest 32-bit") << qint64(std::numeric_limits<qint32>::max());
}

void TestCatalogue::groupIdReadsBackWithSign() {
    QFETCH(qint64, groupId);
    auto group = std::make_shared<Group>();
    group->setGroupId(groupId);
    QString error;
    const auto back = decode<Group>(archive(group), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->groupId(), groupId);
}

// Each row lies just past, or well past, the 32-bit range: 2,147,483,648 is one above the largest
// value and -2,147,483,649 one below the smallest.
void TestCatalogue::groupIdOutsideInt32IsRefused_data() {
    QTest::addColumn<qint64>("groupId");
    QTest::newRow("2^31") << qint64(1) * 2147483648;
    QTest::newRow("below 32-bit") << qint64(-2147483649);
    QTest::newRow("large") << qint64(5'000'000'005);
}

void TestCatalogue::groupIdOutsideInt32IsRefused() {
    // Cutting the id to 32 bits would name another group; the archive is refused instead.
    QFETCH(qint64, groupId);
    auto group = std::make_shared<Group>();
    group->setGroupId(groupId);
    QString error;
    // Archiving succeeds; it is the reader that must fail, and it must explain why through error.
    QVERIFY(!decode<Group>(archive(group), &error));
    QVERIFY(!error.isEmpty());
}

// Any non-zero stored value, including 7 and -1, reads as local. Both 0 and a missing key read as
// not local.
void TestCatalogue::isLocalReadsNonZeroAsYes_data() {
    QTest::addColumn<std::optional<qint32>>("stored");
    QTest::addColumn<bool>("local");
    QTest::newRow("1") << std::optional<qint32>(1) << true;
    QTest::newRow("7") << std::optional<qint32>(7) << true;
    QTest::newRow("-1") << std::optional<qint32>(-1) << true;
    QTest::newRow("0") << std::optional<qint32>(0) << false;
    QTest::newRow("absent") << std::optional<qint32>() << false;
}

void TestCatalogue::isLocalReadsNonZeroAsYes() {
    QFETCH(std::optional<qint32>, stored);
    QFETCH(bool, local);
    // A raw record under the class name "Group" lets the test write isLocal with a chosen kind, or
    // leave it out, which a real Group would never do; the reader still builds a Group from it.
    auto record = std::make_shared<ArchiveRecord>(QStringLiteral("Group"));
    record->set(QStringLiteral("name"), Kind::Object, QStringLiteral("new"));
    if (stored)
        record->set(QStringLiteral("isLocal"), Kind::Int32, *stored);
    QString error;
    const auto back = decode<Group>(archive(record), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->local(), local);
    // The name must survive too, so a missing or odd isLocal does not disturb the other fields.
    QCOMPARE(back->name(), QStringLiteral("new"));
}

// Each row is a raw record with exactly one field of the wrong kind or shape, archived ahead of
// time; the partner test expects the reader to refuse every one.
void TestCatalogue::damagedRecordIsRefused_data() {
    QTest::addColumn<QByteArray>("data");

    auto titleNumber = std::make_shared<ArchiveRecord>(QStringLiteral("Template"));
    titleNumber->set(QStringLiteral("title"), Kind::Int32, 5);
    QTest::newRow("template title is a number") << archive(titleNumber);

    auto aspectsText = std::make_shared<ArchiveRecord>(QStringLiteral("Template"));
    aspectsText->set(QStringLiteral("aspects"), Kind::Object, QStringLiteral("wide"));
    QTest::newRow("aspects is a text") << archive(aspectsText);

    auto flatAspects = std::make_shared<ArchiveRecord>(QStringLiteral("Template"));
    // A flat list of numbers where a list of lists is required: each aspects entry must itself be
    // a list.
    flatAspects->set(QStringLiteral("aspects"), Kind::Object, QVariantList{0.75, 1.0});
    QTest::newRow("aspects entry is not a list") << archive(flatAspects);

    auto textRatio = std::make_shared<ArchiveRecord>(QStringLiteral("Template"));
    textRatio->set(QStringLiteral("aspects"), Kind::Object,
                   QVariantList{QVariant(QVariantList{QStringLiteral("0.75")})});
    QTest::newRow("aspect ratio is a text") << archive(textRatio);

    // The crop screen frames a photo by each ratio.
    const double infinity = std::numeric_limits<double>::infinity();
    // Each bad ratio sits second, after the valid 0.75, so the refusal can only come from that one
    // value. Zero is refused whether stored as a double or as a whole number, and so are negative,
    // infinite and NaN values.
    for (const auto &[name, ratio] :
         {std::pair{"aspect ratio is 0", QVariant(0.0)},
          std::pair{"aspect ratio is -1", QVariant(-1.0)},
          std::pair{"aspect ratio is whole 0", QVariant(qint64(0))},
          std::pair{"aspect ratio is infinite", QVariant(infinity)},
          std::pair{"aspect ratio is -infinite", QVariant(-infinity)},
          std::pair{"aspect ratio is NaN", QVariant(std::numeric_limits<double>::quiet_NaN())}}) {
        auto badRatio = std::make_shared<ArchiveRecord>(QStringLiteral("Template"));
        badRatio->set(QStringLiteral("aspects"), Kind::Object,
                      QVariantList{QVariant(QVariantList{0.75, ratio})});
        QTest::newRow(name) << archive(badRatio);
    }

    auto nameNumber = std::make_shared<ArchiveRecord>(QStringLiteral("Group"));
    // A name stored as a 64-bit integer instead of a string.
    nameNumber->set(QStringLiteral("name"), Kind::Int64, 3);
    QTest::newRow("group name is a number") << archive(nameNumber);

    auto nestedGroup = std::make_shared<ArchiveRecord>(QStringLiteral("Group"));
    // A Group nested where templates are expected; the templates list must hold only Template
    // records.
    nestedGroup->set(QStringLiteral("templates"), Kind::Object,
                     QVariantList{QVariant::fromValue<platform::CodablePtr>(
                         std::make_shared<ArchiveRecord>(QStringLiteral("Group")))});
    QTest::newRow("templates hold a group") << archive(nestedGroup);

    auto hugeLocal = std::make_shared<ArchiveRecord>(QStringLiteral("Group"));
    // 1 << 40 is 1,099,511,627,776, which does not fit in 32 bits, so isLocal is refused rather
    // than cut down to a possibly different value.
    hugeLocal->set(QStringLiteral("isLocal"), Kind::Int64, qint64(1) << 40);
    QTest::newRow("isLocal beyond 32 bits") << archive(hugeLocal);
}

// Decodes with the unarchiver directly instead of decode<T>, so a passing case means the reader
// itself failed, not a later downcast, and that it gave a message.
void TestCatalogue::damagedRecordIsRefused() {
    QFETCH(QByteArray, data);
    QVERIFY(!data.isEmpty());
    QString error;
    const auto value = platform::KeyedUnarchiver::unarchivedObject(data, rootKey, &error);
    QVERIFY(!value);
    QVERIFY(!error.isEmpty());
}

// Runs the same mixed-kind catalogue through both property-list formats.
void TestCatalogue::numbersOfEitherKindDecode_data() {
    QTest::addColumn<platform::PropertyList::Format>("format");
    QTest::newRow("binary") << platform::PropertyList::Format::Binary;
    QTest::newRow("xml") << platform::PropertyList::Format::Xml;
}

// Other archivers write a flag as an integer or an integer as a boolean; the catalogue still
// decodes, each number read as the other kind.
void TestCatalogue::numbersOfEitherKindDecode() {
    QFETCH(platform::PropertyList::Format, format);
    auto item = std::make_shared<ArchiveRecord>(QStringLiteral("Template"));
    item->set(QStringLiteral("title"), Kind::Object, QStringLiteral("Pencil Sketch"));
    item->set(QStringLiteral("group"), Kind::Object, QStringLiteral("sketch"));
    // Integer 1 must read as true, and integer 0 as false.
    item->set(QStringLiteral("isFaceDetection"), Kind::Int32, 1);
    item->set(QStringLiteral("isText"), Kind::Int32, 0);
    // A 64-bit 2 is non-zero, so it reads as true.
    item->set(QStringLiteral("animated"), Kind::Int64, 2);
    // A boolean true where a count is expected reads as 1.
    item->set(QStringLiteral("mphotos"), Kind::Bool, true);
    item->set(QStringLiteral("templateId"), Kind::Int64, 101);
    item->set(QStringLiteral("templateNew"), Kind::Int32, 1);
    auto group = std::make_shared<ArchiveRecord>(QStringLiteral("Group"));
    group->set(QStringLiteral("name"), Kind::Object, QStringLiteral("sketch"));
    group->set(QStringLiteral("templates"), Kind::Object,
               QVariantList{QVariant::fromValue<platform::CodablePtr>(item)});
    // A boolean false for the count reads as 0, and a boolean true for isLocal reads as local.
    group->set(QStringLiteral("newTemplatesNumber"), Kind::Bool, false);
    group->set(QStringLiteral("isLocal"), Kind::Bool, true);
    platform::KeyedArchiver archiver;
    // Encoded with no key, like the bundle catalogue, so unarchivedFirstObject finds the list as
    // the first object.
    archiver.encodeObject(QVariantList{QVariant::fromValue<platform::CodablePtr>(group)});
    QString error;
    const std::optional<QByteArray> data = archiver.finishEncoding(format, &error);
    QVERIFY2(data, qPrintable(error));

    const auto catalogue = platform::KeyedUnarchiver::unarchivedFirstObject(*data, &error);
    QVERIFY2(catalogue, qPrintable(error));
    QCOMPARE(catalogue->toList().size(), 1);
    const auto back =
        std::dynamic_pointer_cast<Group>(catalogue->toList().at(0).value<platform::CodablePtr>());
    QVERIFY(back);
    QCOMPARE(back->local(), true);
    QCOMPARE(back->newTemplatesNumber(), 0);
    QCOMPARE(back->templates().size(), 1);
    const std::shared_ptr<Template> read = back->templates().at(0);
    QCOMPARE(read->title(), QStringLiteral("Pencil Sketch"));
    QCOMPARE(read->isFaceDetection(), true);
    QCOMPARE(read->isText(), false);
    QCOMPARE(read->supportsAnimation(), true);
    QCOMPARE(read->mphotos(), 1);
    QCOMPARE(read->isNew(), true);
    QCOMPARE(read->templateId(), qint64(101));
}

// Found by fuzzing: a binary catalogue whose title holds a control character was read, and
// written again as XML that no reader takes. The XML form is refused; the binary one keeps it.
void TestCatalogue::titleWithoutXmlFormIsNotWritten() {
    auto group = std::make_shared<Group>();
    group->setName(QStringLiteral("featured"));
    // The title carries control characters, among them U+0001, which XML cannot hold.
    group->setTemplates({makeTemplate(QString::fromLatin1("Pencil\x01\x0fketch"), 101)});
    const QVariant catalogue(QVariantList{QVariant::fromValue<platform::CodablePtr>(group)});

    platform::KeyedArchiver xml;
    xml.encodeObject(catalogue);
    QString error;
    // The XML encoder must fail rather than write bytes no reader accepts, and its message must
    // name the offending code point.
    QVERIFY(!xml.finishEncoding(platform::PropertyList::Format::Xml, &error));
    QVERIFY2(error.contains("U+0001"), qPrintable(error));

    platform::KeyedArchiver binary;
    binary.encodeObject(catalogue);
    // The same object must encode in binary, and the binary form must bring the title back
    // unchanged.
    const std::optional<QByteArray> data =
        binary.finishEncoding(platform::PropertyList::Format::Binary, &error);
    QVERIFY2(data, qPrintable(error));
    const auto back = platform::KeyedUnarchiver::unarchivedFirstObject(*data, &error);
    QVERIFY2(back, qPrintable(error));
    const auto read =
        std::dynamic_pointer_cast<Group>(back->toList().value(0).value<platform::CodablePtr>());
    QVERIFY(read);
    QCOMPARE(read->templates().value(0)->title(), QString::fromLatin1("Pencil\x01\x0fketch"));
}

// Known names map to fixed keys. Matching is exact and case-sensitive with no trimming, so "Mag",
// " mag", "magazine", "promo" and the empty string all get an empty key.
void TestCatalogue::titleKeyForName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");

    const QList<std::pair<const char *, const char *>> table{
        {"editor", "group_quillery_editor"},
        {"stickers", "group_quillery_stickers"},
        {"christmas", "group_new_year"},
        {"valentine", "group_valentine"},
        {"halloween", "group_halloween"},
        {"instagram", "group_instagram"},
        {"anim", "group_animations"},
        {"new", "group_new"},
        {"animals", "group_animals"},
        {"featured", "group_featured"},
        {"sketch", "group_sketch"},
        {"real", "group_real"},
        {"art", "group_art"},
        {"star", "group_star"},
        {"frame", "group_frame"},
        {"face", "group_face"},
        {"cartoon", "group_cartoon"},
        {"friends", "group_friends"},
        {"mosaic", "group_mosaic"},
        {"sframe", "group_sframe"},
        {"effect", "group_effect"},
        {"zodiac", "group_zodiac"},
        {"complex", "group_complex"},
        {"monsters", "group_monsters"},
        {"mag", "group_magazines"},
        {"money", "group_money"},
        {"stylized", "group_stylized_effects"},
        {"backgr", "group_backgrounds"},
        {"border", "group_borders"},
        {"hats", "group_hat"},
        {"light", "group_light"},
        {"flag", "group_flags"},
        {"color", "group_color"},
        {"platinum", "group_deluxe"},
        {"drawvsreal", "group_drawvsreal"},
    };
    // Each pair becomes one row, named by the group name, so a failure points at the name that
    // broke.
    for (const auto &[name, key] : table)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(key);
    QTest::newRow("magazine") << "magazine"
                              << "";
    QTest::newRow("capitals") << "Mag"
                              << "";
    QTest::newRow("padded") << " mag"
                            << "";
    QTest::newRow("promotion tile") << "promo"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

// A row with an empty key stops after the lookup, since there is no string to look up in the
// bundle.
void TestCatalogue::titleKeyForName() {
    QFETCH(QString, name);
    QFETCH(QString, key);
    QCOMPARE(Group::localizationKeyForName(name), key);
    if (key.isEmpty())
        return;
    // Every title of the table has its text in the bundle, not the bare key.
    const QString text = platform::Bundle::main().localizedString(key);
    // A localizedString result equal to the key means the bundle has no text for it; an empty
    // result is refused as well.
    QVERIFY2(!text.isEmpty() && text != key, qPrintable(key));
}

// "mag" has a key, so the bundle's text replaces the archived title. "magazine" has none, so the
// archived title is kept.
void TestCatalogue::magazineTitles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("mag") << "mag"
                         << "Magazines";
    QTest::newRow("magazine") << "magazine"
                              << "Archived Title";
}

// Follows the rule the rows check: the title is replaced only when the name yields a non-empty
// key, otherwise the title read from the archive stays.
void TestCatalogue::magazineTitles() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    Group group;
    group.setName(name);
    group.setTitle(QStringLiteral("Archived Title"));
    const QString key = Group::localizationKeyForName(group.name());
    if (!key.isEmpty())
        group.setTitle(platform::Bundle::main().localizedString(key));
    QCOMPARE(group.title(), title);
}

// Compares the bundle archive with the JSON source group by group and template by template, in the
// same order. Missing JSON keys default to false or 0.
void TestCatalogue::bundleCatalogueMatchesSource() {
    const QJsonObject source = readCatalogueSource();
    const QJsonArray sourceGroups = source.value(QStringLiteral("groups")).toArray();
    QVERIFY(!sourceGroups.isEmpty());
    QString error;
    const auto groups = readBundleCatalogue(&error);
    QVERIFY2(groups, qPrintable(error));
    QCOMPARE(groups->size(), sourceGroups.size());

    // The originals that local groups repeat, by group name and title.
    QHash<QString, QJsonObject> originals;
    // Keys are "groupname/title", for example "featured/Pencil Sketch", so a local group's entry
    // can be resolved through its owner's name and title.
    for (const QJsonValue &value : sourceGroups) {
        const QJsonObject group = value.toObject();
        for (const QJsonValue &item : group.value(QStringLiteral("templates")).toArray())
            originals.insert(group.value(QStringLiteral("name")).toString() + QLatin1Char('/') +
                                 item.toObject().value(QStringLiteral("title")).toString(),
                             item.toObject());
    }

    // The order must match too: group g of the archive is checked against JSON group g, not looked
    // up by name.
    for (qsizetype g = 0; g < groups->size(); ++g) {
        const Group &group = *groups->at(g);
        const QJsonObject expected = sourceGroups.at(g).toObject();
        const QByteArray where = group.name().toUtf8();
        QVERIFY2(group.name() == expected.value(QStringLiteral("name")).toString(), where);
        QVERIFY2(group.title() == expected.value(QStringLiteral("title")).toString(), where);
        QVERIFY2(group.groupId() == expected.value(QStringLiteral("groupId")).toInteger(), where);
        QVERIFY2(group.local() == expected.value(QStringLiteral("local")).toBool(false), where);
        const QJsonArray templates = expected.value(QStringLiteral("templates")).toArray();
        QVERIFY2(group.templates().size() == templates.size(), where);

        qint32 fresh = 0;
        for (qsizetype t = 0; t < templates.size(); ++t) {
            const Template &item = *group.templates().at(t);
            QJsonObject entry = templates.at(t).toObject();
            QString owner = group.name();
            // A local group's JSON entries only point to the owner group and title. The expected
            // fields come from the original entry, and the template's group must be the owner, not
            // the local group.
            if (group.local()) {
                owner = entry.value(QStringLiteral("group")).toString();
                entry = originals.value(owner + QLatin1Char('/') +
                                        entry.value(QStringLiteral("title")).toString());
                // An empty object means the referenced original does not exist in the source.
                QVERIFY2(!entry.isEmpty(), qPrintable(item.title()));
            }
            // The failure label names the group and title being checked, so a mismatch can be
            // found in the source.
            const QByteArray at = (group.name() + QLatin1Char('/') + item.title()).toUtf8();
            QVERIFY2(item.title() == entry.value(QStringLiteral("title")).toString(), at);
            QVERIFY2(item.group() == owner, at);
            QVERIFY2(item.templateId() == entry.value(QStringLiteral("templateId")).toInteger(),
                     at);
            QVERIFY2(item.isFaceDetection() ==
                         entry.value(QStringLiteral("isFaceDetection")).toBool(false),
                     at);
            QVERIFY2(item.isText() == entry.value(QStringLiteral("isText")).toBool(false), at);
            QVERIFY2(item.supportsAnimation() ==
                         entry.value(QStringLiteral("animated")).toBool(false),
                     at);
            QVERIFY2(item.mphotosstrong() == entry.value(QStringLiteral("mphotosstrong")).toInt(0),
                     at);
            QVERIFY2(item.mphotos() == entry.value(QStringLiteral("mphotos")).toInt(0), at);
            QVERIFY2(item.templateType() == entry.value(QStringLiteral("templateType")).toInt(0),
                     at);
            // The JSON key is "new" while the archive key is templateNew; isNew is compared
            // against the former.
            QVERIFY2(item.isNew() == entry.value(QStringLiteral("new")).toBool(false), at);
            QVERIFY2(item.aspects() ==
                         entry.value(QStringLiteral("aspects")).toArray().toVariantList(),
                     at);
            // Counts marked templates so the group's stored count can be checked. For example,
            // three of eight templates marked means newTemplatesNumber must be 3.
            fresh += item.isNew() ? 1 : 0;
        }
        QVERIFY2(group.newTemplatesNumber() == fresh, where);
    }
}

// Checks catalogue rules that hold for the shipped archive itself, independent of the JSON source:
// sizes, order, reserved ids, uniqueness and coverage of each template kind.
void TestCatalogue::bundleCatalogueKeepsItsRules() {
    QString error;
    const auto groups = readBundleCatalogue(&error);
    QVERIFY2(groups, qPrintable(error));
    // Between 10 and 15 groups, both inclusive.
    QVERIFY(groups->size() >= 10 && groups->size() <= 15);

    // The phone home pages show the first three groups.
    QCOMPARE(groups->at(0)->name(), QStringLiteral("featured"));
    QCOMPARE(groups->at(1)->name(), QStringLiteral("instagram"));
    QCOMPARE(groups->at(2)->name(), QStringLiteral("halloween"));

    // byName doubles as a uniqueness check on group names. nameById exists only to find the groups
    // with reserved ids -1, -2 and -5.
    QHash<QString, std::shared_ptr<Group>> byName;
    QHash<qint64, QString> nameById;
    qsizetype templateCount = 0;
    for (const auto &group : *groups) {
        QVERIFY2(!byName.contains(group->name()), qPrintable(group->name()));
        byName.insert(group->name(), group);
        nameById.insert(group->groupId(), group->name());
        templateCount += group->templates().size();
    }
    // The count covers all groups, local ones included, whose templates repeat others.
    QVERIFY(templateCount >= 60 && templateCount <= 100);
    QCOMPARE(nameById.value(-1), QStringLiteral("editor"));
    QCOMPARE(nameById.value(-2), QStringLiteral("stickers"));
    QVERIFY(nameById.contains(-5));
    QVERIFY(byName.contains(QStringLiteral("platinum")));
    QVERIFY(!byName.value(QStringLiteral("platinum"))->templates().isEmpty());

    // Caricatures carry their effect type, each of 0 to 14 once.
    QVERIFY(byName.contains(QStringLiteral("anim")));
    // In "anim" the templateId is the effect type, so the set holds the ids. Fifteen distinct ids,
    // fifteen templates and each of 0 to 14 present together mean every type appears exactly once.
    QSet<qint64> caricatureTypes;
    for (const auto &item : byName.value(QStringLiteral("anim"))->templates())
        caricatureTypes.insert(item->templateId());
    QCOMPARE(caricatureTypes.size(), 15);
    QCOMPARE(byName.value(QStringLiteral("anim"))->templates().size(), 15);
    for (qint64 type = 0; type < 15; ++type)
        QVERIFY(caricatureTypes.contains(type));

    QSet<qint64> ids;
    QSet<QString> titles;
    QSet<QByteArray> aspectLists;
    qsizetype localGroups = 0;
    bool single = false, fixedTwo = false, fixedThree = false, upToFour = false,
         upToFifteen = false, text = false, animated = false, face = false, marked = false;
    for (const auto &group : *groups) {
        // Local groups must be non-empty, but their templates are checked only against their
        // owners. The continue skips the uniqueness checks, which their repeated titles and ids
        // would otherwise fail.
        if (group->local()) {
            ++localGroups;
            QVERIFY(!group->templates().isEmpty());
            // A local template points at the ordinary group holding the same title.
            for (const auto &item : group->templates()) {
                // The owner is looked up by the template's group name; it must exist and must not
                // itself be local.
                const auto owner = byName.value(item->group());
                QVERIFY2(owner && !owner->local(), qPrintable(item->title()));
                bool found = false;
                for (const auto &original : owner->templates())
                    found = found ||
                            (*original == *item && original->templateId() == item->templateId());
                QVERIFY2(found, qPrintable(item->title()));
            }
            continue;
        }
        for (const auto &item : group->templates()) {
            QCOMPARE(item->group(), group->name());
            QVERIFY2(!titles.contains(item->title()), qPrintable(item->title()));
            titles.insert(item->title());
            QVERIFY2(!ids.contains(item->templateId()), qPrintable(item->title()));
            ids.insert(item->templateId());
            // Every ordinary template outside "anim" has an id of at least 100, which keeps those
            // ids clear of the caricature types 0 to 14.
            if (group->name() != QLatin1String("anim"))
                QVERIFY2(item->templateId() >= 100, qPrintable(item->title()));
            // Each flag records whether at least one template of that kind exists. "single" means
            // neither count is set, "up to" means only mphotos is set, and "fixed" means
            // mphotosstrong is set.
            single = single || (item->mphotosstrong() == 0 && item->mphotos() == 0);
            fixedTwo = fixedTwo || item->mphotosstrong() == 2;
            fixedThree = fixedThree || item->mphotosstrong() == 3;
            upToFour = upToFour || (item->mphotosstrong() == 0 && item->mphotos() == 4);
            upToFifteen = upToFifteen || (item->mphotosstrong() == 0 && item->mphotos() == 15);
            text = text || item->isText();
            animated = animated || item->supportsAnimation();
            face = face || item->isFaceDetection();
            marked = marked || item->isNew();
            // Each aspects list is turned into JSON bytes so equal lists collapse into one entry
            // and the set counts distinct shapes.
            aspectLists.insert(
                QJsonDocument(QJsonArray::fromVariantList(item->aspects())).toJson());
        }
    }
    // Exactly one local group in the whole catalogue.
    QCOMPARE(localGroups, 1);
    QVERIFY(single && fixedTwo && fixedThree && upToFour && upToFifteen);
    QVERIFY(text && animated && face && marked);
    // At least three different aspects lists among the ordinary templates.
    QVERIFY(aspectLists.size() >= 3);
}

// Builds main with a QCoreApplication and no GUI, then runs every slot of TestCatalogue.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
