/*
 * Tests a keyed archiver and unarchiver that turn values and Codable objects into property-list
 * archives and back, in both binary and XML formats. Two small Codable classes are registered by
 * name in the shared ArchiveClassRegistry during initTestCase, so the unarchiver can rebuild them
 * from their stored class names. Helpers in the anonymous namespace hand-build archive
 * dictionaries: an object table, a top map of named references, and class records. These are
 * encoded with PropertyList so tests can feed the decoder the forms other archivers write, along
 * with damaged and hostile forms. Failure tests match a substring of the error text, so rewording
 * a message in the archiver or unarchiver can break them.
 */
#include "ArchiveRecord.h"
#include "TestHome.h"

#include "Platform/Core/ArchiveClassRegistry.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"
#include "Platform/Core/PropertyList.h"
#include "Platform/Core/PropertyListUid.h"

#include <QDateTime>
#include <QPoint>
#include <QtTest>

#include <cmath>
#include <limits>

using platform::ArchiveClassRegistry;
using platform::Codable;
using platform::CodablePtr;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::PropertyList;
using platform::PropertyListUid;
using Format = PropertyList::Format;
using Kind = ArchiveRecord::Kind;

Q_DECLARE_METATYPE(PropertyList::Format)
Q_DECLARE_METATYPE(ArchiveRecord::Kind)

namespace {

// Minimal Codable with one keyed object field and one keyed 32-bit integer. The name returned by
// archiveClassName must match the name it is registered under in initTestCase for decoding to find
// it.
class Note : public Codable {
public:
    QString archiveClassName() const override { return QStringLiteral("KTNote"); }
    void encodeWithCoder(KeyedArchiver &coder) const override {
        coder.encodeObject(text, QStringLiteral("text"));
        coder.encodeInt32(stars, QStringLiteral("stars"));
    }
    void initWithCoder(KeyedUnarchiver &coder) override {
        text = coder.decodeObject(QStringLiteral("text")).toString();
        stars = coder.decodeInt32(QStringLiteral("stars"));
    }

    QString text;
    qint32 stars = 0;
};

// Every kind of field, nested records, and two sequential values of its own.
class Folder : public Codable {
public:
    QString archiveClassName() const override { return QStringLiteral("KTFolder"); }
    // The chain is stored in the class record as $classes; recordsRoundTrip checks that all three
    // names are stored in this order.
    QStringList archiveClassChain() const override { return {"KTFolder", "KTBase", "NSObject"}; }
    void encodeWithCoder(KeyedArchiver &coder) const override {
        coder.encodeObject(name, QStringLiteral("name"));
        coder.encodeInt32(count, QStringLiteral("count"));
        coder.encodeInt64(big, QStringLiteral("big"));
        coder.encodeBool(flag, QStringLiteral("flag"));
        coder.encodeDouble(ratio, QStringLiteral("ratio"));
        QVariantList list;
        for (const auto &note : notes)
            list.append(QVariant::fromValue<CodablePtr>(note));
        coder.encodeObject(list, QStringLiteral("notes"));
        coder.encodeObject(child ? QVariant::fromValue<CodablePtr>(child) : QVariant(),
                           QStringLiteral("child"));
        coder.encodeObject(extras, QStringLiteral("extras"));
        // Encoded without keys, so first and second are read back by position. initWithCoder must
        // call decodeObject() for them in the same order, after the keyed fields.
        coder.encodeObject(first);
        coder.encodeObject(second);
    }
    void initWithCoder(KeyedUnarchiver &coder) override {
        name = coder.decodeObject(QStringLiteral("name")).toString();
        count = coder.decodeInt32(QStringLiteral("count"));
        big = coder.decodeInt64(QStringLiteral("big"));
        flag = coder.decodeBool(QStringLiteral("flag"));
        ratio = coder.decodeDouble(QStringLiteral("ratio"));
        // Reads a list in which every element must be a Note. A list holding another class fails
        // decoding, as the "list of another class" row shows.
        notes = coder.decodeListOf<Note>(QStringLiteral("notes"));
        // A nil child decodes as an invalid QVariant whose CodablePtr is null, so child stays
        // empty.
        child = std::dynamic_pointer_cast<Folder>(
            coder.decodeObject(QStringLiteral("child")).value<CodablePtr>());
        extras = coder.decodeObject(QStringLiteral("extras")).toMap();
        first = coder.decodeObject();
        second = coder.decodeObject();
    }

