/*
 * Drives kelvoAppDelegate inside the test process to check its version reset, its catalogue load,
 * save and localization, its template and group lookups, its network profiles and reachability
 * monitors, and CacheManager's keyed-archive store. Tests build their own TestHome and a
 * CraftedBundle, then a delegate on that bundle; init insists that no delegate is still registered
 * with the shared Application from an earlier test. GroupLog catches the catalogue's "GROUP:" info
 * lines to show whether a load ran. sampleCatalogue, with catalogueArchive, gives the same five
 * groups both as a bundle resource and as the expected result. The profile tests go through
 * Utility's static lookups, which answer from whichever delegate the shared Application holds.
 */
#include "Catalogue/ArchiveClasses.h"
#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/TWSettings.h"
#include "Catalogue/Template.h"
#include "Platform/Core/ArchiveClassRegistry.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"
#include "Platform/Core/PropertyList.h"
#include "Platform/Core/ServiceSettings.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/Application.h"
#include "Shell/kelvoAppDelegate.h"
#include "TestHome.h"
#include "Utilities/Utility.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using GroupList = kelvoAppDelegate::GroupList;
using SettingsMap = kelvoAppDelegate::SettingsMap;

namespace {

// Written as CFBundleVersion into every crafted Info.plist; versionCheck stores other values under
// VersionNumberKey against it, so "99" counts as a different version and "100" as the same one.
const QString kBundleVersion = QStringLiteral("100");

// A bundle folder of our own: Info.plist, a small localization table and, when asked, a
// catalogue resource.
class CraftedBundle {
public:
    // Writes Info.plist as an XML property list holding only the version, then the localization
    // table, so each test's bundle has just these two files until writeCatalogue adds a third.
    CraftedBundle() {
        platform::PropertyList::writeFile(
            m_dir.filePath(QStringLiteral("Info.plist")),
            QVariantMap{{QStringLiteral("CFBundleVersion"), kBundleVersion}},
            platform::PropertyList::Format::Xml);
        // The three rows give the titles catalogueLoadsOnceAndLocalizes expects for art, mag and
        // platinum; group_animations has no row, which is why the anim group comes out showing
        // that key.
        const QJsonObject strings{
            {"group_art", "Art"}, {"group_magazines", "Magazines"}, {"group_deluxe", "Deluxe"}};
        writeFile(QStringLiteral("Localizable.json"), QJsonDocument(strings).toJson());
    }
    QString path() const { return m_dir.path(); }
    // Saved under the resource name the delegate loads its catalogue from; unreadableCatalogue
    // writes it only for rows marked present.
    void writeCatalogue(const QByteArray &data) {
        writeFile(QStringLiteral("pro-serialized.xml"), data);
    }

private:
    // A failing QVERIFY here returns only from this helper; the failure is already recorded, and
    // the calling test goes on.
    void writeFile(const QString &name, const QByteArray &data) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // QTemporaryDir removes the folder and its contents when it is destroyed, so the bundle lives
    // exactly as long as its CraftedBundle.
    QTemporaryDir m_dir;
};

// The id defaults to 0; the ids 11, 12 and 21 in sampleCatalogue are what
// saveGroupsWritesXmlArchive compares after the round trip.
std::shared_ptr<Template> makeTemplate(const QString &title, const QString &group, qint64 id = 0) {
    auto made = std::make_shared<Template>();
    made->setTitle(title);
    made->setGroup(group);
    made->setTemplateId(id);
    return made;
}

// In sampleCatalogue only anim (id 7) and platinum (local, id -5) pass the last two arguments, and
// both values must survive the load and the save.
std::shared_ptr<Group> makeGroup(const QString &name, const QString &title,
                                 const QList<std::shared_ptr<Template>> &templates = {},
                                 bool local = false, qint64 id = 0) {
    auto made = std::make_shared<Group>();
    made->setName(name);
    made->setTitle(title);
    made->setTemplates(templates);
    made->setLocal(local);
    made->setGroupId(id);
    return made;
}

// The form that archives and stored maps hold objects in; tests also use it to slip a wrong class
// into a list or dictionary.
QVariant codable(const std::shared_ptr<platform::Codable> &object) {
    return QVariant::fromValue(platform::CodablePtr(object));
}

// An XML keyed archive whose root is the list. An encoding failure yields an empty QByteArray
// instead of stopping the test.
QByteArray archiveOfList(const QVariantList &list) {
    platform::KeyedArchiver archiver;
    archiver.encodeObject(list);
    return archiver.finishEncoding(platform::PropertyList::Format::Xml).value_or(QByteArray());
}

// The shape a bundle catalogue resource is read in: a top-level list of Group objects.
QByteArray catalogueArchive(const GroupList &groups) {
    QVariantList list;
    for (const auto &group : groups)
        list.append(codable(group));
    return archiveOfList(list);
}

// Five groups in a fixed order: two with templates, one with no row in the table, one with only an
// id, and one local with a negative id. Each call makes new objects, so after a save the expected
// values are never the saved objects themselves.
GroupList sampleCatalogue() {
    return {makeGroup("art", "Art archived",
                      {makeTemplate("Oil", "art", 11), makeTemplate("Pencil", "art", 12)}),
            makeGroup("mag", "Mag archived", {makeTemplate("Cover", "mag", 21)}),
            makeGroup("magazine", "Magazine archived"),
            makeGroup("anim", "Anim archived", {}, false, 7),
            makeGroup("platinum", "Platinum archived", {}, true, -5)};
}

QString documentsFile(const QString &name) {
    return QDir(platform::HomeRoot::documentsDirectory()).filePath(name);
}

// A missing or unreadable file reads as empty, so a comparison with the expected bytes fails
// instead of stopping on an error.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// mkpath makes any missing parent folders first, so writing into a fresh documents or cache folder
// does not fail.
void writeFile(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Collects the catalogue's "GROUP:" lines while it lives.
class GroupLog {
public:
    // Sets itself as the one current log and installs handle, keeping the handler it replaces to
    // pass other messages on to. Only one GroupLog can live at a time: a second would take over
    // the single static slot, and the first one's destructor would then clear it.
    GroupLog() {
        s_current = this;
        m_previous = qInstallMessageHandler(&GroupLog::handle);
    }
    // The handler is put back before s_current is cleared, so no message reaches handle while
    // there is no current log.
    ~GroupLog() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;

private:
    // Keeps only info messages that start with "GROUP:"; every other message, including GROUP
    // lines at other levels, goes on to the earlier handler, so the test's own output still
    // prints.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtInfoMsg && text.startsWith(QLatin1String("GROUP:")))
            s_current->lines.append(text);
        else
            s_current->m_previous(type, context, text);
    }
    // handle is a plain function pointer with no object, so it reaches the live log through this
    // static.
    static inline GroupLog *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// A profile class of its own: it must not pass for a plain profile.
class TunedSettings : public TWSettings {
public:
    // Built with type 2 and naming its own class first in the chain, ahead of TWSettings.
    // settingsLoad expects such a wifi profile to be thrown out along with the edge one, and
    // initTestCase registers the name with the archive class registry.
    TunedSettings() : TWSettings(2) {}
    QString archiveClassName() const override { return QStringLiteral("TunedSettings"); }
    QStringList archiveClassChain() const override {
        return {archiveClassName(), QStringLiteral("TWSettings"), QStringLiteral("NSObject")};
    }
};

// Builds the dictionary shape the settings store holds one key at a time, so rows can leave a key
// out or put a wrong value under it.
QVariantMap storedProfiles(const QList<std::pair<QString, QVariant>> &entries) {
    QVariantMap map;
    for (const auto &[key, value] : entries)
        map.insert(key, value);
    return map;
}

} // namespace

// QtTest calls initTestCase once, then init before every test function and each of its data rows.
class AppStateTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void versionCheck_data();
    void versionCheck();
    void unreadableCatalogue_data();
    void unreadableCatalogue();
    void catalogueLoadsOnceAndLocalizes();
    void saveGroupsWritesXmlArchive();
    void saveGroupsWithoutListRemovesFileWithoutLoading();
    void obtainTemplate_data();
    void obtainTemplate();
    void platinumFlag_data();
    void platinumFlag();
    void settingsLoad_data();
    void settingsLoad();
    void setSettingsSavesAtOnce();
    void qualityLookups_data();
    void qualityLookups();
    void lookupsWithoutDelegate();
    void networkStatusLastReportWins_data();
    void networkStatusLastReportWins();
    void startReachabilityWatchesServiceHost();
    void settingsSnapshotWhileMainThreadReplacesProfiles();
    void keyedArchiveStore_data();
    void keyedArchiveStore();
};

