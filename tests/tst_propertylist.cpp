/*
 * Tests platform::PropertyList, which turns QVariant trees into binary or XML property lists and
 * back, and also reads and writes them as files. The anonymous-namespace helpers build inputs by
 * hand: XML text, binary files laid out object by object through BinaryLayout with every header
 * field open to change, deep nests, and trees that reuse one object many times. Each slot with a
 * _data partner runs once per row that partner adds; it calls toData, fromData, writeFile or
 * readFile, then checks the value returned or the words in the error text. An interposed
 * plist_new_real records the reals that reach libplist in a shared list, which one test clears and
 * inspects around a single write.
 */
#include "SmallFileSystem.h"
#include "TestHome.h"

#include "Platform/Core/PropertyList.h"
#include "Platform/Core/PropertyListUid.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QtTest>

#include <dlfcn.h>
#include <sys/resource.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>

using platform::PropertyList;
using platform::PropertyListUid;
using Format = PropertyList::Format;

// Registers Format with the meta-type system so QTest::addColumn<Format> can hold it as a column
// and QFETCH can read it back.
Q_DECLARE_METATYPE(PropertyList::Format)

namespace {

// Every real handed to libplist, seen on its way there (the writer's calls come here first).
QList<double> g_realsToLibplist;

} // namespace

// The value is recorded and then forwarded unchanged, so writing behaves the same as without this
// function.
extern "C" void *plist_new_real(double value) {
    using Make = void *(*)(double);
    // RTLD_NEXT finds the next definition of the name after this one in lookup order, which is the
    // library's own; the function-local static does that lookup only on the first call.
    static const auto libplist = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "plist_new_real"));
    // Appended on every call in every test; only realsBeyondTheIntegerRangeInXml clears the list,
    // right before the write it checks, so values from earlier tests never reach its check.
    g_realsToLibplist.append(value);
    return libplist(value);
}

namespace {

// Wrapping the index in PropertyListUid makes the QVariant carry the UID type rather than a plain
// integer, which is what the binary UID rows compare.
QVariant uid(quint64 index) {
    return QVariant::fromValue(PropertyListUid{index});
}

QDateTime utc(qint64 msecsSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC);
}

// Lists nested `levels` deep, the innermost one empty.
QVariant nestedLists(int levels) {
    // The loop wraps levels - 1 times around the empty list, so the result holds exactly levels
    // lists: nestedLists(3) is [[[]]], and levels of 1 or less gives one empty list.
    QVariant value = QVariantList();
    for (int i = 1; i < levels; ++i)
        value = QVariantList{value};
    return value;
}

// The XML twin of nestedLists: levels opening array tags, then as many closing ones, so
// nestedXml(2) gives <array><array></array></array> inside the plist element.
QByteArray nestedXml(int levels) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" +
           QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels) +
           "</plist>";
}