    QString name;
    qint32 count = 0;
    qint64 big = 0;
    bool flag = false;
    double ratio = 0;
    QList<std::shared_ptr<Note>> notes;
    std::shared_ptr<Folder> child;
    QVariantMap extras;
    QVariant first;
    QVariant second;
};

// Most format-dependent tests run once per entry here, either as data rows or by looping over it.
const QList<std::pair<const char *, Format>> formats{{"binary", Format::Binary},
                                                     {"xml", Format::Xml}};

// Wraps an index into $objects as a property-list UID, the binary form of a reference.
QVariant uid(quint64 index) {
    return QVariant::fromValue(PropertyListUid{index});
}

QVariant codable(const CodablePtr &object) {
    return QVariant::fromValue(object);
}

std::shared_ptr<Note> makeNote(const QString &text, qint32 stars) {
    auto note = std::make_shared<Note>();
    note->text = text;
    note->stars = stars;
    return note;
}

// A class record naming the class, with NSObject as its only ancestor, as the hand-built archives
// below need.
QVariantMap classRecord(const QString &name) {
    return {{"$classname", name}, {"$classes", QStringList{name, "NSObject"}}};
}

// Adds a $class reference to the given fields; with no fields, the result is an object holding
// only its class.
QVariantMap coded(quint64 classUid, QVariantMap fields = {}) {
    fields.insert("$class", uid(classUid));
    return fields;
}

// By default the top map sends "root" to object 1, leaving index 0 for the "$null" placeholder
// that callers put first.
QVariantMap archiveRoot(const QVariantList &objects, const QVariantMap &top = {{"root", uid(1)}}) {
    return {{"$archiver", "NSKeyedArchiver"},
            {"$version", 100000},
            {"$top", top},
            {"$objects", objects}};
}

QByteArray encoded(const QVariant &root, Format format) {
    const std::optional<QByteArray> data = PropertyList::toData(root, format);
    // An empty array means the plist could not be encoded. hostileArchivesAreRefused checks for
    // this, so a failed encoding is not mistaken for a refused archive.
    return data ? *data : QByteArray();
}

// The plist form of what the archiver writes for one record, to be damaged or re-encoded.
QVariant archivedRecord(const ArchiveRecord &record) {
    const std::optional<QByteArray> data = KeyedArchiver::archivedData(
        codable(std::make_shared<ArchiveRecord>(record)), "root", Format::Binary);
    // Answers an invalid QVariant when archiving or re-reading fails.
    return data ? PropertyList::fromData(*data).value_or(QVariant()) : QVariant();
}

// How many stored objects are of the named class.
int storedCount(const QByteArray &archive, const QString &className) {
    const QVariantList objects =
        PropertyList::fromData(archive)->toMap().value("$objects").toList();
    int count = 0;
    for (const QVariant &object : objects) {
        const QVariant classRef = object.toMap().value("$class");
        quint64 index = 0;
        // A class reference may arrive as a UID (binary) or as a {"CF$UID": n} map (XML). Entries
        // with neither, such as class records or plain strings, are skipped.
        if (classRef.typeId() == qMetaTypeId<PropertyListUid>())
            index = classRef.value<PropertyListUid>().index;
        else if (classRef.toMap().contains("CF$UID"))
            index = quint64(classRef.toMap().value("CF$UID").toLongLong());
        else
            continue;
        // QList::value returns a default for an out-of-range index, so a bad reference counts as
        // no match instead of reading past the list.
        if (objects.value(qsizetype(index)).toMap().value("$classname") == className)
            ++count;
    }
    return count;
}

// The values sit at range edges. count is the int32 minimum and big is the int64 maximum. ratio
// 0.1 has no exact binary form, so an XML round trip must write enough digits to restore the same
// double.
std::shared_ptr<Folder> sampleFolder() {
    auto inner = std::make_shared<Folder>();
    inner->name = QStringLiteral("inner");
    inner->count = -1;
    inner->notes = {makeNote("deep", 1)};

    auto folder = std::make_shared<Folder>();
    folder->name = QStringLiteral("outer ✓");
    folder->count = std::numeric_limits<qint32>::min();
    folder->big = std::numeric_limits<qint64>::max();
    folder->flag = true;
    folder->ratio = 0.1;
    folder->notes = {makeNote("a", 3), makeNote("b", -4)};
    folder->child = inner;
    // A Codable inside a dictionary and mixed number kinds inside a list test objects that are not
    // direct fields.
    folder->extras = {{"note", codable(makeNote("in a dictionary", 5))},
                      {"numbers", QVariantList{1.5, qint64(-5)}}};
    folder->first = QStringLiteral("first");
    folder->second = QVariantList{QStringLiteral("second"), true};
    return folder;
}

// Lists nested `levels` deep, the innermost one empty.
QVariant nestedLists(int levels) {
    QVariant value = QVariantList();
    // The loop wraps levels - 1 times, so nestedLists(1) is [] and nestedLists(3) is [[[]]], three
    // list levels. Zero or a negative count also yields [].
    for (int i = 1; i < levels; ++i)
        value = QVariantList{value};
    return value;
}

} // namespace

class KeyedArchiveTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void recordsRoundTrip_data();
    void recordsRoundTrip();
    void scalarsRoundTrip_data();
    void scalarsRoundTrip();
    void missingKeysReadAsZero();
    void numbersReadAsEitherKind_data();
    void numbersReadAsEitherKind();
    void sequentialAndKeyedMix_data();
    void sequentialAndKeyedMix();
    void sharedObjectsStayShared_data();
    void sharedObjectsStayShared();
    void dollarKeysDoNotClash_data();
    void dollarKeysDoNotClash();
    void referencesInEitherForm();
    void classFormsOfOtherArchivers();
    void nestingLimit();
    void unarchivableValuesAreRefused_data();
    void unarchivableValuesAreRefused();
    void nothingIsAddedAfterFinishing();
    void hostileArchivesAreRefused_data();
    void hostileArchivesAreRefused();
    void afterFailureDecodersAnswerZero();
    void everyCorruptionIsHandled_data();
    void everyCorruptionIsHandled();

private:
    // Lives for the whole test case, not for each test.
    TestHome m_home;
};

void KeyedArchiveTest::initTestCase() {
    // Registration must come before any unarchiving. The checks show that make answers null for an
    // unregistered name.
    ArchiveClassRegistry::shared().registerClass<Note>("KTNote");
    ArchiveClassRegistry::shared().registerClass<Folder>("KTFolder");
    QVERIFY(ArchiveClassRegistry::shared().contains("KTNote"));
    QVERIFY(!ArchiveClassRegistry::shared().contains("KTMissing"));
    QVERIFY(!ArchiveClassRegistry::shared().make("KTMissing"));
    QCOMPARE(ArchiveClassRegistry::shared().make("KTNote")->archiveClassName(), "KTNote");
}

void KeyedArchiveTest::valuesRoundTrip_data() {
    QTest::addColumn<Format>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    // -86400001 ms is one day and one millisecond before the epoch.
    const QDateTime early = QDateTime::fromMSecsSinceEpoch(-86400001, Qt::UTC);
    for (const auto &entry : formats) {
        // Not a structured binding: clang 14 cannot capture one in a lambda.
        const char *name = entry.first;
        const Format format = entry.second;
        // Rows added with same expect the value back unchanged. Rows added with row give the
        // normalised value the decoder produces: int and uint come back as qint64, QStringList as
        // a QVariantList of QString, and QVariantHash as QVariantMap.
        auto row = [&](const char *what, const QVariant &value, const QVariant &expected) {
            QTest::addRow("%s %s", name, what) << format << value << expected;
        };
        auto same = [&](const char *what, const QVariant &value) { row(what, value, value); };
        same("text", QStringLiteral("Grüße ✓ 😀"));
        same("empty text", QString(""));
        // Text equal to the nil placeholder must still come back as text, not as nil.
        same("text named like nil", QStringLiteral("$null"));
        same("true", true);
        same("false", false);
        same("minus five", qint64(-5));
        same("int64 min", std::numeric_limits<qint64>::min());
        row("int", 7, qint64(7));
        row("uint", 4000000000u, qint64(4000000000));
        same("real", 1.0 / 3);
        same("data", QByteArray("\x00\x01\xFF", 3));
        same("date with ms", date);
        same("date before 1970", early);
        same("nil", QVariant());
        same("list with nil", QVariantList{qint64(1), QVariant(), QStringLiteral("x")});
        same("nested", QVariantMap{{"list", QVariantList{QVariantMap{{"k", 2.5}}, date}},
                                   {"empty", QVariantMap()}});
        row("string list", QStringList{"a", "b"}, QVariantList{QString("a"), QString("b")});
        row("hash", QVariantHash{{"k", true}}, QVariantMap{{"k", true}});
    }
}