// Registers the catalogue's archive classes and TunedSettings before any archive is written or
// read. It also turns off the real reachability backends; the network tests then drive monitors
// only through setSimulatedStatus.
void AppStateTest::initTestCase() {
    ArchiveClasses::registerAll();
    platform::ArchiveClassRegistry::shared().registerClass<TunedSettings>(
        QStringLiteral("TunedSettings"));
    platform::Reachability::setRealBackendsEnabled(false);
}

// A delegate left registered by an earlier test would make Utility's lookups answer from a stale
// object; this stops the next test before it runs.
void AppStateTest::init() {
    QVERIFY(!platform::Application::shared().delegate());
}

// An invalid stored version (never launched) and a different one both reset; only the bundle's own
// version keeps the old keys and the written catalogue.
void AppStateTest::versionCheck_data() {
    QTest::addColumn<QVariant>("storedVersion");
    QTest::addColumn<bool>("reset");
    QTest::newRow("first launch") << QVariant() << true;
    QTest::newRow("new bundle version") << QVariant(QStringLiteral("99")) << true;
    QTest::newRow("same version") << QVariant(kBundleVersion) << false;
}

void AppStateTest::versionCheck() {
    QFETCH(QVariant, storedVersion);
    QFETCH(bool, reset);
    TestHome home;
    CraftedBundle crafted;
    const platform::Bundle bundle(crafted.path());
    // Seeds the four keys a reset must clear, one key that must survive it (Animation), and the
    // stored version.
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QStringList staleKeys = {"LastUpdate", "PopUpVisibleCounter", "PopupVisible",
                                   "kGroupsConfigId"};
    for (const QString &key : staleKeys)
        defaults.setObject(QStringLiteral("old"), key);
    defaults.setBool(true, QStringLiteral("Animation"));
    defaults.setObject(storedVersion, QStringLiteral("VersionNumberKey"));
    // The catalogue copy in documents is the file a reset is expected to remove.
    const QString written = documentsFile(kelvoAppDelegate::catalogueFileName);
    writeFile(written, "written earlier");

    // A catalogue is already in memory before checkVersion runs; a reset still removes the copy on
    // disk.
    kelvoAppDelegate delegate(bundle);
    delegate.setArrGroups(sampleCatalogue());
    delegate.checkVersion();

    // Worked case: a stored "99" against the bundle's "100" removes all four keys and the file,
    // while a stored "100" leaves them; in both cases "100" is stored afterwards.
    for (const QString &key : staleKeys)
        QCOMPARE(defaults.hasValueForKey(key), !reset);
    QVERIFY(defaults.boolForKey(QStringLiteral("Animation")));
    QCOMPARE(defaults.stringForKey(QStringLiteral("VersionNumberKey")), kBundleVersion);
    QCOMPARE(QFile::exists(written), !reset);
    // The new version is on disk, not only in memory.
    const platform::UserDefaults reread(defaults.filePath());
    QCOMPARE(reread.stringForKey(QStringLiteral("VersionNumberKey")), kBundleVersion);

    // The next launch of the same version removes nothing.
    defaults.setObject(QStringLiteral("again"), QStringLiteral("LastUpdate"));
    // For the reset rows this is the launch after the reset. Every row now stores "100", so this
    // second delegate, on the same bundle, must leave the key and the file as they are.
    writeFile(written, "written again");
    kelvoAppDelegate next(bundle);
    next.checkVersion();
    QCOMPARE(defaults.stringForKey(QStringLiteral("LastUpdate")), QStringLiteral("again"));
    QCOMPARE(readFile(written), QByteArray("written again"));
}