// Writes the low size bytes of value, most significant first, and drops any higher bits: 0x0102
// gives 01 02 with size 2 and just 02 with size 1.
void appendBigEndian(QByteArray &out, quint64 value, int size) {
    for (int i = size - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A binary property list assembled from raw objects, with every layout field open to
// damage.
struct BinaryLayout {
    explicit BinaryLayout(QList<QByteArray> list = {}) : objects(std::move(list)) {}

    // Object bytes in file order; an object's index in this list is the number that references and
    // root use.
    QList<QByteArray> objects;
    // Bytes per offset-table entry; with the default of 2, every object must start below byte
    // 65536.
    int offsetSize = 2;
    // Only written into the trailer. Objects carry references in whatever width their own bytes
    // use, so a helper that changes this must write its references at the same width, as
    // nestedBinary does with 4.
    int refSize = 1;
    // Index of the top object; 0 is the first object appended.
    quint64 root = 0;
    // When unset, the trailer states the real number of objects.
    std::optional<quint64> objectCount;
    // When unset, the trailer points at the offset table where build places it, right after the
    // last object.
    std::optional<quint64> tableOffset;
    // Replaces the offset of one object.
    std::optional<std::pair<int, quint64>> offsetOverride;

    // Lays out the magic, the objects, the offset table and a 32-byte trailer: six zero bytes, the
    // two sizes, then count, root and table offset in 8 bytes each. For valid = {arrayOf({1}),
    // one}, the objects sit at 8 and 10, the table at 12 with two 2-byte entries, and the trailer
    // at 16, 48 bytes in all; left(20) therefore keeps only part of the trailer.
    QByteArray build() const {
        QByteArray out("bplist00");
        QList<quint64> offsets;
        for (const QByteArray &object : objects) {
            // Each offset is taken before its object is appended, so it is the object's first
            // byte.
            offsets.append(quint64(out.size()));
            out += object;
        }
        // Applied after the real offsets are known, so only the chosen entry changes; its index
        // must lie inside objects.
        if (offsetOverride)
            offsets[offsetOverride->first] = offsetOverride->second;
        const quint64 table = quint64(out.size());
        for (quint64 offset : offsets)
            appendBigEndian(out, offset, offsetSize);
        out += QByteArray(6, '\0');
        out.append(char(offsetSize));
        out.append(char(refSize));
        appendBigEndian(out, objectCount.value_or(quint64(objects.size())), 8);
        appendBigEndian(out, root, 8);
        appendBigEndian(out, tableOffset.value_or(table), 8);
        return out;
    }
};

// One marker byte with the count in its low four bits, then one byte per reference. Callers here
// pass at most two references, each below 256, so both fit.
QByteArray arrayOf(const QList<int> &refs) {
    QByteArray object(1, char(0xA0 | refs.size()));
    for (int ref : refs)
        object.append(char(ref));
    return object;
}

// Arrays nested `levels` deep in binary form, the innermost one empty.
QByteArray nestedBinary(int levels) {
    BinaryLayout layout;
    // 100,000 levels need reference numbers and offsets beyond what one or two bytes hold, so both
    // widths are 4 here.
    layout.refSize = 4;
    layout.offsetSize = 4;
    // Object i is a one-element array whose 4-byte reference names object i + 1; each is 5 bytes,
    // so nestedBinary(3) puts objects at 8, 13 and 18, the last being the empty array, and root 0
    // is the outermost.
    for (int i = 0; i < levels - 1; ++i) {
        QByteArray object("\xA1");
        appendBigEndian(object, quint64(i + 1), 4);
        layout.objects.append(object);
    }
    layout.objects.append(QByteArray("\xA0"));
    return layout.build();
}

// Uses the same XML declaration and plist element as nestedXml.
QByteArray xmlPlist(const QByteArray &body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
}

// A binary plist whose only object is a date `seconds` after 2001.
QByteArray binaryDate(double seconds) {
    // std::bit_cast keeps the double's bits, so NaN, infinities and fractions reach the file
    // exactly as given and the reader's range check decides on them.
    QByteArray object("\x33");
    appendBigEndian(object, std::bit_cast<quint64>(seconds), 8);
    return BinaryLayout({object}).build();
}

// A binary plist whose only object is an integer written in 16 bytes.
QByteArray binaryWideInteger(quint64 high, quint64 low) {
    // The high word is written first: (0, 5) is 5, and (~0, quint64(-5)) is -5 in 128-bit two's
    // complement.
    QByteArray object("\x14");
    appendBigEndian(object, high, 8);
    appendBigEndian(object, low, 8);
    return BinaryLayout({object}).build();
}

// Arrays `levels` deep, each holding `fanOut` references to the next and the last to `leaf`:
// the file holds the leaf once and reads it fanOut^levels times.
QByteArray sharedLeaf(const QByteArray &leaf, int fanOut, int levels) {
    // Level k's array holds fanOut copies of the one-byte reference k + 1, so every reference of a
    // level names the same next object, and the leaf is object number levels. With one-byte
    // references, levels can be at most 255, and the two-byte offsets keep the whole file under 64
    // KB.
    BinaryLayout layout;
    for (int level = 0; level < levels; ++level) {
        // appendBigEndian then writes the count in 2 bytes, so fan-outs up to 65535 fit, such as
        // the 2000 used below.
        QByteArray array("\xAF\x11");
        appendBigEndian(array, quint64(fanOut), 2);
        array += QByteArray(fanOut, char(level + 1));
        layout.objects.append(array);
    }
    layout.objects.append(leaf);
    return layout.build();
}

// An XML dictionary of `keys`, each holding true.
QByteArray xmlDictionary(const QList<QByteArray> &keys) {
    // Every key maps to true, so the reader's work grows with the keys alone; a key listed twice
    // is written twice.
    QByteArray body = "<dict>";
    for (const QByteArray &key : keys)
        body += "<key>" + key + "</key><true/>";
    return xmlPlist(body + "</dict>");
}

// Keys "k0" to "k<count-1>", all different.
QList<QByteArray> distinctKeys(int count) {
    QList<QByteArray> keys;
    for (int i = 0; i < count; ++i)
        keys.append("k" + QByteArray::number(i));
    return keys;
}

// Keys that libplist's hash files alike: "Ez" and "FY" hash the same, and so does any string
// of them of one length.
QList<QByteArray> keysAlike(int count) {
    // Each key is 18 pairs, one per bit of i, so every key is 36 bytes long, and keys differ for
    // each i below 2^18 = 262,144, which covers the 40,000 used.
    QList<QByteArray> keys;
    for (int i = 0; i < count; ++i) {
        QByteArray key;
        for (int bit = 0; bit < 18; ++bit)
            key += (i >> bit) & 1 ? "Ez" : "FY";
        keys.append(key);
    }
    return keys;
}

// The values that are not lists in a tree of lists.
int leafCount(const QVariant &value) {
    // An empty list adds nothing, so nestedLists has 0 leaves at any depth; sharedLeaf(leaf, f, n)
    // read in full gives f^n, such as 16^3 = 4096.
    if (value.typeId() != QMetaType::QVariantList)
        return 1;
    int count = 0;
    for (const QVariant &element : value.toList())
        count += leafCount(element);
    return count;
}

// ru_maxrss is a process-wide peak that only grows, so the difference of two readings shows how
// far one call raised the peak, and it reads 0 if the call stayed under an earlier peak.
qint64 peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux the field is in kilobytes, hence the factor of 1024.
    return qint64(usage.ru_maxrss) * 1024;
}

// One dictionary mixing non-ASCII text, a negative integer, a boolean, a real, bytes including NUL
// and 0xFF, and a nested list. The truncation, corruption and file tests write it and compare
// against it.
QVariantMap sample() {
    return {{"text", QStringLiteral("Grüße ✓ 😀")},
            {"count", qint64(-5)},
            {"flag", true},
            {"ratio", 0.75},
            {"bytes", QByteArray("\x00\x01\xFF", 3)},
            {"list", QVariantList{qint64(1), QStringLiteral("two"), QVariantMap{}}}};
}

} // namespace