void KeyedArchiveTest::valuesRoundTrip() {
    QFETCH(Format, format);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    QString error;
    const std::optional<QByteArray> data =
        KeyedArchiver::archivedData(value, "root", format, &error);
    QVERIFY2(data, qPrintable(error));
    const std::optional<QVariant> back = KeyedUnarchiver::unarchivedObject(*data, "root", &error);
    QVERIFY2(back, qPrintable(error));
    // Checking the type as well makes the normalisation in the data rows exact: a value with the
    // right content but another type fails.
    QCOMPARE(back->typeId(), expected.typeId());
    QCOMPARE(*back, expected);
}

void KeyedArchiveTest::recordsRoundTrip_data() {
    QTest::addColumn<Format>("format");
    for (const auto &[name, format] : formats)
        QTest::newRow(name) << format;
}

void KeyedArchiveTest::recordsRoundTrip() {
    QFETCH(Format, format);
    const std::shared_ptr<Folder> folder = sampleFolder();
    QString error;
    const std::optional<QByteArray> data =
        KeyedArchiver::archivedData(codable(folder), "root", format, &error);
    QVERIFY2(data, qPrintable(error));

    // The class record carries the whole chain.
    const QVariantList objects = PropertyList::fromData(*data)->toMap().value("$objects").toList();
    QVERIFY(objects.contains(QVariant(QVariantMap{
        {"$classname", QString("KTFolder")},
        {"$classes", QVariantList{QString("KTFolder"), QString("KTBase"), QString("NSObject")}}})));

    const std::optional<QVariant> back = KeyedUnarchiver::unarchivedObject(*data, "root", &error);
    QVERIFY2(back, qPrintable(error));
    const auto read = std::dynamic_pointer_cast<Folder>(back->value<CodablePtr>());
    QVERIFY(read);
    // Decoding builds a new object; it must not hand back the instance that was archived.
    QVERIFY(read != folder);
    QCOMPARE(read->name, folder->name);
    QCOMPARE(read->count, folder->count);
    QCOMPARE(read->big, folder->big);
    QCOMPARE(read->flag, true);
    // Exact comparison: 0.1 must survive both the binary and the XML format unchanged.
    QCOMPARE(read->ratio, 0.1);
    QCOMPARE(read->notes.size(), 2);
    QCOMPARE(read->notes[0]->text, "a");
    QCOMPARE(read->notes[0]->stars, 3);
    QCOMPARE(read->notes[1]->text, "b");
    QCOMPARE(read->notes[1]->stars, -4);
    QVERIFY(read->child);
    QCOMPARE(read->child->name, "inner");
    QCOMPARE(read->child->count, -1);
    QCOMPARE(read->child->notes.size(), 1);
    QCOMPARE(read->child->notes[0]->text, "deep");
    // The inner folder never set child or first, so both decode as empty.
    QVERIFY(!read->child->child);
    QVERIFY(!read->child->first.isValid());
    const auto extraNote =
        std::dynamic_pointer_cast<Note>(read->extras.value("note").value<CodablePtr>());
    QVERIFY(extraNote);
    QCOMPARE(extraNote->text, "in a dictionary");
    QCOMPARE(extraNote->stars, 5);
    QCOMPARE(read->extras.value("numbers"), QVariant(QVariantList{1.5, qint64(-5)}));
    QCOMPARE(read->first, QVariant(QStringLiteral("first")));
    QCOMPARE(read->second, QVariant(QVariantList{QStringLiteral("second"), true}));
}

void KeyedArchiveTest::scalarsRoundTrip_data() {
    // Reuses the one-column format rows.
    recordsRoundTrip_data();
}

void KeyedArchiveTest::scalarsRoundTrip() {
    QFETCH(Format, format);
    KeyedArchiver archiver;
    archiver.encodeInt32(std::numeric_limits<qint32>::min(), "int32 min");
    archiver.encodeInt32(std::numeric_limits<qint32>::max(), "int32 max");
    archiver.encodeInt64(std::numeric_limits<qint64>::min(), "int64 min");
    archiver.encodeInt64(std::numeric_limits<qint64>::max(), "int64 max");
    archiver.encodeInt64(-5, "minus five");
    archiver.encodeBool(true, "yes");
    archiver.encodeBool(false, "no");
    archiver.encodeDouble(-0.25, "quarter");
    archiver.encodeInt32(3, "whole");
    QString error;
    const std::optional<QByteArray> data = archiver.finishEncoding(format, &error);
    QVERIFY2(data, qPrintable(error));

    KeyedUnarchiver unarchiver(*data);
    QCOMPARE(unarchiver.decodeInt32("int32 min"), std::numeric_limits<qint32>::min());
    QCOMPARE(unarchiver.decodeInt32("int32 max"), std::numeric_limits<qint32>::max());
    QCOMPARE(unarchiver.decodeInt64("int64 min"), std::numeric_limits<qint64>::min());
    QCOMPARE(unarchiver.decodeInt64("int64 max"), std::numeric_limits<qint64>::max());
    // Written as 64 bits, read as 32: the sign survives.
    QCOMPARE(unarchiver.decodeInt32("minus five"), -5);
    // A 32-bit value widened to 64 bits on read.
    QCOMPARE(unarchiver.decodeInt64("int32 min"), qint64(std::numeric_limits<qint32>::min()));
    QCOMPARE(unarchiver.decodeBool("yes"), true);
    QCOMPARE(unarchiver.decodeBool("no"), false);
    QCOMPARE(unarchiver.decodeDouble("quarter"), -0.25);
    // An integer read through decodeDouble is converted to a real.
    QCOMPARE(unarchiver.decodeDouble("whole"), 3.0);
    QVERIFY(unarchiver.containsValueForKey("no"));
    // None of the cross-width reads above set the failure state, because every value fits.
    QVERIFY2(!unarchiver.hasFailed(), qPrintable(unarchiver.errorString()));
}