// Each row spoils the catalogue in a different way: no file, bytes that are not a property list,
// or archives whose root or members are not a list of Group. All of them must leave arrGroups
// empty.
void AppStateTest::unreadableCatalogue_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("data");

    // A plain XML property list with no keyed-archive structure in it.
    const auto xmlOf = [](const QVariant &value) {
        return platform::PropertyList::toData(value, platform::PropertyList::Format::Xml)
            .value_or(QByteArray());
    };
    QTest::newRow("missing resource") << false << QByteArray();
    QTest::newRow("empty file") << true << QByteArray();
    QTest::newRow("not a property list") << true << QByteArray("<plist><dict><key>");
    QTest::newRow("property list but no archive")
        << true << xmlOf(QVariantMap{{QStringLiteral("groups"), 3}});
    QTest::newRow("list of texts")
        << true << archiveOfList({QStringLiteral("art"), QStringLiteral("mag")});
    QTest::newRow("template among the groups")
        << true
        << archiveOfList({codable(makeGroup("art", "Art")), codable(makeTemplate("Oil", "art"))});
    QTest::newRow("group instead of a list") << true << [] {
        platform::KeyedArchiver archiver;
        archiver.encodeObject(codable(makeGroup("art", "Art")));
        return archiver.finishEncoding(platform::PropertyList::Format::Xml).value_or(QByteArray());
    }();
}

void AppStateTest::unreadableCatalogue() {
    QFETCH(bool, present);
    QFETCH(QByteArray, data);
    TestHome home;
    CraftedBundle crafted;
    if (present)
        crafted.writeCatalogue(data);
    const platform::Bundle bundle(crafted.path());
    kelvoAppDelegate delegate(bundle);

    // The log starts after construction and before the first arrGroups call, which does the load;
    // an empty log shows that no group got through, unlike the five lines a good catalogue gives.
    GroupLog log;
    // A failed load answers an empty optional, not an empty list.
    QVERIFY(!delegate.arrGroups());
    QVERIFY(log.lines.isEmpty());
    // The version check ran as the first step of the load.
    QCOMPARE(platform::UserDefaults::standard().stringForKey(QStringLiteral("VersionNumberKey")),
             kBundleVersion);

    // A readable catalogue appearing later is not read in the same process.
    crafted.writeCatalogue(catalogueArchive(sampleCatalogue()));
    QVERIFY(!delegate.arrGroups());
    QVERIFY(log.lines.isEmpty());
}