// Qt Test runs each private slot as one test; a slot whose name ends in _data runs first, and each
// row it adds runs its partner once.
class PropertyListTest : public QObject {
    Q_OBJECT

private slots:
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void negativeIntegersAreWrittenSigned();
    void sharedObjectsExpandWithinBounds_data();
    void sharedObjectsExpandWithinBounds();
    void largeDictionaries_data();
    void largeDictionaries();
    void valuesAtTheEdgesAreRead_data();
    void valuesAtTheEdgesAreRead();
    void damagedValuesAreRefused_data();
    void damagedValuesAreRefused();
    void readsXmlFromOtherWriters();
    void valuesWithoutPlistFormAreRefused_data();
    void valuesWithoutPlistFormAreRefused();
    void textsWithoutXmlFormAreWrittenInBinaryOnly_data();
    void textsWithoutXmlFormAreWrittenInBinaryOnly();
    void realsBeyondTheIntegerRangeInXml_data();
    void realsBeyondTheIntegerRangeInXml();
    void nestingLimit_data();
    void nestingLimit();
    void hostileDataIsRefused_data();
    void hostileDataIsRefused();
    void everyTruncationIsHandled_data();
    void everyTruncationIsHandled();
    void everyByteCorruptionIsHandled_data();
    void everyByteCorruptionIsHandled();
    void filesRoundTrip_data();
    void filesRoundTrip();
    void failedWriteKeepsTheOldFile();
    void fullDiskKeepsTheOldFile();
    void unreadableFiles();

private:
    // The folder, given by path(), that the file tests write into.
    TestHome m_home;
};

// Every case runs once per format, named "binary ..." or "xml ...". Rows whose expected value
// differs show what the reader gives back: int and uint return as qint64, float as double,
// QStringList as QVariantList, and QVariantHash as QVariantMap.
void PropertyListTest::valuesRoundTrip_data() {
    QTest::addColumn<Format>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    // Milliseconds since 1970 with no part-second, so the XML row below that adds 250 ms must come
    // back as exactly this value.
    const qint64 whole = 1700000000000;
    // Long enough that reading its elements one by one from the start would take minutes.
    QVariantList longList;
    for (qint64 i = 0; i < 200000; ++i)
        longList.append(i);
    const QList<std::pair<const char *, Format>> formats{{"binary", Format::Binary},
                                                         {"xml", Format::Xml}};
    for (const auto &entry : formats) {
        // Not a structured binding: clang 14 cannot capture one in a lambda.
        const char *name = entry.first;
        const Format format = entry.second;
        // The lambdas capture name and format by reference; both stay valid because every row is
        // added before the loop moves on.
        auto row = [&](const char *what, const QVariant &value, const QVariant &expected) {
            QTest::addRow("%s %s", name, what) << format << value << expected;
        };
        auto same = [&](const char *what, const QVariant &value) { row(what, value, value); };
        same("text", QStringLiteral("Grüße ✓ 😀 <&>"));
        same("empty text", QString(""));
        same("true", true);
        same("false", false);
        same("zero", qint64(0));
        same("minus five", qint64(-5));
        same("int64 min", std::numeric_limits<qint64>::min());
        same("int64 max", std::numeric_limits<qint64>::max());
        row("int", int(-7), qint64(-7));
        row("uint", 4000000000u, qint64(4000000000));
        same("real", 0.1);
        same("negative real", -2.5e-300);
        same("infinity", std::numeric_limits<double>::infinity());
        // 1.5 is exact as a float, so it compares equal once read back as a double.
        row("float", 1.5f, 1.5);
        same("data", QByteArray("\x00\x01\xFFxyz", 6));
        same("empty data", QByteArray(""));
        same("date", utc(whole));
        same("date before 2001", utc(946684800000));
        same("list", QVariant(QVariantList{qint64(1), QStringLiteral("a"), QVariantList{}}));
        row("string list", QStringList{"a", "b"},
            QVariantList{QStringLiteral("a"), QStringLiteral("b")});
        same("long list", longList);
        same("dictionary", sample());
        row("hash", QVariantHash{{"k", true}}, QVariantMap{{"k", true}});
        same("empty dictionary", QVariantMap());
    }
    // Binary dates keep milliseconds, also before the plist epoch; XML keeps whole seconds.
    QTest::addRow("binary date with ms")
        << Format::Binary << QVariant(utc(whole + 250)) << QVariant(utc(whole + 250));
    // 100,250 ms before the plist epoch: a negative count of seconds with a fraction, which must
    // still come back to the millisecond.
    QTest::addRow("binary date with ms before 2001")
        << Format::Binary << QVariant(utc(978307200000 - 100250))
        << QVariant(utc(978307200000 - 100250));
    QTest::addRow("xml date with ms")
        << Format::Xml << QVariant(utc(whole + 250)) << QVariant(utc(whole));
    // A UID keeps its type in binary; XML writes it as a {"CF$UID": n} dictionary.
    QTest::addRow("binary uid") << Format::Binary << uid(42) << uid(42);
    // 0xFFFFFFFF is the largest UID written here; 2^32 is refused in
    // valuesWithoutPlistFormAreRefused.
    QTest::addRow("binary uid 32 bits") << Format::Binary << uid(0xFFFFFFFFu) << uid(0xFFFFFFFFu);
    QTest::addRow("xml uid") << Format::Xml << uid(42)
                             << QVariant(QVariantMap{{"CF$UID", qint64(42)}});
}

// Writes the value, reads the bytes back, and requires both the type and the value of expected, so
// an int written must return as qint64 and not merely as an equal number.
void PropertyListTest::valuesRoundTrip() {
    QFETCH(Format, format);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    QString error;
    const std::optional<QByteArray> data = PropertyList::toData(value, format, &error);
    QVERIFY2(data, qPrintable(error));
    // Binary output must start with the magic, and XML output must not.
    QCOMPARE(data->startsWith("bplist00"), format == Format::Binary);
    const std::optional<QVariant> back = PropertyList::fromData(*data, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->typeId(), expected.typeId());
    QCOMPARE(*back, expected);
}

void PropertyListTest::negativeIntegersAreWrittenSigned() {
    const QVariantList values{qint64(-5), std::numeric_limits<qint64>::min()};
    const std::optional<QByteArray> xml = PropertyList::toData(values, Format::Xml);
    QVERIFY(xml);
    // The XML form writes the signed decimal value, all the way down to int64 min.
    QVERIFY(xml->contains("<integer>-5</integer>"));
    QVERIFY(xml->contains("<integer>-9223372036854775808</integer>"));

    // Binary: an 8-byte integer object (0x13) holding the two's complement of -5.
    const std::optional<QByteArray> binary = PropertyList::toData(qint64(-5), Format::Binary);
    QVERIFY(binary);
    QVERIFY(binary->contains(QByteArray::fromHex("13fffffffffffffffb")));
}