void KeyedArchiveTest::missingKeysReadAsZero() {
    // An archiver with nothing encoded still finishes with a valid archive.
    const std::optional<QByteArray> data = KeyedArchiver().finishEncoding(Format::Binary);
    QVERIFY(data);
    KeyedUnarchiver unarchiver(*data);
    QVERIFY(!unarchiver.containsValueForKey("x"));
    // Absent keys are not errors: each decoder answers its zero value, and hasFailed stays false.
    QCOMPARE(unarchiver.decodeInt32("x"), 0);
    QCOMPARE(unarchiver.decodeInt64("x"), 0);
    QCOMPARE(unarchiver.decodeBool("x"), false);
    QCOMPARE(unarchiver.decodeDouble("x"), 0.0);
    QVERIFY(!unarchiver.decodeObject("x").isValid());
    QVERIFY(!unarchiver.decodeObject().isValid());
    QVERIFY(unarchiver.decodeListOf<Note>("x").isEmpty());
    QVERIFY(!unarchiver.hasFailed());

    // A record that wrote nothing reads back with every field at zero.
    const QByteArray empty = encoded(archivedRecord(ArchiveRecord("KTFolder")), Format::Xml);
    QString error;
    // The registry builds a Folder from the class name even though the record has no fields.
    const std::optional<QVariant> back = KeyedUnarchiver::unarchivedObject(empty, "root", &error);
    QVERIFY2(back, qPrintable(error));
    const auto folder = std::dynamic_pointer_cast<Folder>(back->value<CodablePtr>());
    QVERIFY(folder);
    QCOMPARE(folder->name, QString());
    QCOMPARE(folder->count, 0);
    QCOMPARE(folder->big, 0);
    QCOMPARE(folder->flag, false);
    QVERIFY(folder->notes.isEmpty());
    QVERIFY(!folder->child);
}

void KeyedArchiveTest::numbersReadAsEitherKind_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");

    // Other archivers write a flag as an integer or an integer as a boolean.
    QTest::newRow("true read as an int32")
        << "count" << Kind::Bool << QVariant(true) << QVariant(1);
    QTest::newRow("false read as an int32")
        << "count" << Kind::Bool << QVariant(false) << QVariant(0);
    QTest::newRow("true read as an int64")
        << "big" << Kind::Bool << QVariant(true) << QVariant(qint64(1));
    QTest::newRow("1 read as a boolean") << "flag" << Kind::Int32 << QVariant(1) << QVariant(true);
    QTest::newRow("0 read as a boolean") << "flag" << Kind::Int32 << QVariant(0) << QVariant(false);
    // Any nonzero integer, including -1 here and 2^40 below, reads as true.
    QTest::newRow("7 read as a boolean") << "flag" << Kind::Int32 << QVariant(7) << QVariant(true);
    QTest::newRow("-1 read as a boolean")
        << "flag" << Kind::Int32 << QVariant(-1) << QVariant(true);
    QTest::newRow("2^40 read as a boolean")
        << "flag" << Kind::Int64 << QVariant(qint64(1) << 40) << QVariant(true);
}

void KeyedArchiveTest::numbersReadAsEitherKind() {
    QFETCH(QString, key);
    QFETCH(Kind, kind);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);

    // The record is archived once, then its plist is re-encoded in each format, so the same stored
    // kind is read through both.
    const QVariant root = archivedRecord(ArchiveRecord("KTFolder").set(key, kind, stored));
    for (const auto &[name, format] : formats) {
        QString error;
        const std::optional<QVariant> value =
            KeyedUnarchiver::unarchivedObject(encoded(root, format), "root", &error);
        QVERIFY2(value, qPrintable(QStringLiteral("%1: %2").arg(name, error)));
        const auto folder = std::dynamic_pointer_cast<Folder>(value->value<CodablePtr>());
        QVERIFY(folder);
        // Picks the decoded field that matches the row's key.
        const QVariant read = key == QLatin1String("count") ? QVariant(folder->count)
                              : key == QLatin1String("big") ? QVariant(folder->big)
                                                            : QVariant(folder->flag);
        QCOMPARE(read, expected);
    }
}

void KeyedArchiveTest::sequentialAndKeyedMix_data() {
    recordsRoundTrip_data();
}

void KeyedArchiveTest::sequentialAndKeyedMix() {
    QFETCH(Format, format);
    KeyedArchiver archiver;
    // Sequential objects take the keys $0, $1, ... in the order they are encoded; keyed calls
    // between them do not use up a position.
    archiver.encodeObject(QStringLiteral("first"));
    archiver.encodeObject(codable(makeNote("keyed", 2)), "note");
    archiver.encodeObject(qint64(2));
    archiver.encodeInt32(5, "five");
    // A nil still takes a position ($2), so later sequential values keep their places.
    archiver.encodeObject(QVariant());
    archiver.encodeObject(codable(sampleFolder()));
    QString error;
    const std::optional<QByteArray> data = archiver.finishEncoding(format, &error);
    QVERIFY2(data, qPrintable(error));

    const QVariantMap top = PropertyList::fromData(*data)->toMap().value("$top").toMap();
    // QVariantMap orders its keys, which is why the $ keys come first: "first" at $0, 2 at $1, nil
    // at $2 and the folder at $3.
    QCOMPARE(top.keys(), (QStringList{"$0", "$1", "$2", "$3", "five", "note"}));

    KeyedUnarchiver unarchiver(*data);
    // The sequential cursor advances only on decodeObject() with no key, so reading "five" in
    // between does not move it.
    QCOMPARE(unarchiver.decodeObject(), QVariant(QStringLiteral("first")));
    QCOMPARE(unarchiver.decodeInt32("five"), 5);
    QCOMPARE(unarchiver.decodeObject(), QVariant(qint64(2)));
    const auto note =
        std::dynamic_pointer_cast<Note>(unarchiver.decodeObject("note").value<CodablePtr>());
    QVERIFY(note);
    QCOMPARE(note->text, "keyed");
    QVERIFY(!unarchiver.decodeObject().isValid());
    const auto folder =
        std::dynamic_pointer_cast<Folder>(unarchiver.decodeObject().value<CodablePtr>());
    QVERIFY(folder);
    QCOMPARE(folder->first, QVariant(QStringLiteral("first")));
    QCOMPARE(folder->child->name, "inner");
    // Reading past the last sequential value answers an invalid QVariant without setting the
    // failure state.
    QVERIFY(!unarchiver.decodeObject().isValid());
    QVERIFY2(!unarchiver.hasFailed(), qPrintable(unarchiver.errorString()));

    // unarchivedFirstObject reads the value at $0.
    const std::optional<QVariant> first = KeyedUnarchiver::unarchivedFirstObject(*data, &error);
    QVERIFY2(first, qPrintable(error));
    QCOMPARE(*first, QVariant(QStringLiteral("first")));
    const std::optional<QByteArray> keyedOnly =
        KeyedArchiver::archivedData(QStringLiteral("x"), "root", format);
    // An archive written with a key only has no $0, so this fails and sets the error text.
    QVERIFY(!KeyedUnarchiver::unarchivedFirstObject(*keyedOnly, &error));
    QVERIFY(!error.isEmpty());
}