void AppStateTest::catalogueLoadsOnceAndLocalizes() {
    TestHome home;
    CraftedBundle crafted;
    crafted.writeCatalogue(catalogueArchive(sampleCatalogue()));
    const platform::Bundle bundle(crafted.path());
    kelvoAppDelegate delegate(bundle);

    // The first arrGroups call is the load: one GROUP line per group, in archive order.
    GroupLog log;
    const std::optional<GroupList> groups = delegate.arrGroups();
    QVERIFY(groups);
    QCOMPARE(log.lines, QStringList({"GROUP:art", "GROUP:mag", "GROUP:magazine", "GROUP:anim",
                                     "GROUP:platinum"}));
    QCOMPARE(groups->size(), 5);
    QStringList titles;
    for (const auto &group : *groups)
        titles.append(group->title());
    // A name without a row keeps its title; a row whose key the table lacks shows the key.
    QCOMPARE(titles,
             QStringList({"Art", "Magazines", "Magazine archived", "group_animations", "Deluxe"}));
    QCOMPARE(groups->at(0)->templates().size(), 2);
    QCOMPARE(groups->at(0)->templates().at(1)->title(), QStringLiteral("Pencil"));
    // The platinum group keeps its negative id and its local flag through the archive.
    QCOMPARE(groups->at(4)->groupId(), qint64(-5));
    QVERIFY(groups->at(4)->local());

    // Later reads answer the same objects without loading again.
    const std::optional<GroupList> again = delegate.arrGroups();
    QVERIFY(again);
    // The same pointers, and still only five log lines, show that the second call reused the
    // loaded list.
    QCOMPARE(again->at(0).get(), groups->at(0).get());
    QCOMPARE(log.lines.size(), 5);

    // A title changed since is put back by the next localization.
    groups->at(0)->setTitle(QStringLiteral("changed"));
    // arrGroups answers the delegate's own objects, so a title changed through them is what
    // reloadLocalization must restore from the table.
    delegate.reloadLocalization();
    QCOMPARE(groups->at(0)->title(), QStringLiteral("Art"));
}

void AppStateTest::saveGroupsWritesXmlArchive() {
    TestHome home;
    CraftedBundle crafted;
    const platform::Bundle bundle(crafted.path());
    kelvoAppDelegate delegate(bundle);
    delegate.setArrGroups(sampleCatalogue());
    // Writes the in-memory list to the catalogue file in documents.
    delegate.saveGroups();

    const QByteArray data = readFile(documentsFile(kelvoAppDelegate::catalogueFileName));
    // XML, not binary: the saved file starts with an XML declaration.
    QVERIFY(data.startsWith("<?xml"));
    const std::optional<QVariant> decoded = platform::KeyedUnarchiver::unarchivedFirstObject(data);
    QVERIFY(decoded);
    const QVariantList list = decoded->toList();
    const GroupList expected = sampleCatalogue();
    QCOMPARE(list.size(), expected.size());
    // Checked field by field against a fresh sampleCatalogue; templates are compared by id only.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto group = std::dynamic_pointer_cast<Group>(list[i].value<platform::CodablePtr>());
        QVERIFY(group);
        QCOMPARE(group->name(), expected[i]->name());
        QCOMPARE(group->title(), expected[i]->title());
        QCOMPARE(group->local(), expected[i]->local());
        QCOMPARE(group->groupId(), expected[i]->groupId());
        QCOMPARE(group->templates().size(), expected[i]->templates().size());
        for (qsizetype t = 0; t < group->templates().size(); ++t)
            QCOMPARE(group->templates()[t]->templateId(),
                     expected[i]->templates()[t]->templateId());
    }
}

void AppStateTest::saveGroupsWithoutListRemovesFileWithoutLoading() {
    TestHome home;
    CraftedBundle crafted;
    crafted.writeCatalogue(catalogueArchive(sampleCatalogue()));
    const platform::Bundle bundle(crafted.path());
    const QString written = documentsFile(kelvoAppDelegate::catalogueFileName);
    writeFile(written, "written earlier");

    // The log is installed before the delegate exists, so a load either at construction or during
    // saveGroups would show up in it.
    GroupLog log;
    kelvoAppDelegate delegate(bundle);
    // With no list in memory, saveGroups removes the documents copy instead of loading the
    // bundle's catalogue and writing it out.
    delegate.saveGroups();
    QVERIFY(!QFile::exists(written));
    QVERIFY(log.lines.isEmpty());
    // Removing a file that is not there is no failure either.
    delegate.saveGroups();
    QVERIFY(!QFile::exists(written));
}

// Keys are "group/title" as looked up through byKey; expected names the template obtainTemplate
// should answer. Worked case: with the local group current, local/Oil becomes art/Oil, the Oil of
// the first non-local group named "art". For local/Pencil that group has no Pencil, so the walk
// goes on to "Art 2", which also carries the name "art".
void AppStateTest::obtainTemplate_data() {
    QTest::addColumn<QString>("currentGroup");
    QTest::addColumn<QString>("currentTemplate");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no template") << "local"
                                 << ""
                                 << "";
    QTest::newRow("group not local") << "art"
                                     << "art/Oil"
                                     << "art/Oil";
    QTest::newRow("no group") << ""
                              << "local/Oil"
                              << "local/Oil";
    QTest::newRow("local group, same title in its group") << "local"
                                                          << "local/Oil"
                                                          << "art/Oil";
    QTest::newRow("local group, title not in its group") << "local"
                                                         << "local/Sketch"
                                                         << "local/Sketch";
    QTest::newRow("local group, unknown group name") << "local"
                                                     << "local/Lonely"
                                                     << "local/Lonely";
    QTest::newRow("name match without title goes on") << "local"
                                                      << "local/Pencil"
                                                      << "art2/Pencil";
}