void PropertyListTest::sharedObjectsExpandWithinBounds_data() {
    QTest::addColumn<QByteArray>("data");
    // The leaves read, 0 when the file is refused.
    QTest::addColumn<int>("leaves");

    // Leaves for the rows below: a 1 KB text, a 4 KB data object, a text of 512 two-byte units,
    // and a two-byte number object.
    const QByteArray text = QByteArray::fromHex("5f110400") + QByteArray(1024, 'a');
    const QByteArray data = QByteArray::fromHex("4f111000") + QByteArray(4096, '\x5A');
    QByteArray wideText = QByteArray::fromHex("6f110200");
    for (int i = 0; i < 512; ++i)
        wideText += QByteArray("\x00\xE9", 2);
    const QByteArray number("\x10\x07");
    // Some hundred bytes to 16 KB on disk, gigabytes once every reference is a copy.
    QTest::newRow("text of 1 KB read 16^5 times") << sharedLeaf(text, 16, 5) << 0;
    QTest::newRow("data of 4 KB read 32^4 times") << sharedLeaf(data, 32, 4) << 0;
    QTest::newRow("UTF-16 text read 16^5 times") << sharedLeaf(wideText, 16, 5) << 0;
    QTest::newRow("number read 2000^2 times") << sharedLeaf(number, 2000, 2) << 0;
    QTest::newRow("text of 1 KB read 16^3 times") << sharedLeaf(text, 16, 3) << 4096;
    QTest::newRow("number read 1000 times") << sharedLeaf(number, 1000, 1) << 1000;
}

void PropertyListTest::sharedObjectsExpandWithinBounds() {
    QFETCH(QByteArray, data);
    QFETCH(int, leaves);

    // Taken before reading, so the check after a refusal sees only the growth this call caused.
    const qint64 peakBefore = peakResidentBytes();
    QString error;
    const std::optional<QVariant> value = PropertyList::fromData(data, &error);
    if (leaves == 0) {
        QVERIFY(!value);
        QVERIFY2(error.contains("too large"), qPrintable(error));
        // Refused before anything is expanded.
        QVERIFY(peakResidentBytes() - peakBefore < qint64(64) << 20);
        return;
    }
    QVERIFY2(value, qPrintable(error));
    // An accepted file must expand in full: the leaf count equals fanOut^levels.
    QCOMPARE(leafCount(*value), leaves);
}

void PropertyListTest::largeDictionaries_data() {
    QTest::addColumn<QByteArray>("data");
    // The keys read, 0 when the file is refused.
    QTest::addColumn<int>("keys");

    // 100,000 different keys are read in full, so dictionary size alone does not cause a refusal.
    QTest::newRow("100,000 keys") << xmlDictionary(distinctKeys(100000)) << 100000;
    // libplist took 18 and 21 seconds on these 2 MB.
    QTest::newRow("40,000 keys alike") << xmlDictionary(keysAlike(40000)) << 0;
    // 10,000 different keys, then "k9999" 100,000 more times: 110,000 entries naming only 10,000
    // keys, which must be refused rather than read as a map of 10,000.
    QList<QByteArray> repeated = distinctKeys(10000);
    for (int i = 0; i < 100000; ++i)
        repeated.append(repeated.at(9999));
    QTest::newRow("a key given 100,000 times") << xmlDictionary(repeated) << 0;
}

void PropertyListTest::largeDictionaries() {
    QFETCH(QByteArray, data);
    QFETCH(int, keys);
    QString error;
    const std::optional<QVariant> value = PropertyList::fromData(data, &error);
    if (keys == 0) {
        QVERIFY(!value);
        QVERIFY2(error.contains("too large"), qPrintable(error));
        return;
    }
    QVERIFY2(value, qPrintable(error));
    // The map size must equal the keys written, so any dropped or merged key shows here.
    QCOMPARE(value->toMap().size(), keys);
}

void PropertyListTest::valuesAtTheEdgesAreRead_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QVariant>("expected");

    // Dates are held as whole seconds since 2001 in 32 bits.
    const qint64 first = (978307200 - 2147483648LL) * 1000;
    const qint64 last = (978307200 + 2147483647LL) * 1000;
    QTest::newRow("xml date at the first second")
        << xmlPlist("<date>1932-12-13T20:45:52Z</date>") << QVariant(utc(first));
    QTest::newRow("xml date at the last second")
        << xmlPlist("<date>2069-01-19T03:14:07Z</date>") << QVariant(utc(last));
    // Whitespace before the date text is skipped rather than refused.
    QTest::newRow("xml date after blanks")
        << xmlPlist("<date>\n\t2020-02-29T12:30:00Z</date>")
        << QVariant(QDateTime(QDate(2020, 2, 29), QTime(12, 30), Qt::UTC));
    QTest::newRow("binary date at the first second")
        << binaryDate(-2147483648.0) << QVariant(utc(first));
    // A fraction inside the last second is kept: 2147483647.5 s reads as last plus 500 ms.
    QTest::newRow("binary date in the last second")
        << binaryDate(2147483647.5) << QVariant(utc(last + 500));
    QTest::newRow("binary integer in 16 bytes") << binaryWideInteger(0, 5) << QVariant(qint64(5));
    // An all-ones high word with -5 in the low word is -5 in 128 bits, which fits 64 bits and is
    // accepted.
    QTest::newRow("binary negative integer in 16 bytes")
        << binaryWideInteger(~quint64(0), quint64(-5)) << QVariant(qint64(-5));
    QTest::newRow("xml integer int64 min") << xmlPlist("<integer>-9223372036854775808</integer>")
                                           << QVariant(std::numeric_limits<qint64>::min());
}