void KeyedArchiveTest::sharedObjectsStayShared_data() {
    recordsRoundTrip_data();
}

void KeyedArchiveTest::sharedObjectsStayShared() {
    QFETCH(Format, format);
    const auto shared = makeNote("shared", 1);
    auto folder = std::make_shared<Folder>();
    // The first two notes are the same object; the third is an equal but separate one. The shared
    // note is also referenced from extras, from first and from a top-level key.
    folder->notes = {shared, shared, makeNote("shared", 1)};
    folder->extras = {{"again", codable(shared)}};
    folder->first = codable(shared);

    KeyedArchiver archiver;
    archiver.encodeObject(codable(folder), "folder");
    archiver.encodeObject(codable(shared), "note");
    QString error;
    const std::optional<QByteArray> data = archiver.finishEncoding(format, &error);
    QVERIFY2(data, qPrintable(error));
    // Each object is stored once however often it is referenced, so there are two KTNote entries:
    // the shared note and its look-alike.
    QCOMPARE(storedCount(*data, "KTNote"), 2);

    KeyedUnarchiver unarchiver(*data);
    const auto read =
        std::dynamic_pointer_cast<Folder>(unarchiver.decodeObject("folder").value<CodablePtr>());
    const auto note =
        std::dynamic_pointer_cast<Note>(unarchiver.decodeObject("note").value<CodablePtr>());
    QVERIFY(read && note);
    QCOMPARE(read->notes.size(), 3);
    // Pointer comparison: every reference to the shared note, across separate decodeObject calls
    // on one unarchiver, resolves to the single decoded instance.
    QCOMPARE(read->notes[0], note);
    QCOMPARE(read->notes[1], note);
    // Equal contents do not merge objects, so the look-alike stays distinct.
    QVERIFY(read->notes[2] != note);
    QCOMPARE(read->notes[2]->text, "shared");
    QCOMPARE(read->extras.value("again").value<CodablePtr>(), CodablePtr(note));
    QCOMPARE(read->first.value<CodablePtr>(), CodablePtr(note));
}

void KeyedArchiveTest::dollarKeysDoNotClash_data() {
    recordsRoundTrip_data();
}

void KeyedArchiveTest::dollarKeysDoNotClash() {
    QFETCH(Format, format);
    KeyedArchiver archiver;
    archiver.encodeObject(QStringLiteral("sequential"));
    // A user key "$0" and the sequential value in position 0 must both survive. So must a user key
    // "$class", both at the top level and inside a record.
    archiver.encodeObject(QStringLiteral("keyed"), "$0");
    archiver.encodeInt32(7, "$class");
    ArchiveRecord record("KTNote");
    // The record is written with the KTNote class and an extra field named $class holding 9. It
    // must still decode as a Note through its real class reference.
    record.set("$class", Kind::Int32, 9).set("text", Kind::Object, QStringLiteral("t"));
    archiver.encodeObject(codable(std::make_shared<ArchiveRecord>(record)), "record");
    QString error;
    const std::optional<QByteArray> data = archiver.finishEncoding(format, &error);
    QVERIFY2(data, qPrintable(error));

    KeyedUnarchiver unarchiver(*data);
    QCOMPARE(unarchiver.decodeObject("$0"), QVariant(QStringLiteral("keyed")));
    // The sequential value is still found even though a user key "$0" was written.
    QCOMPARE(unarchiver.decodeObject(), QVariant(QStringLiteral("sequential")));
    QCOMPARE(unarchiver.decodeInt32("$class"), 7);
    const auto note =
        std::dynamic_pointer_cast<Note>(unarchiver.decodeObject("record").value<CodablePtr>());
    QVERIFY2(note, qPrintable(unarchiver.errorString()));
    QCOMPARE(note->text, "t");
}

void KeyedArchiveTest::referencesInEitherForm() {
    // XML turns every reference into a {"CF$UID": n} dictionary.
    const std::shared_ptr<Folder> folder = sampleFolder();
    const std::optional<QByteArray> xml =
        KeyedArchiver::archivedData(codable(folder), "root", Format::Xml);
    QVERIFY(xml);
    // The archiver name and the version number 100000 are written as plain values, the same ones
    // archiveRoot puts into hand-built archives.
    QVERIFY(xml->contains("<key>CF$UID</key>"));
    QVERIFY(xml->contains("<string>NSKeyedArchiver</string>"));
    QVERIFY(xml->contains("<integer>100000</integer>"));

    // A binary archive may hold references in the dictionary form too.
    const QVariant cfUid1 = QVariantMap{{"CF$UID", 1}};
    // Object 1 is the note. Its class points to index 3 and its text to index 2, both through
    // CF$UID maps, while stars is stored inline as a plain number.
    const QVariantMap root =
        archiveRoot({"$null",
                     QVariantMap{{"$class", QVariantMap{{"CF$UID", 3}}},
                                 {"text", QVariantMap{{"CF$UID", 2}}},
                                 {"stars", 4}},
                     QStringLiteral("from a dictionary reference"), classRecord("KTNote")},
                    {{"root", cfUid1}});
    QString error;
    const std::optional<QVariant> back =
        KeyedUnarchiver::unarchivedObject(encoded(root, Format::Binary), "root", &error);
    QVERIFY2(back, qPrintable(error));
    const auto note = std::dynamic_pointer_cast<Note>(back->value<CodablePtr>());
    QVERIFY(note);
    QCOMPARE(note->text, "from a dictionary reference");
    QCOMPARE(note->stars, 4);
}