void AppStateTest::obtainTemplate() {
    QFETCH(QString, currentGroup);
    QFETCH(QString, currentTemplate);
    QFETCH(QString, expected);
    TestHome home;
    CraftedBundle crafted;
    const platform::Bundle bundle(crafted.path());

    // Local groups come first and repeat titles, so a walk that does not skip them fails.
    const GroupList groups = {
        makeGroup("local", "Local",
                  {makeTemplate("Oil", "art"), makeTemplate("Sketch", "art"),
                   makeTemplate("Lonely", "nowhere"), makeTemplate("Pencil", "art")},
                  true),
        makeGroup("art", "Local art", {makeTemplate("Oil", "art"), makeTemplate("Pencil", "art")},
                  true),
        makeGroup("art", "Art", {makeTemplate("Oil", "art"), makeTemplate("Watercolour", "art")}),
        makeGroup("art", "Art 2", {makeTemplate("Pencil", "art"), makeTemplate("Oil", "art")}),
    };
    // byKey leaves out groups[1], the local "art" group, so no expected value can point into a
    // local group.
    const QHash<QString, std::shared_ptr<Group>> byKey = {
        {"local", groups[0]}, {"art", groups[2]}, {"art2", groups[3]}};
    // Resolves a key to the very template object in that group, so comparing pointers tells which
    // group's copy was answered; an empty key or an unknown group gives null.
    const auto find = [&](const QString &key) -> std::shared_ptr<Template> {
        if (key.isEmpty())
            return nullptr;
        const QStringList parts = key.split('/');
        const std::shared_ptr<Group> group = byKey.value(parts[0]);
        if (!group)
            return nullptr;
        for (const auto &candidate : group->templates()) {
            if (candidate->title() == parts[1])
                return candidate;
        }
        return nullptr;
    };

    kelvoAppDelegate delegate(bundle);
    delegate.setArrGroups(groups);
    // An empty name leaves the delegate with no current group.
    delegate.setCurrentGroup(currentGroup.isEmpty() ? nullptr : byKey.value(currentGroup));
    const std::shared_ptr<Template> current = find(currentTemplate);
    // Guards the table itself: every non-empty key must name a real template.
    QCOMPARE(bool(current), !currentTemplate.isEmpty());
    delegate.setCurrentTemplate(current);

    // obtainTemplate answers the replacement without touching currentTemplate, which still holds
    // the original.
    QCOMPARE(delegate.obtainTemplate().get(), find(expected).get());
    QCOMPARE(delegate.currentTemplate().get(), current.get());
}

// Only the exact lower-case name counts as platinum; a different case or no group does not.
void AppStateTest::platinumFlag_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("platinum");
    QTest::newRow("platinum") << "platinum" << true;
    QTest::newRow("other case") << "Platinum" << false;
    QTest::newRow("another group") << "art" << false;
    QTest::newRow("no group") << "" << false;
}

void AppStateTest::platinumFlag() {
    QFETCH(QString, name);
    QFETCH(bool, platinum);
    TestHome home;
    CraftedBundle crafted;
    const platform::Bundle bundle(crafted.path());
    kelvoAppDelegate delegate(bundle);
    QSignalSpy changes(&delegate, &kelvoAppDelegate::currentGroupChanged);

    // Starting from a platinum group makes every false row a real change, so a flag that is never
    // cleared would fail those rows.
    delegate.setCurrentGroup(makeGroup("platinum", "Deluxe"));
    QVERIFY(delegate.isPlatinumGroup());
    const std::shared_ptr<Group> group = name.isEmpty() ? nullptr : makeGroup(name, name);
    delegate.setCurrentGroup(group);

    QCOMPARE(delegate.isPlatinumGroup(), platinum);
    QCOMPARE(delegate.currentGroup().get(), group.get());
    // One emission per setCurrentGroup, null included; the second one carries the new group.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(0).value<std::shared_ptr<Group>>().get(), group.get());
}

// edgeType and wifiType are the profile types expected in use afterwards. Any store that is not a
// map of exactly two plain TWSettings falls back to edge 0 and wifi 2, as "nothing stored" does;
// for example, "edge missing" loses the stored wifi type 1 too.
void AppStateTest::settingsLoad_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QByteArray>("rawFile");
    QTest::addColumn<qint32>("edgeType");
    QTest::addColumn<qint32>("wifiType");

    const QString edge = kelvoAppDelegate::edgeSettingsKey;
    const QString wifi = kelvoAppDelegate::wifiSettingsKey;
    // A plain TWSettings of the given type, wrapped for storing.
    const auto profile = [](qint32 type) { return codable(std::make_shared<TWSettings>(type)); };

    QTest::newRow("nothing stored") << QVariant() << QByteArray() << 0 << 2;
    QTest::newRow("stored profiles kept")
        << QVariant(storedProfiles({{edge, profile(1)}, {wifi, profile(0)}})) << QByteArray() << 1
        << 0;
    QTest::newRow("wifi missing") << QVariant(storedProfiles({{edge, profile(1)}})) << QByteArray()
                                  << 0 << 2;
    QTest::newRow("edge missing") << QVariant(storedProfiles({{wifi, profile(1)}})) << QByteArray()
                                  << 0 << 2;
    QTest::newRow("wifi of another class")
        << QVariant(storedProfiles({{edge, profile(1)}, {wifi, codable(makeTemplate("x", "y"))}}))
        << QByteArray() << 0 << 2;
    QTest::newRow("edge a text") << QVariant(storedProfiles(
                                        {{edge, QStringLiteral("low")}, {wifi, profile(1)}}))
                                 << QByteArray() << 0 << 2;
    QTest::newRow("wifi a profile subclass")
        << QVariant(storedProfiles(
               {{edge, profile(1)}, {wifi, codable(std::make_shared<TunedSettings>())}}))
        << QByteArray() << 0 << 2;
    QTest::newRow("not a dictionary")
        << QVariant(QVariantList{profile(1), profile(1)}) << QByteArray() << 0 << 2;
    // Bytes that begin like a binary property list but are cut short, written straight to the
    // store's file.
    QTest::newRow("undecodable file") << QVariant() << QByteArray("bplist00 broken") << 0 << 2;
}