void PropertyListTest::valuesAtTheEdgesAreRead() {
    QFETCH(QByteArray, data);
    QFETCH(QVariant, expected);
    QString error;
    const std::optional<QVariant> value = PropertyList::fromData(data, &error);
    QVERIFY2(value, qPrintable(error));
    QCOMPARE(*value, expected);
}

// Each row pairs bytes with a phrase the error must contain, so the reader must not only refuse
// but also say why.
void PropertyListTest::damagedValuesAreRefused_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");

    const QString dateRange = QStringLiteral("date out of range");
    const QString damagedDate = QStringLiteral("damaged date");
    const QString wideInteger = QStringLiteral("integer beyond 64 bits");
    const auto xmlDate = [](const QByteArray &text) {
        return xmlPlist("<date>" + text + "</date>");
    };
    const auto xmlInteger = [](const QByteArray &text) {
        return xmlPlist("<integer>" + text + "</integer>");
    };

    // libplist answered these as 1932-12-13 after converting them with undefined behaviour.
    QTest::newRow("xml date in the year 9999") << xmlDate("9999-01-01T00:00:00Z") << dateRange;
    QTest::newRow("xml date a second after the last")
        << xmlDate("2069-01-19T03:14:08Z") << dateRange;
    QTest::newRow("xml date a second before the first")
        << xmlDate("1932-12-13T20:45:51Z") << dateRange;
    QTest::newRow("xml date in the year 1") << xmlDate("0001-01-01T00:00:00Z") << dateRange;
    QTest::newRow("binary date of 1e300") << binaryDate(1e300) << dateRange;
    QTest::newRow("binary date of -1e300") << binaryDate(-1e300) << dateRange;
    QTest::newRow("binary date not a number") << binaryDate(std::nan("")) << dateRange;
    QTest::newRow("binary date at infinity")
        << binaryDate(std::numeric_limits<double>::infinity()) << dateRange;
    // Binary bounds match the XML ones: -2^31 s and 2147483647.5 s are read, while 2^31 s and
    // -2^31 - 0.5 s are refused.
    QTest::newRow("binary date a second after the last") << binaryDate(2147483648.0) << dateRange;
    QTest::newRow("binary date just before the first") << binaryDate(-2147483648.5) << dateRange;
    // libplist read these as 1970 or 2001, or another day than written.
    QTest::newRow("xml date that is not a date") << xmlDate("yesterday") << damagedDate;
    QTest::newRow("xml empty date") << xmlPlist("<date/>") << damagedDate;
    QTest::newRow("xml date without its time") << xmlDate("2020-02-29") << damagedDate;
    QTest::newRow("xml date of February 30") << xmlDate("2020-02-30T00:00:00Z") << damagedDate;
    // libplist reads the raw text: an entity or comment would make it read another date.
    QTest::newRow("xml date holding an entity")
        << xmlDate("2&#48;20-02-29T12:30:00Z") << damagedDate;
    QTest::newRow("xml date holding a comment")
        << xmlDate("9999<!-- -->-01-01T00:00:00Z") << damagedDate;

    // libplist read these as wrapped negative numbers or cut them to 64 bits, without error.
    QTest::newRow("xml integer 2^63") << xmlInteger("9223372036854775808") << wideInteger;
    QTest::newRow("xml integer 10^20") << xmlInteger("100000000000000000000") << wideInteger;
    QTest::newRow("xml integer below -2^63") << xmlInteger("-9223372036854775809") << wideInteger;
    QTest::newRow("xml integer -10^20") << xmlInteger("-100000000000000000000") << wideInteger;
    QTest::newRow("xml hexadecimal integer 2^64")
        << xmlInteger("0x10000000000000000") << wideInteger;
    // 2^63 has a zero high word yet does not fit a signed 64-bit value, so a zero high word alone
    // does not make a 16-byte integer acceptable.
    QTest::newRow("binary integer 2^63 in 16 bytes")
        << binaryWideInteger(0, quint64(1) << 63) << wideInteger;
    QTest::newRow("binary integer 10^20 in 16 bytes")
        << binaryWideInteger(5, 0x6BC75E2D63100000) << wideInteger;
    // An all-ones high word with ~2^63 below it is -2^63 - 1, one less than int64 min.
    QTest::newRow("binary integer below -2^63 in 16 bytes")
        << binaryWideInteger(~quint64(0), ~(quint64(1) << 63)) << wideInteger;
    // A number inside a CDATA section is refused as a damaged integer, not read as the number it
    // holds.
    QTest::newRow("xml integer in a section")
        << xmlInteger("<![CDATA[9223372036854775808]]>") << QStringLiteral("damaged integer");
}