void KeyedArchiveTest::classFormsOfOtherArchivers() {
    // A dictionary written in a foreign form. Object 1 holds NS.keys and NS.objects as parallel
    // reference lists. The keys point at the texts at indexes 2 to 4, and the values at a mutable
    // string, a data object and a date, each with its own class record.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>$archiver</key><string>NSKeyedArchiver</string>
	<key>$objects</key>
	<array>
		<string>$null</string>
		<dict>
			<key>$class</key><dict><key>CF$UID</key><integer>7</integer></dict>
			<key>NS.keys</key>
			<array>
				<dict><key>CF$UID</key><integer>2</integer></dict>
				<dict><key>CF$UID</key><integer>3</integer></dict>
				<dict><key>CF$UID</key><integer>4</integer></dict>
			</array>
			<key>NS.objects</key>
			<array>
				<dict><key>CF$UID</key><integer>5</integer></dict>
				<dict><key>CF$UID</key><integer>8</integer></dict>
				<dict><key>CF$UID</key><integer>10</integer></dict>
			</array>
		</dict>
		<string>text</string>
		<string>bytes</string>
		<string>when</string>
		<dict>
			<key>$class</key><dict><key>CF$UID</key><integer>6</integer></dict>
			<key>NS.string</key><string>mutable text</string>
		</dict>
		<dict>
			<key>$classname</key><string>NSMutableString</string>
			<key>$classes</key><array><string>NSMutableString</string><string>NSString</string><string>NSObject</string></array>
		</dict>
		<dict>
			<key>$classname</key><string>NSDictionary</string>
			<key>$classes</key><array><string>NSDictionary</string><string>NSObject</string></array>
		</dict>
		<dict>
			<key>$class</key><dict><key>CF$UID</key><integer>9</integer></dict>
			<key>NS.data</key><data>AAH/</data>
		</dict>
		<dict>
			<key>$classname</key><string>NSData</string>
			<key>$classes</key><array><string>NSData</string><string>NSObject</string></array>
		</dict>
		<dict>
			<key>$class</key><dict><key>CF$UID</key><integer>11</integer></dict>
			<key>NS.time</key><real>-31622400.5</real>
		</dict>
		<dict>
			<key>$classname</key><string>NSDate</string>
			<key>$classes</key><array><string>NSDate</string><string>NSObject</string></array>
		</dict>
	</array>
	<key>$top</key>
	<dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>
	<key>$version</key><integer>100000</integer>
</dict>
</plist>
)";
    QString error;
    const std::optional<QVariant> back = KeyedUnarchiver::unarchivedObject(xml, "root", &error);
    QVERIFY2(back, qPrintable(error));
    // NS.time -31622400.5 is 366 days (31622400 s) and half a second before the decoder's
    // reference instant. Expecting 2000-01-01 minus 500 ms therefore fixes that reference at
    // 2001-01-01 UTC.
    const QVariantMap expected{
        {"text", QStringLiteral("mutable text")},
        {"bytes", QByteArray("\x00\x01\xFF", 3)},
        {"when", QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(-500)}};
    // The dictionary decodes to a plain QVariantMap with text, byte-array and date values.
    QCOMPARE(back->toMap(), expected);
}