void AppStateTest::settingsLoad() {
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, rawFile);
    QFETCH(qint32, edgeType);
    QFETCH(qint32, wifiType);
    TestHome home;
    CraftedBundle crafted;
    const platform::Bundle bundle(crafted.path());
    const QString settingsKey = QStringLiteral("settings");
    // Stored values go through CacheManager's documents store (inCache false) under the key
    // "settings".
    if (stored.isValid())
        QVERIFY(CacheManager::saveObject(stored, settingsKey, false));
    // The raw row skips the archiver and writes directly into the file that key maps to.
    if (!rawFile.isEmpty())
        writeFile(CacheManager::mutableDataFilePathForKey(settingsKey), rawFile);

    kelvoAppDelegate delegate(bundle);
    const SettingsMap settings = delegate.settings();
    QVERIFY(settings.value(kelvoAppDelegate::edgeSettingsKey));
    QVERIFY(settings.value(kelvoAppDelegate::wifiSettingsKey));
    QCOMPARE(settings.value(kelvoAppDelegate::edgeSettingsKey)->currentType(), edgeType);
    QCOMPARE(settings.value(kelvoAppDelegate::wifiSettingsKey)->currentType(), wifiType);

    // What is in use is what is saved.
    const QVariantMap saved = CacheManager::getObjectForKey(settingsKey, false).toMap();
    // The store is rewritten with exactly the two profiles in use, even when what was there before
    // was unreadable or of the wrong shape.
    QCOMPARE(saved.size(), 2);
    const auto savedType = [&](const QString &key) {
        const auto profile =
            std::dynamic_pointer_cast<TWSettings>(saved.value(key).value<platform::CodablePtr>());
        // -1 marks a missing entry or one that is not TWSettings; no expected type matches it.
        return profile ? profile->currentType() : -1;
    };
    QCOMPARE(savedType(kelvoAppDelegate::edgeSettingsKey), edgeType);
    QCOMPARE(savedType(kelvoAppDelegate::wifiSettingsKey), wifiType);
}

void AppStateTest::setSettingsSavesAtOnce() {
    TestHome home;
    CraftedBundle crafted;
    const platform::Bundle bundle(crafted.path());
    {
        kelvoAppDelegate delegate(bundle);
        SettingsMap settings = delegate.settings();
        // Only the wifi profile changes; the later delegate still has the default edge type 0.
        settings.insert(kelvoAppDelegate::wifiSettingsKey, std::make_shared<const TWSettings>(1));
        delegate.setSettings(settings);
        QCOMPARE(delegate.settings().value(kelvoAppDelegate::wifiSettingsKey)->currentType(), 1);
    }
    kelvoAppDelegate later(bundle);
    QCOMPARE(later.settings().value(kelvoAppDelegate::wifiSettingsKey)->currentType(), 1);
    QCOMPARE(later.settings().value(kelvoAppDelegate::edgeSettingsKey)->currentType(), 0);
}

// network is the status simulated on the wifi monitor: 1 selects the edge profile, 2 the wifi
// profile, and 0 and 3 neither. Events 0, 1 and 2 are upload, preview and download. Preview
// depends on the profile: 1000 on cellular at levels 0 and 1, and 1200 on wifi with its default
// type 2. No profile gives 0 for both values; events 3 and -1 give -1 on networks 0 to 2.
void AppStateTest::qualityLookups_data() {
    QTest::addColumn<int>("network");
    QTest::addColumn<qint32>("edgeLevel");
    QTest::addColumn<qint32>("event");
    QTest::addColumn<qint32>("size");
    QTest::addColumn<qint32>("quality");

    for (const qint32 level : {0, 1}) {
        const char *name = level == 0 ? "low" : "mid";
        QTest::addRow("cellular %s upload", name) << 1 << level << 0 << 1600 << 80;
        QTest::addRow("cellular %s preview", name) << 1 << level << 1 << 1000 << 85;
        QTest::addRow("cellular %s download", name) << 1 << level << 2 << 1600 << 80;
    }
    QTest::newRow("wifi upload") << 2 << 0 << 0 << 1600 << 80;
    QTest::newRow("wifi preview") << 2 << 0 << 1 << 1200 << 85;
    QTest::newRow("wifi download") << 2 << 0 << 2 << 1600 << 80;
    for (const int network : {0, 3}) {
        for (const qint32 event : {0, 1, 2})
            QTest::addRow("network %d event %d", network, event) << network << 0 << event << 0 << 0;
    }
    for (const int network : {0, 1, 2}) {
        QTest::addRow("network %d event 3", network) << network << 0 << 3 << -1 << -1;
        QTest::addRow("network %d event -1", network) << network << 0 << -1 << -1 << -1;
    }
}