void PropertyListTest::damagedValuesAreRefused() {
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!PropertyList::fromData(data, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

// Hand-written XML with a DOCTYPE, a comment, entities, tabs and newlines, and data text split
// over lines must read as the plain values in expected.
void PropertyListTest::readsXmlFromOtherWriters() {
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- written by hand -->
<dict>
	<key>name</key>
	<string>a &amp; b &lt;c&gt;</string>
	<key>count</key>
	<integer>-12</integer>
	<key>ratio</key>
	<real>2.5</real>
	<key>on</key>
	<true/>
	<key>off</key>
	<false/>
	<key>when</key>
	<date>2020-02-29T12:30:00Z</date>
	<key>bytes</key>
	<data>
	AAH/
	</data>
	<key>list</key>
	<array>
		<integer>1</integer>
		<dict/>
	</array>
</dict>
</plist>
)";
    QString error;
    const std::optional<QVariant> value = PropertyList::fromData(xml, &error);
    QVERIFY2(value, qPrintable(error));
    const QVariantMap expected{{"name", QStringLiteral("a & b <c>")},
                               {"count", qint64(-12)},
                               {"ratio", 2.5},
                               {"on", true},
                               {"off", false},
                               {"when", QDateTime(QDate(2020, 2, 29), QTime(12, 30), Qt::UTC)},
                               {"bytes", QByteArray("\x00\x01\xFF", 3)},
                               {"list", QVariantList{qint64(1), QVariantMap()}}};
    // Comparing whole maps also fails on any extra key.
    QCOMPARE(value->toMap(), expected);
}

void PropertyListTest::valuesWithoutPlistFormAreRefused_data() {
    QTest::addColumn<QVariant>("value");

    // Each value lacks a plist form: an invalid QVariant, alone or nested, an unsigned above int64
    // max, NUL in a text or key, invalid or out-of-range dates, a type with no plist kind, or a
    // UID needing more than 32 bits.
    QTest::newRow("nil") << QVariant();
    QTest::newRow("nil inside a list") << QVariant(QVariantList{1, QVariant()});
    QTest::newRow("unsigned beyond int64") << QVariant(std::numeric_limits<quint64>::max());
    QTest::newRow("text with NUL") << QVariant(QString::fromLatin1("a\0b", 3));
    QTest::newRow("key with NUL") << QVariant(QVariantMap{{QString::fromLatin1("a\0b", 3), 1}});
    QTest::newRow("invalid date") << QVariant(QDateTime());
    QTest::newRow("date after 2069")
        << QVariant(QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
    QTest::newRow("date before 1933")
        << QVariant(QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC));
    QTest::newRow("point") << QVariant(QPoint(1, 2));
    QTest::newRow("uid beyond 32 bits") << uid(quint64(1) << 32);
}

void PropertyListTest::valuesWithoutPlistFormAreRefused() {
    QFETCH(QVariant, value);
    // Both writers must refuse and set a message; one bad value nested in a list fails the whole
    // write.
    for (Format format : {Format::Binary, Format::Xml}) {
        QString error;
        QVERIFY(!PropertyList::toData(value, format, &error));
        QVERIFY(!error.isEmpty());
    }
}

void PropertyListTest::textsWithoutXmlFormAreWrittenInBinaryOnly_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("character");

    // The character column is the offending character as "U+" and four lower-case hex digits,
    // which the XML error must contain.
    QTest::newRow("control characters in a text")
        << QVariant(QString::fromLatin1("Pencil\x01\x0fketch")) << "U+0001";
    QTest::newRow("control character in a key")
        << QVariant(QVariantMap{{QString::fromLatin1("referenc\x03"), 1}}) << "U+0003";
    QTest::newRow("escape in a nested text")
        << QVariant(QVariantList{QVariantMap{{"k", QString::fromLatin1("\x1b[0m")}}}) << "U+001b";
    QTest::newRow("U+FFFF") << QVariant(QString(QChar(0xFFFF))) << "U+ffff";
}