void KeyedArchiveTest::nestingLimit() {
    // nestedLists(limit) has exactly limit list levels and must round-trip. One level more is
    // refused while archiving, before any decoding.
    const int limit = KeyedUnarchiver::maximumNesting;
    for (const auto &[name, format] : formats) {
        QString error;
        const std::optional<QByteArray> data =
            KeyedArchiver::archivedData(nestedLists(limit), "root", format, &error);
        QVERIFY2(data, qPrintable(error));
        const std::optional<QVariant> back =
            KeyedUnarchiver::unarchivedObject(*data, "root", &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(*back, nestedLists(limit));

        QVERIFY(!KeyedArchiver::archivedData(nestedLists(limit + 1), "root", format, &error));
        // The refusal's error text must mention nesting.
        QVERIFY(error.contains("nested"));
    }
}

void KeyedArchiveTest::unarchivableValuesAreRefused_data() {
    QTest::addColumn<QVariant>("value");

    // None of these values has an archive form. The whole archive fails, even when the bad value
    // sits inside a list.
    QTest::newRow("point") << QVariant(QPoint(1, 2));
    QTest::newRow("point inside a list") << QVariant(QVariantList{1, QPoint(1, 2)});
    // The quint64 maximum does not fit the signed 64-bit integers that archives hold.
    QTest::newRow("unsigned beyond int64") << QVariant(std::numeric_limits<quint64>::max());
    QTest::newRow("invalid date") << QVariant(QDateTime());
    QTest::newRow("text with NUL") << QVariant(QString::fromLatin1("a\0b", 3));
    // A bare UID, the form references take inside an archive, is refused as a value of its own.
    QTest::newRow("bare reference") << uid(1);
}

void KeyedArchiveTest::unarchivableValuesAreRefused() {
    QFETCH(QVariant, value);
    for (const auto &[name, format] : formats) {
        QString error;
        QVERIFY(!KeyedArchiver::archivedData(value, "root", format, &error));
        QVERIFY(!error.isEmpty());
    }
}

void KeyedArchiveTest::nothingIsAddedAfterFinishing() {
    KeyedArchiver archiver;
    // finishEncoding succeeds once. Any encode after it makes the next finish fail with an error
    // that mentions "finished".
    QVERIFY(archiver.finishEncoding(Format::Binary));
    archiver.encodeInt32(1, "late");
    QString error;
    QVERIFY(!archiver.finishEncoding(Format::Binary, &error));
    QVERIFY(error.contains("finished"));
}

void KeyedArchiveTest::hostileArchivesAreRefused_data() {
    QTest::addColumn<QVariant>("archive");
    // Each row gives an archive and a substring its refusal error must contain. A QByteArray
    // archive is fed in unchanged; any other is first encoded in both formats.
    QTest::addColumn<QString>("reason");

    const QVariant fine = archiveRoot({"$null", QStringLiteral("fine")});
    QTest::newRow("not a property list") << QVariant(QByteArray("hello")) << "not an archive";
    QTest::newRow("truncated binary")
        << QVariant(encoded(fine, Format::Binary).chopped(10)) << "not an archive";
    QTest::newRow("root is a list") << QVariant(QVariantList{1}) << "root";
    QTest::newRow("no $objects") << QVariant(QVariantMap{{"$top", QVariantMap{{"root", uid(1)}}}})
                                 << "$objects";
    QTest::newRow("$objects is a text")
        << QVariant(QVariantMap{{"$top", QVariantMap()}, {"$objects", "x"}}) << "$objects";
    QTest::newRow("$top is a list") << QVariant(QVariantMap{{"$top", QVariantList{uid(1)}},
                                                            {"$objects", QVariantList{"$null"}}})
                                    << "$top";
    // Index 0 is the $null placeholder, and the top map only has "other", so there is no "root".
    QTest::newRow("no object under the key")
        << QVariant(archiveRoot({"$null"}, {{"other", uid(0)}})) << "nothing under";
    QTest::newRow("key holds a number")
        << QVariant(archiveRoot({"$null"}, {{"root", 5}})) << "does not hold an object";
    // Index 9 is past the one-entry object table. The next row checks that an index of 0xFFFFFFFF
    // is refused by the same range check.
    QTest::newRow("reference out of range")
        << QVariant(archiveRoot({"$null"}, {{"root", uid(9)}})) << "out of range";
    QTest::newRow("huge reference")
        << QVariant(archiveRoot({"$null"}, {{"root", uid(0xFFFFFFFFu)}})) << "out of range";
    // Object 1's child refers back to object 1. The next rows build a two-object loop and a list
    // that contains itself; each must be refused with a cycle error.
    QTest::newRow("record holding itself")
        << QVariant(archiveRoot({"$null", coded(2, {{"child", uid(1)}}), classRecord("KTFolder")}))
        << "contains itself";
    QTest::newRow("records holding each other")
        << QVariant(archiveRoot({"$null", coded(3, {{"child", uid(2)}}),
                                 coded(3, {{"child", uid(1)}}), classRecord("KTFolder")}))
        << "contains itself";
    QTest::newRow("list holding itself")
        << QVariant(archiveRoot(
               {"$null", coded(2, {{"NS.objects", QVariantList{uid(1)}}}), classRecord("NSArray")}))
        << "contains itself";
    // The $class reference must lead to a class record. Here index 2 is a plain text; in the next
    // row it is a map with no $classname.
    QTest::newRow("class is a text")
        << QVariant(archiveRoot({"$null", coded(2), QStringLiteral("KTNote")})) << "class record";
    QTest::newRow("class record without a name")
        << QVariant(archiveRoot({"$null", coded(2), QVariantMap{{"$classes", QVariantList()}}}))
        << "class record";
    // Object 1's class is index 50 (past the table), then index 0 ($null) in the next row, then
    // missing altogether.
    QTest::newRow("class out of range")
        << QVariant(archiveRoot({"$null", coded(50)})) << "has no class";
    QTest::newRow("class is nil") << QVariant(archiveRoot({"$null", coded(0)})) << "has no class";
    QTest::newRow("no class") << QVariant(archiveRoot({"$null", QVariantMap{{"text", uid(0)}}}))
                              << "has no class";
    QTest::newRow("unknown class")
        << QVariant(archiveRoot({"$null", coded(2), classRecord("KTMissing")}))
        << "unknown class \"KTMissing\"";
    // An entry in $objects must be a plain value or a map; a UID or a list stored directly is
    // neither.
    QTest::newRow("stored object is a reference")
        << QVariant(archiveRoot({"$null", uid(1)})) << "neither";
    QTest::newRow("stored object is a list")
        << QVariant(archiveRoot({"$null", QVariantList{1}})) << "neither";
    // NS.objects must be a list of references. This row puts a number in its place; the next puts
    // a number inside the list.
    QTest::newRow("list without its objects")
        << QVariant(archiveRoot({"$null", coded(2, {{"NS.objects", 3}}), classRecord("NSArray")}))
        << "damaged list";
    QTest::newRow("list holding a number")
        << QVariant(archiveRoot(
               {"$null", coded(2, {{"NS.objects", QVariantList{3}}}), classRecord("NSArray")}))
        << "non-reference";
    // NS.keys and NS.objects must be equally long, and each key must resolve to a text. In the
    // second row, index 3 is the number 12.
    QTest::newRow("dictionary of unequal lengths")
        << QVariant(archiveRoot(
               {"$null",
                coded(2, {{"NS.keys", QVariantList{uid(3)}}, {"NS.objects", QVariantList()}}),
                classRecord("NSDictionary"), QStringLiteral("k")}))
        << "damaged dictionary";
    QTest::newRow("dictionary key not a text")
        << QVariant(archiveRoot(
               {"$null",
                coded(2, {{"NS.keys", QVariantList{uid(3)}}, {"NS.objects", QVariantList{uid(3)}}}),
                classRecord("NSDictionary"), 12}))
        << "key that is not a text";
    // Each built-in class needs its payload field with the right type: NS.string for text, NS.data
    // for data, and for dates a finite NS.time within the date range.
    QTest::newRow("text without its string")
        << QVariant(archiveRoot({"$null", coded(2), classRecord("NSString")})) << "damaged text";
    QTest::newRow("data holding a text")
        << QVariant(archiveRoot({"$null", coded(2, {{"NS.data", "x"}}), classRecord("NSData")}))
        << "damaged data";
    QTest::newRow("date not a number")
        << QVariant(archiveRoot({"$null", coded(2, {{"NS.time", "x"}}), classRecord("NSDate")}))
        << "damaged date";
    QTest::newRow("date not finite")
        << QVariant(
               archiveRoot({"$null", coded(2, {{"NS.time", std::nan("")}}), classRecord("NSDate")}))
        << "out of range";
    QTest::newRow("date far away")
        << QVariant(archiveRoot({"$null", coded(2, {{"NS.time", 1e300}}), classRecord("NSDate")}))
        << "out of range";

    // The rows from here on damage one keyed field of a Folder, so the error names that field and
    // comes from a typed decode call.
    QTest::newRow("int32 read from a text")
        << archivedRecord(ArchiveRecord("KTFolder").set("count", Kind::Object, QString("seven")))
        << "\"count\" is not an integer";
    // 2^31 is one above the int32 maximum, and -2^31 - 1 is one below its minimum. Both fit in 64
    // bits, so only decodeInt32 refuses them.
    QTest::newRow("int32 above its range")
        << archivedRecord(ArchiveRecord("KTFolder").set("count", Kind::Int64, qint64(1) << 31))
        << "\"count\" is out of the 32-bit range";
    QTest::newRow("int32 below its range")
        << archivedRecord(
               ArchiveRecord("KTFolder").set("count", Kind::Int64, -(qint64(1) << 31) - 1))
        << "\"count\" is out of the 32-bit range";
    // A real is not accepted as an integer, and 1.0 is not accepted as a boolean, even though
    // integers are (see numbersReadAsEitherKind).
    QTest::newRow("int64 read from a real")
        << QVariant(archiveRoot({"$null", coded(2, {{"big", 2.5}}), classRecord("KTFolder")}))
        << "\"big\" is not an integer";
    QTest::newRow("boolean read from a real")
        << QVariant(archiveRoot({"$null", coded(2, {{"flag", 1.0}}), classRecord("KTFolder")}))
        << "\"flag\" is not a boolean";
    QTest::newRow("boolean read from a text")
        << archivedRecord(ArchiveRecord("KTFolder").set("flag", Kind::Object, QString("yes")))
        << "\"flag\" is not a boolean";
    // name is decoded with decodeObject, which refuses a plain integer.
    QTest::newRow("object read from an integer")
        << archivedRecord(ArchiveRecord("KTFolder").set("name", Kind::Int32, 1))
        << "\"name\" does not hold an object";
    // decodeListOf<Note> refuses a list that also holds a Folder, and also a text where a list
    // should be.
    QTest::newRow("list of another class")
        << archivedRecord(ArchiveRecord("KTFolder")
                              .set("notes", Kind::Object,
                                   QVariantList{codable(makeNote("n", 1)),
                                                codable(std::make_shared<Folder>())}))
        << "another class";
    QTest::newRow("list that is not a list")
        << archivedRecord(ArchiveRecord("KTFolder").set("notes", Kind::Object, QString("x")))
        << "not a list";

    // Deeper than the decoder follows: lists, then records.
    const int depth = KeyedUnarchiver::maximumNesting + 1;
    // Both tables start with $null. Objects 1 to depth each refer to the next, and the last holds
    // an empty list or a nil child. The class record is appended at index depth + 1, where every
    // coded entry points its $class.
    QVariantList lists{"$null"};
    QVariantList folders{"$null"};
    for (int i = 1; i <= depth; ++i) {
        const QVariantList next = i < depth ? QVariantList{uid(quint64(i) + 1)} : QVariantList{};
        lists.append(coded(quint64(depth) + 1, {{"NS.objects", next}}));
        folders.append(
            coded(quint64(depth) + 1, {{"child", i < depth ? uid(quint64(i) + 1) : uid(0)}}));
    }
    lists.append(classRecord("NSArray"));
    folders.append(classRecord("KTFolder"));
    QTest::newRow("lists nested too deeply") << QVariant(archiveRoot(lists)) << "nested too deeply";
    QTest::newRow("records nested too deeply")
        << QVariant(archiveRoot(folders)) << "nested too deeply";
}

void KeyedArchiveTest::hostileArchivesAreRefused() {
    QFETCH(QVariant, archive);
    QFETCH(QString, reason);

    QList<QByteArray> forms;
    if (archive.typeId() == QMetaType::QByteArray)
        forms = {archive.toByteArray()};
    else
        forms = {encoded(archive, Format::Binary), encoded(archive, Format::Xml)};
    for (const QByteArray &data : std::as_const(forms)) {
        // An empty form means encoding failed, which would test the wrong thing.
        QVERIFY(!data.isEmpty());
        QString error;
        QVERIFY(!KeyedUnarchiver::unarchivedObject(data, "root", &error));
        // Prints the actual error when the expected substring is missing.
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
}

void KeyedArchiveTest::afterFailureDecodersAnswerZero() {
    KeyedArchiver archiver;
    archiver.encodeInt64(qint64(1) << 40, "wide");
    archiver.encodeObject(QStringLiteral("text"), "text");
    archiver.encodeInt32(3, "three");
    archiver.encodeBool(true, "yes");
    archiver.encodeObject(QStringLiteral("first"));
    const std::optional<QByteArray> data = archiver.finishEncoding(Format::Binary);
    QVERIFY(data);

    KeyedUnarchiver unarchiver(*data);
    // 1 << 40 is outside the 32-bit range, so this read fails, answers 0 and marks the unarchiver
    // failed.
    QCOMPARE(unarchiver.decodeInt32("wide"), 0);
    QVERIFY(unarchiver.hasFailed());
    const QString firstError = unarchiver.errorString();
    QVERIFY(firstError.contains("wide"));
    // Once failed, every decoder answers its zero value, even for keys that hold valid data.
    QVERIFY(!unarchiver.decodeObject("text").isValid());
    QVERIFY(!unarchiver.decodeObject().isValid());
    QCOMPARE(unarchiver.decodeInt32("three"), 0);
    QCOMPARE(unarchiver.decodeInt64("wide"), 0);
    QCOMPARE(unarchiver.decodeBool("yes"), false);
    QCOMPARE(unarchiver.decodeDouble("three"), 0.0);
    // The first error sticks; a later failWithError does not replace it.
    unarchiver.failWithError("later");
    QCOMPARE(unarchiver.errorString(), firstError);

    // Bytes that are not an archive fail at construction, before any decode call.
    KeyedUnarchiver refused(QByteArray("junk"));
    QVERIFY(refused.hasFailed());
    QVERIFY(!refused.containsValueForKey("text"));
    QVERIFY(!refused.decodeObject("text").isValid());
}

void KeyedArchiveTest::everyCorruptionIsHandled_data() {
    recordsRoundTrip_data();
}

// Every prefix of a valid archive, and every single-byte replacement with each of four values,
// must either decode or fail with error text. No input may crash or fail silently.
void KeyedArchiveTest::everyCorruptionIsHandled() {
    QFETCH(Format, format);
    const std::optional<QByteArray> data =
        KeyedArchiver::archivedData(codable(sampleFolder()), "root", format);
    QVERIFY(data);
    int refused = 0;
    // Returns false only when decoding is refused without any error text.
    auto attempt = [&refused](const QByteArray &damaged) {
        QString error;
        const std::optional<QVariant> object =
            KeyedUnarchiver::unarchivedObject(damaged, "root", &error);
        if (!object) {
            ++refused;
            return !error.isEmpty();
        }
        return true;
    };
    // Prefixes of length 0 to size - 1, none of them the complete archive.
    for (qsizetype length = 0; length < data->size(); ++length)
        QVERIFY(attempt(data->left(length)));
    for (qsizetype at = 0; at < data->size(); ++at) {
        for (char replacement : {'\x00', '\x01', '\x7F', '\xFF'}) {
            QByteArray damaged = *data;
            damaged[at] = replacement;
            QVERIFY(attempt(damaged));
        }
    }
    // The count must exceed the number of prefixes tried, so a decoder that accepted most of the
    // damaged input would fail here.
    QVERIFY(refused > data->size());
}

QTEST_GUILESS_MAIN(KeyedArchiveTest)
#include "tst_keyedarchive.moc"