void AppStateTest::qualityLookups() {
    QFETCH(int, network);
    QFETCH(qint32, edgeLevel);
    QFETCH(qint32, event);
    QFETCH(qint32, size);
    QFETCH(qint32, quality);
    TestHome home;
    CraftedBundle crafted;
    const platform::Bundle bundle(crafted.path());
    kelvoAppDelegate delegate(bundle);
    // Utility reads through the shared Application's delegate, so the delegate is registered
    // before any lookup; it is forgotten when it is destroyed at the end of the test, which init
    // then checks.
    platform::Application::shared().setDelegate(&delegate);
    SettingsMap settings = delegate.settings();
    // Only the edge profile's level varies by row; wifi keeps its default.
    settings.insert(kelvoAppDelegate::edgeSettingsKey,
                    std::make_shared<const TWSettings>(edgeLevel));
    delegate.setSettings(settings);
    // Creates the monitors that wifiReach answers, so this call has to come before
    // setSimulatedStatus.
    delegate.startReachability();
    delegate.wifiReach()->setSimulatedStatus(network);

    QCOMPARE(Utility::networkType(), network == 1   ? kelvoAppDelegate::edgeSettingsKey
                                     : network == 2 ? kelvoAppDelegate::wifiSettingsKey
                                                    : QString());
    QCOMPARE(Utility::imageSizeForEvent(event), size);
    QCOMPARE(Utility::imageQualityForEvent(event), quality);
}

// With no delegate, events 1 and 2 give 0 and event 4 gives -1, the same split as the no-network
// rows of qualityLookups.
void AppStateTest::lookupsWithoutDelegate() {
    QCOMPARE(Utility::networkType(), QString());
    QCOMPARE(Utility::imageSizeForEvent(1), 0);
    QCOMPARE(Utility::imageQualityForEvent(2), 0);
    QCOMPARE(Utility::imageSizeForEvent(4), -1);

    // A destroyed delegate is forgotten, not left dangling.
    TestHome home;
    CraftedBundle crafted;
    const platform::Bundle bundle(crafted.path());
    {
        kelvoAppDelegate delegate(bundle);
        platform::Application::shared().setDelegate(&delegate);
        QCOMPARE(platform::Application::shared().delegate(), &delegate);
    }
    QVERIFY(!platform::Application::shared().delegate());
}

// Each report is "monitor:status"; networkStatus follows whichever monitor reported last, not the
// best one. Worked case: host 1, internet 1, then wifi 0 leaves 0, although the other two still
// say 1.
void AppStateTest::networkStatusLastReportWins_data() {
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("expected");
    QTest::newRow("no report yet") << QStringList() << 0;
    QTest::newRow("wifi lost while cellular stays")
        << QStringList({"host:1", "internet:1", "wifi:0"}) << 0;
    QTest::newRow("host reports last") << QStringList({"wifi:2", "internet:2", "host:1"}) << 1;
    QTest::newRow("same monitor twice") << QStringList({"internet:2", "internet:0"}) << 0;
    QTest::newRow("a monitor the delegate did not make")
        << QStringList({"internet:0", "foreign:2"}) << 2;
}

void AppStateTest::networkStatusLastReportWins() {
    QFETCH(QStringList, reports);
    QFETCH(int, expected);
    TestHome home;
    CraftedBundle crafted;
    const platform::Bundle bundle(crafted.path());
    kelvoAppDelegate delegate(bundle);
    delegate.startReachability();
    // A monitor the delegate does not own; the last row expects its report to set the delegate's
    // status all the same. The shared_ptr keeps it alive for the whole test.
    const auto foreign = platform::Reachability::reachabilityForInternetConnection();
    const QHash<QString, platform::Reachability *> monitors = {
        {"host", delegate.hostReach()},
        {"internet", delegate.internetReach()},
        {"wifi", delegate.wifiReach()},
        {"foreign", foreign.get()}};

    QCOMPARE(delegate.networkStatus(), 0);
    for (const QString &report : reports) {
        const QStringList parts = report.split(':');
        monitors.value(parts[0])->setSimulatedStatus(parts[1].toInt());
        // Each report takes effect at once, which is checked after every step and not only at the
        // end.
        QCOMPARE(delegate.networkStatus(), parts[1].toInt());
    }
    QCOMPARE(delegate.networkStatus(), expected);
}

void AppStateTest::startReachabilityWatchesServiceHost() {
    TestHome home;
    CraftedBundle crafted;
    const platform::Bundle bundle(crafted.path());
    kelvoAppDelegate delegate(bundle);
    delegate.startReachability();
    using Target = platform::Reachability::Target;
    QCOMPARE(delegate.hostReach()->target(), Target::Host);
    // The host monitor watches the host of the Processing service's base URL; the check that
    // follows stops an empty host on both sides from passing.
    QCOMPARE(delegate.hostReach()->address(),
             platform::ServiceSettings::shared()
                 .baseUrl(platform::ServiceSettings::Service::Processing)
                 .host());
    QVERIFY(!delegate.hostReach()->address().isEmpty());
    QCOMPARE(delegate.internetReach()->target(), Target::Internet);
    QCOMPARE(delegate.wifiReach()->target(), Target::LocalWiFi);
}