// Found by fuzzing: a binary plist holding such a text was read, and written as XML that no
// reader takes.
void PropertyListTest::textsWithoutXmlFormAreWrittenInBinaryOnly() {
    QFETCH(QVariant, value);
    QFETCH(QString, character);

    QString error;
    // The XML writer refuses and names the character and XML; the binary writer takes the same
    // value, and it must read back equal.
    QVERIFY(!PropertyList::toData(value, Format::Xml, &error));
    QVERIFY2(error.contains(character) && error.contains("XML"), qPrintable(error));
    const std::optional<QByteArray> binary = PropertyList::toData(value, Format::Binary, &error);
    QVERIFY2(binary, qPrintable(error));
    const std::optional<QVariant> back = PropertyList::fromData(*binary, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(*back, value);
}

void PropertyListTest::realsBeyondTheIntegerRangeInXml_data() {
    QTest::addColumn<double>("real");
    const double huge = std::numeric_limits<double>::max();
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("-1e300") << -1e300;
    QTest::newRow("2^63") << 0x1p63;
    QTest::newRow("-2^64") << -0x1p64;
    QTest::newRow("largest") << huge;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity();
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
}

// Found by fuzzing: libplist's XML writer sizes a real through a cast to a 64-bit integer,
// undefined for these. They never reach it through that path, and still come back whole.
void PropertyListTest::realsBeyondTheIntegerRangeInXml() {
    QFETCH(double, real);
    // The tested real sits two lists deep, between ordinary reals, next to a text that spells a
    // real element; all of them must come back where they were.
    const QVariant value(QVariantMap{{"aspects", QVariantList{QVariantList{0.75, real, 1.5}}},
                                     {"name", "<real>1</real>"}});
    // Cleared here so only reals handed over by this one write are checked.
    g_realsToLibplist.clear();
    QString error;
    const std::optional<QByteArray> data = PropertyList::toData(value, Format::Xml, &error);
    QVERIFY2(data, qPrintable(error));
    // Every real passed to plist_new_real during the write must lie strictly inside (-2^63, 2^63);
    // the ordinary 0.75 and 1.5 also pass through and meet this.
    for (const double handed : std::as_const(g_realsToLibplist))
        QVERIFY2(handed > -0x1p63 && handed < 0x1p63, qPrintable(QString::number(handed)));

    const std::optional<QVariant> back = PropertyList::fromData(*data, &error);
    QVERIFY2(back, qPrintable(error));
    const QVariantList ratios = back->toMap().value("aspects").toList().value(0).toList();
    QCOMPARE(ratios.size(), 3);
    QCOMPARE(ratios[0], QVariant(0.75));
    // NaN never equals itself, so it is checked with std::isnan instead of QCOMPARE.
    if (std::isnan(real))
        QVERIFY(std::isnan(ratios[1].toDouble()));
    else
        QCOMPARE(ratios[1], QVariant(real));
    QCOMPARE(ratios[2], QVariant(1.5));
    QCOMPARE(back->toMap().value("name"), QVariant("<real>1</real>"));
}

void PropertyListTest::nestingLimit_data() {
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("accepted");

    // 512 levels is the deepest accepted, in both directions and both formats; one more must be
    // refused with an error mentioning "nested".
    QTest::newRow("512 levels") << 512 << true;
    QTest::newRow("513 levels") << 513 << false;
}

void PropertyListTest::nestingLimit() {
    QFETCH(int, levels);
    QFETCH(bool, accepted);

    // First the writers: each must accept or refuse as the row says, and accepted output must read
    // back.
    for (Format format : {Format::Binary, Format::Xml}) {
        QString error;
        const std::optional<QByteArray> data =
            PropertyList::toData(nestedLists(levels), format, &error);
        QCOMPARE(bool(data), accepted);
        if (data)
            QVERIFY2(PropertyList::fromData(*data, &error), qPrintable(error));
        else
            QVERIFY(error.contains("nested"));
    }
    // Then the reader alone, on XML and binary built by hand rather than by the writers.
    for (const QByteArray &data : {nestedXml(levels), nestedBinary(levels)}) {
        QString error;
        const std::optional<QVariant> value = PropertyList::fromData(data, &error);
        QCOMPARE(bool(value), accepted);
        if (value)
            QCOMPARE(*value, nestedLists(levels));
        else
            QVERIFY(error.contains("nested"));
    }
}

void PropertyListTest::hostileDataIsRefused_data() {
    QTest::addColumn<QByteArray>("data");

    // A two-byte object that the valid layouts below use as their leaf.
    const QByteArray one("\x10\x01", 2);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("hello, world");
    QTest::newRow("random bytes") << QByteArray::fromHex("8f3c00ff12e4a7b95d0c6e21");
    QTest::newRow("magic only") << QByteArray("bplist00");
    QTest::newRow("xml not closed") << QByteArray("<plist><array><string>a</string>");
    QTest::newRow("xml unknown entity") << QByteArray("<plist><string>&bogus;</string></plist>");
    // 100,000 levels, far past the 512 limit, in each format.
    QTest::newRow("xml very deep") << nestedXml(100000);
    QTest::newRow("binary very deep") << nestedBinary(100000);

    // A well-formed base: an array referencing object 1, plus the leaf. Each row below copies it
    // or builds a small layout and damages one field.
    BinaryLayout valid({arrayOf({1}), one});
    QTest::newRow("truncated binary") << valid.build().left(20);

    BinaryLayout layout = valid;
    // Entry 1 points at byte 65535 of a 48-byte file; in the next row it points at byte 2, inside
    // the magic.
    layout.offsetOverride = {{1, 0xFFFF}};
    QTest::newRow("object offset beyond the objects") << layout.build();
    layout = valid;
    layout.offsetOverride = {{1, 2}};
    QTest::newRow("object offset inside the header") << layout.build();
    // A reference to object 5 in a file of two objects.
    layout = BinaryLayout({arrayOf({5}), one});
    QTest::newRow("reference to a missing object") << layout.build();
    layout = BinaryLayout({arrayOf({0})});
    // Reference cycles: an array holding itself, then two arrays holding each other, which would
    // recurse without end if followed.
    QTest::newRow("array holding itself") << layout.build();
    layout = BinaryLayout({arrayOf({1}), arrayOf({0})});
    QTest::newRow("arrays holding each other") << layout.build();
    layout = valid;
    layout.root = 7;
    QTest::newRow("root beyond the objects") << layout.build();
    layout = valid;
    // objectCount 100000 against two table entries; the next row claims no objects at all.
    layout.objectCount = 100000;
    QTest::newRow("object count beyond the table") << layout.build();
    layout = valid;
    layout.objectCount = 0;
    QTest::newRow("no objects") << layout.build();
    layout = valid;
    // 2^40 lies far past the end of the file.
    layout.tableOffset = quint64(1) << 40;
    QTest::newRow("table beyond the end") << layout.build();
    layout = valid;
    // Widths the table cannot use: 0-byte offsets, then 9-byte references, wider than the 8 bytes
    // of a 64-bit value.
    layout.offsetSize = 0;
    QTest::newRow("offset size zero") << layout.build();
    layout = valid;
    layout.refSize = 9;
    QTest::newRow("reference size nine") << layout.build();
    // A text, then an array, whose stated lengths run past the end of the file.
    layout = BinaryLayout({QByteArray("\x5F\x10\xFF"
                                      "abc",
                                      6)});
    QTest::newRow("text longer than the file") << layout.build();
    layout = BinaryLayout({QByteArray("\xAF\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 11)});
    QTest::newRow("array longer than the file") << layout.build();
    layout = BinaryLayout({QByteArray("\x17", 1)});
    QTest::newRow("integer of unknown size") << layout.build();
    layout = BinaryLayout({QByteArray("\x70", 1)});
    QTest::newRow("unknown object kind") << layout.build();
    // Dictionaries whose key is a text holding a NUL, or not a text at all.
    layout =
        BinaryLayout({QByteArray("\xD1\x01\x02", 3), QByteArray("\x62\x00\x61\x00\x00", 5), one});
    QTest::newRow("key holding a NUL") << layout.build();
    layout = BinaryLayout({QByteArray("\xD1\x01\x01", 3), one});
    QTest::newRow("key that is not a text") << layout.build();

    // Each array holds the next one twice: tiny on disk, 2^40 values once expanded.
    BinaryLayout sharing;
    // Object i holds two references to object i + 1, and object 40 is the leaf, so 41 objects of
    // at most 3 bytes expand to 2^40 leaves.
    for (int i = 0; i < 40; ++i)
        sharing.objects.append(arrayOf({i + 1, i + 1}));
    sharing.objects.append(one);
    QTest::newRow("exponential sharing") << sharing.build();
}

void PropertyListTest::hostileDataIsRefused() {
    QFETCH(QByteArray, data);
    QString error;
    // Every row must be refused with a message; an accepted value or a crash fails the test.
    QVERIFY(!PropertyList::fromData(data, &error));
    QVERIFY(!error.isEmpty());
}

void PropertyListTest::everyTruncationIsHandled_data() {
    QTest::addColumn<Format>("format");
    QTest::newRow("binary") << Format::Binary;
    QTest::newRow("xml") << Format::Xml;
}

void PropertyListTest::everyTruncationIsHandled() {
    QFETCH(Format, format);
    const std::optional<QByteArray> data = PropertyList::toData(sample(), format);
    QVERIFY(data);
    // Only a cut in the whitespace after the closing XML tag leaves a property list.
    for (qsizetype length = 0; length < data->size(); ++length) {
        const QByteArray cut = data->left(length);
        QString error;
        const std::optional<QVariant> value = PropertyList::fromData(cut, &error);
        if (value)
            QVERIFY2(format == Format::Xml && cut.trimmed() == data->trimmed(),
                     qPrintable(QString::number(length)));
        else
            QVERIFY(!error.isEmpty());
    }
}

void PropertyListTest::everyByteCorruptionIsHandled_data() {
    QTest::addColumn<Format>("format");
    QTest::newRow("binary") << Format::Binary;
    QTest::newRow("xml") << Format::Xml;
}

void PropertyListTest::everyByteCorruptionIsHandled() {
    QFETCH(Format, format);
    const std::optional<QByteArray> data = PropertyList::toData(sample(), format);
    QVERIFY(data);
    int refused = 0;
    // Each byte is replaced in turn by five values, giving 5 × size variants. A damaged copy may
    // still read, since a changed byte inside a text or data object can leave a valid file, but
    // every refusal needs a message.
    for (qsizetype at = 0; at < data->size(); ++at) {
        for (char replacement : {'\x00', '\x01', '\x7F', '\xFF', '<'}) {
            QByteArray damaged = *data;
            damaged[at] = replacement;
            QString error;
            if (!PropertyList::fromData(damaged, &error)) {
                QVERIFY(!error.isEmpty());
                ++refused;
            }
        }
    }
    // At least one variant must be refused, so the loop did exercise the reader's checks.
    QVERIFY(refused > 0);
}

void PropertyListTest::filesRoundTrip_data() {
    QTest::addColumn<Format>("format");
    QTest::newRow("binary") << Format::Binary;
    QTest::newRow("xml") << Format::Xml;
}

void PropertyListTest::filesRoundTrip() {
    QFETCH(Format, format);
    const QString path = QDir(m_home.path()).filePath("values.plist");
    QString error;
    // Written twice so the second write replaces an existing file; afterwards only values.plist
    // may be in the folder, with no temporary or backup file left.
    QVERIFY2(PropertyList::writeFile(path, sample(), format, &error), qPrintable(error));
    QVERIFY2(PropertyList::writeFile(path, sample(), format, &error), qPrintable(error));
    const std::optional<QVariant> back = PropertyList::readFile(path, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->toMap(), sample());
    QCOMPARE(QDir(m_home.path()).entryList(QDir::Files), QStringList{"values.plist"});
}

void PropertyListTest::failedWriteKeepsTheOldFile() {
    const QString path = QDir(m_home.path()).filePath("kept.plist");
    QVERIFY(PropertyList::writeFile(path, sample(), Format::Binary));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QString error;
    // QPoint has no plist form, so this write fails and must leave the old bytes in place.
    QVERIFY(!PropertyList::writeFile(path, QVariantList{QPoint(1, 1)}, Format::Binary, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // The pattern catches any file named after kept.plist that a failed write might leave behind.
    QCOMPARE(QDir(m_home.path()).entryList({"kept*"}, QDir::Files), QStringList{"kept.plist"});
}

void PropertyListTest::fullDiskKeepsTheOldFile() {
    // A 1 MB file system the test can fill; without one, the test is skipped rather than failed.
    SmallFileSystem disk(1024 * 1024);
    if (!disk.isMounted())
        QSKIP(
            qPrintable(QStringLiteral("no small file system to fill: %1").arg(disk.errorString())));
    const QDir folder(disk.path());
    const QString path = folder.filePath("settings.plist");
    QVERIFY(PropertyList::writeFile(path, sample(), Format::Binary));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // fill must succeed before the write is tried; the folder check below expects its file,
    // filler, beside settings.plist.
    QVERIFY(disk.fill("filler"));

    // Small enough to sit in a write buffer: a buffered writer would see the disk full only
    // after it had already put an empty file in place.
    QVariantMap changed = sample();
    changed.insert("text", QStringLiteral("changed"));
    QString error;
    // The write must fail, its error must name the path, and the old bytes must be unchanged.
    QVERIFY(!PropertyList::writeFile(path, changed, Format::Binary, &error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // Hidden files are listed too, so a leftover temporary file with a dot name also fails the
    // check.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({"filler", "settings.plist"}));
}

void PropertyListTest::unreadableFiles() {
    const QDir home(m_home.path());
    QString error;
    // A missing file, and a file with the binary magic but no valid content, must both fail with
    // the file name in the error.
    QVERIFY(!PropertyList::readFile(home.filePath("missing.plist"), &error));
    QVERIFY(error.contains("missing.plist"));

    const QString garbage = home.filePath("garbage.plist");
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("bplist00 not really");
    file.close();
    error.clear();
    QVERIFY(!PropertyList::readFile(garbage, &error));
    QVERIFY(error.contains("garbage.plist"));

    error.clear();
    // Writing into a folder that does not exist must fail with a message.
    QVERIFY(!PropertyList::writeFile(home.filePath("no/such/folder/x.plist"), sample(), Format::Xml,
                                     &error));
    QVERIFY(!error.isEmpty());
}

// Supplies main with a QCoreApplication and no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(PropertyListTest)
#include "tst_propertylist.moc"