void AppStateTest::settingsSnapshotWhileMainThreadReplacesProfiles() {
    TestHome home;
    CraftedBundle crafted;
    const platform::Bundle bundle(crafted.path());
    kelvoAppDelegate delegate(bundle);
    platform::Application::shared().setDelegate(&delegate);
    delegate.startReachability();
    // Internet at 2 makes the wifi profile the one in use, so the worker's lookups read the
    // profile the main thread keeps replacing.
    delegate.internetReach()->setSimulatedStatus(2);
    delegate.settings();

    std::atomic<bool> done{false};
    // Written only by the worker and read only after join, so it needs no lock; the same goes for
    // reads.
    QList<qint32> unexpected;
    int reads = 0;
    std::thread worker([&] {
        // At least one read after the last replacement, however the threads interleave.
        bool last = false;
        while (!last) {
            // done is read before the lookups, not after them, which is how the last pass still
            // reads after the final setSettings.
            last = done;
            const qint32 size = Utility::imageSizeForEvent(1);
            const qint32 quality = Utility::imageQualityForEvent(1);
            // Type 0 gives a preview of 1000 and type 2 gives 1200, both at quality 85; any other
            // value means a lookup saw no profile or a half-replaced one.
            if ((size != 1000 && size != 1200) || quality != 85)
                unexpected.append(size);
            ++reads;
        }
    });
    // Even rounds put in wifi type 0 and odd rounds type 2, 200 replacements in all.
    for (int round = 0; round < 200; ++round) {
        SettingsMap settings = delegate.settings();
        settings.insert(kelvoAppDelegate::wifiSettingsKey,
                        std::make_shared<const TWSettings>(round % 2 == 0 ? 0 : 2));
        delegate.setSettings(settings);
    }
    done = true;
    worker.join();

    QCOMPARE(unexpected, QList<qint32>());
    // Proves the worker ran at least once, so an empty list of unexpected values means something.
    QVERIFY(reads > 0);
    // Round 199 put the high profile in last.
    QCOMPARE(Utility::imageSizeForEvent(1), 1200);
}

// The file name follows the store, not the value: both rows save the same list, yet documents uses
// "mutableDictionary" and caches "mutableArray" in front of the key.
void AppStateTest::keyedArchiveStore_data() {
    QTest::addColumn<bool>("inCache");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("documents") << false << "mutableDictionaryprofiles";
    QTest::newRow("caches") << true << "mutableArrayprofiles";
}

void AppStateTest::keyedArchiveStore() {
    QFETCH(bool, inCache);
    QFETCH(QString, fileName);
    TestHome home;
    const QString key = QStringLiteral("profiles");
    const QString folder =
        inCache ? platform::HomeRoot::cachesDirectory() : platform::HomeRoot::documentsDirectory();
    const QString path = QDir(folder).filePath(fileName);

    // Nothing is stored under the key before the first save.
    QVERIFY(!CacheManager::getObjectForKey(key, inCache).isValid());
    const QVariantList value = {QStringLiteral("a"), 7, codable(std::make_shared<TWSettings>(2))};
    QVERIFY(CacheManager::saveObject(value, key, inCache));
    QVERIFY(QFile::exists(path));
    // Binary keyed archive holding the object under the same key.
    const QByteArray data = readFile(path);
    // "bplist00" is the header of a binary property list.
    QVERIFY(data.startsWith("bplist00"));
    // The archive's root object sits under the key itself, so a keyed unarchiver reads it back
    // with that same key.
    QVERIFY(platform::KeyedUnarchiver::unarchivedObject(data, key));

    const QVariantList read = CacheManager::getObjectForKey(key, inCache).toList();
    QCOMPARE(read.size(), 3);
    QCOMPARE(read[0].toString(), QStringLiteral("a"));
    QCOMPARE(read[1].toInt(), 7);
    const auto profile =
        std::dynamic_pointer_cast<TWSettings>(read[2].value<platform::CodablePtr>());
    QVERIFY(profile);
    // The TWSettings of type 2 comes back with a preview size of 1200, the same as the wifi
    // preview in qualityLookups.
    QCOMPARE(profile->imageSizePreview(), 1200);
    // The other store is a different file.
    QVERIFY(!CacheManager::getObjectForKey(key, !inCache).isValid());

    // A damaged file answers none and a new save replaces it whole.
    writeFile(path, data.left(data.size() / 2));
    QVERIFY(!CacheManager::getObjectForKey(key, inCache).isValid());
    QVERIFY(CacheManager::saveObject(QStringLiteral("fresh"), key, inCache));
    QCOMPARE(CacheManager::getObjectForKey(key, inCache).toString(), QStringLiteral("fresh"));
    // The replacing save leaves just the one file in the folder, with nothing else beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({fileName}));
}

QTEST_MAIN(AppStateTest)
#include "tst_appstate.moc"
