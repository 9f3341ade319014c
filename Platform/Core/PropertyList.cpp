#include "PropertyList.h"

#include "AtomicFileWriter.h"
#include "PropertyListUid.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

// Values nested deeper than this (leaves included) are refused: libplist recurses on nesting
// and frees recursively, so deep trees must be refused before it sees them.
constexpr int kMaxDepth = 512;
// Binary plists share objects by reference and libplist expands every reference into a copy
// of its own, which the value tree copies again: 542 bytes can ask for a gigabyte. Before
// libplist reads a binary plist, the memory its expansion takes is estimated (kNodeBytes a
// node in both trees, a text or data twice its bytes) and refused past kExpansionFloor plus
// kExpansionFactor times the file's size. Keyed archives share keys, class records and small
// numbers: catalogues of 500 to 50,000 templates expand 22 to 31 times by this estimate. The
// factor leaves room well above that; the floor lets small files share freely.
constexpr quint64 kNodeBytes = 128;
constexpr quint64 kExpansionFloor = quint64(32) << 20;
constexpr quint64 kExpansionFactor = 256;
// XML dictionaries are refused past this many steps of libplist's filing of their keys (see
// XmlDictionaryCost): keys of ordinary dictionaries take a step or two each, up to dictionaries
// of a million keys; keys made alike take thousands.
constexpr quint64 kXmlStepsFloor = quint64(1) << 24;
constexpr quint64 kXmlStepsFactor = 16;
// libplist takes buffer lengths as 32-bit values.
constexpr qint64 kMaxDataSize = std::numeric_limits<std::uint32_t>::max();
// Seconds from the Unix epoch to 2001-01-01, the plist date epoch.
constexpr qint64 kPlistEpochOffset = 978307200;

struct PlistFree {
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistNode = std::unique_ptr<void, PlistFree>;

void setError(QString *error, const QString &message) {
    if (error)
        *error = message;
}

quint64 readBigEndian(const uchar *bytes, int size) {
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Seconds since the plist epoch that libplist answers as a 32-bit value: a date outside them
// would be converted with undefined behaviour, so such a date is refused as damage.
constexpr double kMinDateSeconds = double(std::numeric_limits<std::int32_t>::min());
constexpr double kDateSecondsEnd = double(std::numeric_limits<std::int32_t>::max()) + 1;

bool isDateInRange(double seconds) {
    return seconds >= kMinDateSeconds && seconds < kDateSecondsEnd;
}

QString dateOutOfRange() {
    return QStringLiteral("property list holds a date out of range (1932-12-13 to 2069-01-19)");
}

QString integerOutOfRange() {
    return QStringLiteral("property list holds an integer beyond 64 bits");
}

// The layout of a binary plist, checked before libplist walks it.
class BinaryShape {
public:
    explicit BinaryShape(const QByteArray &data)
        : m_bytes(reinterpret_cast<const uchar *>(data.constData())), m_size(quint64(data.size())),
          m_expansionLimit(kExpansionFloor + kExpansionFactor * m_size) {}

    bool check(QString *error) {
        if (!readTrailer()) {
            setError(error, QStringLiteral("binary property list is truncated or damaged"));
            return false;
        }
        return walk(error);
    }

private:
    struct Object {
        int type = 0;
        int low = 0;
        quint64 payloadAt = 0;
        quint64 length = 0;
        quint64 refCount = 0;
        // The memory the object takes once read, its children not counted.
        quint64 cost = 0;
    };
    struct Frame {
        quint64 index;
        Object object;
        quint64 next;
    };

    bool readTrailer() {
        constexpr quint64 headerSize = 8;
        constexpr quint64 trailerSize = 32;
        if (m_size < headerSize + 1 + trailerSize)
            return false;
        const uchar *trailer = m_bytes + m_size - trailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_count = readBigEndian(trailer + 8, 8);
        m_root = readBigEndian(trailer + 16, 8);
        m_tableAt = readBigEndian(trailer + 24, 8);
        const quint64 tableEnd = m_size - trailerSize;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return false;
        if (m_count == 0 || m_root >= m_count)
            return false;
        if (m_tableAt <= headerSize || m_tableAt > tableEnd)
            return false;
        return m_count <= (tableEnd - m_tableAt) / m_offsetSize;
    }

    // Reads the head of object `index` and checks that it lies whole inside the object area.
    bool locate(quint64 index, Object *object) const {
        const quint64 offset =
            readBigEndian(m_bytes + m_tableAt + index * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= m_tableAt)
            return false;
        const uchar marker = m_bytes[offset];
        const int type = marker >> 4;
        const int low = marker & 0xF;
        quint64 pos = offset + 1;
        quint64 length = quint64(low);
        if (low == 0xF && (type == 0x4 || type == 0x5 || type == 0x6 || type == 0xA ||
                           type == 0xC || type == 0xD)) {
            if (pos >= m_tableAt)
                return false;
            const uchar lengthMarker = m_bytes[pos];
            if ((lengthMarker >> 4) != 0x1 || (lengthMarker & 0xF) > 3)
                return false;
            const quint64 lengthSize = quint64(1) << (lengthMarker & 0xF);
            if (lengthSize > m_tableAt - pos - 1)
                return false;
            length = readBigEndian(m_bytes + pos + 1, int(lengthSize));
            pos += 1 + lengthSize;
        }
        const quint64 room = m_tableAt - pos;
        quint64 payload = 0;
        *object = Object{type, low, pos, length, 0, kNodeBytes};
        switch (type) {
        case 0x0:
            break;
        case 0x1:
            if (low > 4)
                return false;
            payload = quint64(1) << low;
            break;
        case 0x2:
            if (low != 2 && low != 3)
                return false;
            payload = quint64(1) << low;
            break;
        case 0x3:
            if (low != 3)
                return false;
            payload = 8;
            break;
        case 0x4:
        case 0x5:
            payload = length;
            object->cost += 2 * payload;
            break;
        case 0x6:
            if (length > room / 2)
                return false;
            payload = length * 2;
            object->cost += 2 * payload;
            break;
        case 0x8:
            payload = quint64(low) + 1;
            break;
        case 0xA:
        case 0xC:
            if (length > room / m_refSize)
                return false;
            payload = length * m_refSize;
            object->refCount = length;
            break;
        case 0xD:
            if (length > room / m_refSize / 2)
                return false;
            payload = length * m_refSize * 2;
            object->refCount = length * 2;
            break;
        default:
            return false;
        }
        return payload <= room;
    }

    // Values libplist would read wrongly: an integer of 16 bytes beyond the 64-bit range
    // (libplist keeps its low half) and a date beyond what it answers.
    std::optional<QString> valueProblem(const Object &object) const {
        if (object.type == 0x1 && object.low == 4) {
            const quint64 high = readBigEndian(m_bytes + object.payloadAt, 8);
            const quint64 low = readBigEndian(m_bytes + object.payloadAt + 8, 8);
            const quint64 signExtension = (low >> 63) ? ~quint64(0) : 0;
            if (high != signExtension)
                return integerOutOfRange();
        }
        if (object.type == 0x3) {
            const double seconds =
                std::bit_cast<double>(readBigEndian(m_bytes + object.payloadAt, 8));
            if (!isDateInRange(seconds))
                return dateOutOfRange();
        }
        return std::nullopt;
    }

    // A dictionary key must be a text; libplist aborts on a UTF-16 key holding a NUL.
    bool isSoundKey(quint64 index) const {
        Object key;
        if (!locate(index, &key))
            return false;
        if (key.type == 0x5)
            return true;
        if (key.type != 0x6)
            return false;
        for (quint64 i = 0; i < key.length; ++i) {
            if (readBigEndian(m_bytes + key.payloadAt + i * 2, 2) == 0)
                return false;
        }
        return true;
    }

    quint64 reference(const Object &object, quint64 slot) const {
        return readBigEndian(m_bytes + object.payloadAt + slot * m_refSize, m_refSize);
    }

    // Depth-first from the root without recursion: refuses cycles, deep nesting, values
    // libplist misreads and trees whose expansion would take more memory than allowed.
    bool walk(QString *error) {
        enum : uchar { Unseen, Open, Done };
        std::vector<uchar> state(m_count, Unseen);
        std::vector<quint32> depth(m_count, 0);
        // The memory each finished object takes once expanded, its children included.
        std::vector<quint64> expanded(m_count, 0);
        std::vector<Frame> stack;

        auto open = [&](quint64 index) {
            Frame frame{index, {}, 0};
            if (!locate(index, &frame.object)) {
                setError(error, QStringLiteral("binary property list has a damaged object"));
                return false;
            }
            if (const std::optional<QString> problem = valueProblem(frame.object)) {
                setError(error, *problem);
                return false;
            }
            if (stack.size() >= std::size_t(kMaxDepth)) {
                setError(error, QStringLiteral("property list is nested too deeply"));
                return false;
            }
            state[index] = Open;
            stack.push_back(frame);
            return true;
        };

        if (!open(m_root))
            return false;
        while (!stack.empty()) {
            Frame &frame = stack.back();
            const Object &object = frame.object;
            if (frame.next == object.refCount) {
                quint32 deepest = 0;
                quint64 total = object.cost;
                for (quint64 i = 0; i < object.refCount; ++i) {
                    const quint64 child = reference(object, i);
                    deepest = std::max(deepest, depth[child]);
                    // Both terms are within the limit, so the sum cannot overflow.
                    total += expanded[child];
                    if (total > m_expansionLimit) {
                        setError(error,
                                 QStringLiteral("property list is too large: its shared objects "
                                                "would take more than %1 MB once read")
                                     .arg(m_expansionLimit >> 20));
                        return false;
                    }
                }
                depth[frame.index] = deepest + 1;
                expanded[frame.index] = total;
                state[frame.index] = Done;
                stack.pop_back();
                continue;
            }
            const bool isKey = object.type == 0xD && frame.next < object.refCount / 2;
            const quint64 child = reference(object, frame.next++);
            if (child >= m_count) {
                setError(error, QStringLiteral("binary property list refers to a missing object"));
                return false;
            }
            if (isKey && !isSoundKey(child)) {
                setError(error, QStringLiteral("binary property list has a damaged key"));
                return false;
            }
            if (state[child] == Open) {
                setError(error, QStringLiteral("binary property list contains itself"));
                return false;
            }
            if (state[child] == Done) {
                if (depth[child] + stack.size() > std::size_t(kMaxDepth)) {
                    setError(error, QStringLiteral("property list is nested too deeply"));
                    return false;
                }
                continue;
            }
            if (!open(child))
                return false;
        }
        return true;
    }

    const uchar *m_bytes;
    quint64 m_size;
    quint64 m_expansionLimit;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_count = 0;
    quint64 m_root = 0;
    quint64 m_tableAt = 0;
};

// libplist reads an integer's text as a sign and then strtoull's reading of the rest, and
// wraps what lies beyond 64 bits; the same reading here finds those.
bool isXmlIntegerInRange(const QString &text) {
    const std::string digits = text.toStdString();
    std::size_t at = digits.find_first_not_of(" \t\r\n");
    if (at == std::string::npos)
        return true;
    const bool negative = digits[at] == '-';
    if (negative || digits[at] == '+')
        ++at;
    errno = 0;
    const unsigned long long magnitude = std::strtoull(digits.c_str() + at, nullptr, 0);
    if (errno == ERANGE)
        return false;
    return magnitude <= quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
}

// libplist reads a date's text with strptime and answers 1970 for a text it cannot read, so
// only the form every writer uses is taken, and only within the range libplist answers.
std::optional<QString> xmlDateProblem(const QString &text) {
    static const QRegularExpression form(QStringLiteral(
        "^[ \t\r\n]*([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})Z$"));
    const QRegularExpressionMatch match = form.match(text);
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date = match.hasMatch() ? QDate(number(1), number(2), number(3)) : QDate();
    const QTime time = match.hasMatch() ? QTime(number(4), number(5), number(6)) : QTime();
    if (!date.isValid() || !time.isValid())
        return QStringLiteral("property list has a damaged date");
    const qint64 seconds = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() - kPlistEpochOffset;
    if (!isDateInRange(double(seconds)))
        return dateOutOfRange();
    return std::nullopt;
}

// The text of the <integer> or <date> just started, read up to its end tag, when it is plain
// characters: libplist reads the raw bytes, so an entity, comment or section inside would
// make it read another text than the one checked here.
std::optional<QString> plainText(QXmlStreamReader &reader) {
    const qint64 start = reader.characterOffset();
    QString text;
    if (reader.readNext() == QXmlStreamReader::Characters && !reader.isCDATA()) {
        text = reader.text().toString();
        // The reader may count the '<' after the text; an entity takes at least three
        // characters more than it gives.
        if (reader.characterOffset() - start - text.size() > 1)
            return std::nullopt;
        reader.readNext();
    }
    if (reader.tokenType() != QXmlStreamReader::EndElement)
        return std::nullopt;
    return text;
}

// libplist 2.2 files each key of an XML dictionary by looking for it first: among all the keys
// before it while the dictionary holds up to 250, then among the keys that share its list in a
// table of 4096 lists by a hash of the key; a key given again is also found by position. Keys
// made to share a list, or given again and again, make reading quadratic: the steps are counted
// here as libplist takes them, with its hash.
class XmlDictionaryCost {
public:
    // The steps libplist takes to file `key` in this dictionary.
    quint64 add(const QByteArray &key) {
        const quint64 before = m_keys.size();
        if (m_keys.contains(key))
            return 2 * before;
        m_keys.insert(key);
        if (before < kListedFrom)
            return before;
        if (m_lists.empty()) {
            m_lists.assign(kLists, 0);
            for (const QByteArray &listed : std::as_const(m_keys))
                ++m_lists[listOf(listed)];
            return before;
        }
        return 2 * quint64(m_lists[listOf(key)]++);
    }

private:
    static constexpr qsizetype kListedFrom = 250;
    static constexpr std::size_t kLists = 4096;

    // libplist's hash (djb2 over the key's chars, signed here).
    static std::size_t listOf(const QByteArray &key) {
        unsigned int hash = 5381;
        for (const char c : key)
            hash = hash * 33 + static_cast<unsigned int>(static_cast<signed char>(c));
        return hash % kLists;
    }

    QSet<QByteArray> m_keys;
    std::vector<quint32> m_lists;
};

// libplist's XML reader is lenient; a strict reader checks well-formedness, depth, the integers
// and dates that libplist would misread, and the dictionaries it would take quadratic time on.
bool checkXmlShape(const QByteArray &data, QString *error) {
    QXmlStreamReader reader(data);
    // The open elements: whether each is a dictionary, and the cost of those that are.
    std::vector<bool> isDictionary;
    std::vector<XmlDictionaryCost> dictionaries;
    // The key being read in a dictionary: its text and its element's depth.
    std::optional<QString> key;
    std::size_t keyDepth = 0;
    quint64 dictionarySteps = 0;
    const quint64 maxDictionarySteps = kXmlStepsFloor + kXmlStepsFactor * quint64(data.size());
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The <plist> element itself is one level.
            if (isDictionary.size() >= std::size_t(kMaxDepth + 1)) {
                setError(error, QStringLiteral("property list is nested too deeply"));
                return false;
            }
            const QString name = reader.name().toString();
            if (name == QLatin1String("key") && !key && !isDictionary.empty() &&
                isDictionary.back()) {
                key = QString();
                keyDepth = isDictionary.size();
            }
            if (name != QLatin1String("integer") && name != QLatin1String("date")) {
                isDictionary.push_back(name == QLatin1String("dict"));
                if (isDictionary.back())
                    dictionaries.emplace_back();
                break;
            }
            const std::optional<QString> text = plainText(reader);
            if (reader.hasError())
                break;
            std::optional<QString> problem;
            if (!text)
                problem = QStringLiteral("property list has a damaged %1").arg(name);
            else if (name == QLatin1String("date"))
                problem = xmlDateProblem(*text);
            else if (!isXmlIntegerInRange(*text))
                problem = integerOutOfRange();
            if (problem) {
                setError(error, *problem);
                return false;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (key)
                *key += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (isDictionary.empty())
                break;
            if (isDictionary.back())
                dictionaries.pop_back();
            isDictionary.pop_back();
            if (key && isDictionary.size() == keyDepth) {
                dictionarySteps += dictionaries.back().add(key->toUtf8());
                key.reset();
                if (dictionarySteps > maxDictionarySteps) {
                    setError(error, QStringLiteral("property list is too large: its dictionaries "
                                                   "hold too many keys alike"));
                    return false;
                }
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        setError(error, QStringLiteral("not a property list: %1").arg(reader.errorString()));
        return false;
    }
    return true;
}

QDateTime dateFromPlist(plist_t node) {
    std::int32_t seconds = 0;
    std::int32_t micros = 0;
    plist_get_date_val(node, &seconds, &micros);
    // libplist truncates toward zero and answers the fraction without its sign.
    const qint64 fraction = seconds < 0 ? -qint64(micros / 1000) : qint64(micros / 1000);
    const qint64 msecs = (kPlistEpochOffset + qint64(seconds)) * 1000 + fraction;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

std::optional<QVariant> toVariant(plist_t node, int depth, QString *error) {
    if (depth >= kMaxDepth) {
        setError(error, QStringLiteral("property list is nested too deeply"));
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        // libplist keeps every integer as 64 bits; negative ones are two's complement.
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        return QVariant(QString::fromUtf8(text, qsizetype(length)));
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(bytes, qsizetype(length)));
    }
    case PLIST_DATE:
        return QVariant(dateFromPlist(node));
    case PLIST_UID: {
        PropertyListUid uid;
        plist_get_uid_val(node, &uid.index);
        return QVariant::fromValue(uid);
    }
    case PLIST_ARRAY: {
        // Walked with an iterator: libplist finds an element by index from the start of the
        // array, which made reading quadratic in its length.
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        std::optional<QVariant> result;
        for (;;) {
            plist_t element = nullptr;
            plist_array_next_item(node, iter, &element);
            if (!element) {
                result = QVariant(list);
                break;
            }
            auto item = toVariant(element, depth + 1, error);
            if (!item)
                break;
            list.append(std::move(*item));
        }
        std::free(iter);
        return result;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        std::optional<QVariant> result;
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!value) {
                std::free(key);
                result = QVariant(map);
                break;
            }
            const QString name = QString::fromUtf8(key);
            std::free(key);
            auto item = toVariant(value, depth + 1, error);
            if (!item)
                break;
            map.insert(name, std::move(*item));
        }
        std::free(iter);
        return result;
    }
    default:
        setError(error, QStringLiteral("property list holds a value of an unknown type"));
        return std::nullopt;
    }
}

// What a tree is encoded for and, for XML, the text of each real in writing order: empty where
// libplist's own text will do.
struct Encoding {
    PropertyList::Format format;
    QList<QByteArray> xmlRealTexts;
};

PlistNode toNode(const QVariant &value, Encoding &encoding, int depth, QString *error);

// XML holds no control character but tab, line feed and carriage return, and neither U+FFFE
// nor U+FFFF; libplist writes them as they are, and no reader takes the file.
std::optional<char16_t> characterXmlCannotHold(const QString &text) {
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
            return c;
    }
    return std::nullopt;
}

// Texts are dictionary keys and string values.
bool hasTextForm(const QString &text, PropertyList::Format format, QString *error) {
    if (text.contains(QChar(0))) {
        setError(error, QStringLiteral("a text holding a NUL character has no property-list form"));
        return false;
    }
    if (format == PropertyList::Format::Xml) {
        if (const std::optional<char16_t> c = characterXmlCannotHold(text)) {
            setError(error, QStringLiteral("a text holding the character U+%1 has no XML "
                                           "property-list form")
                                .arg(quint16(*c), 4, 16, QLatin1Char('0')));
            return false;
        }
    }
    return true;
}

PlistNode stringNode(const QString &text, PropertyList::Format format, QString *error) {
    if (!hasTextForm(text, format, error))
        return nullptr;
    const QByteArray utf8 = text.toUtf8();
    return PlistNode(plist_new_string(utf8.constData()));
}

PlistNode dateNode(const QDateTime &date, QString *error) {
    if (!date.isValid()) {
        setError(error, QStringLiteral("an invalid date has no property-list form"));
        return nullptr;
    }
    const qint64 msecs = date.toMSecsSinceEpoch() - kPlistEpochOffset * 1000;
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    const qint64 remainder = msecs - seconds * 1000;
    if (seconds < std::numeric_limits<std::int32_t>::min() ||
        seconds > std::numeric_limits<std::int32_t>::max()) {
        setError(error, QStringLiteral("date %1 is out of the property-list range")
                            .arg(date.toString(Qt::ISODate)));
        return nullptr;
    }
    return PlistNode(plist_new_date(std::int32_t(seconds), std::int32_t(remainder * 1000)));
}

// libplist's XML writer sizes a real's text through a cast to a 64-bit integer, undefined for
// NaN, infinity and magnitudes from 2^63 on. Such a real goes to it as 0 and gets its text
// here, as libplist would write it.
PlistNode realNode(double number, Encoding &encoding) {
    constexpr double kCastLimit = 0x1p63;
    const bool castable = number > -kCastLimit && number < kCastLimit;
    if (encoding.format != PropertyList::Format::Xml)
        return PlistNode(plist_new_real(number));
    if (castable) {
        encoding.xmlRealTexts.append(QByteArray());
        return PlistNode(plist_new_real(number));
    }
    if (std::isnan(number))
        encoding.xmlRealTexts.append(QByteArrayLiteral("nan"));
    else if (std::isinf(number))
        encoding.xmlRealTexts.append(number > 0 ? QByteArrayLiteral("+infinity")
                                                : QByteArrayLiteral("-infinity"));
    else
        encoding.xmlRealTexts.append(
            QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
    return PlistNode(plist_new_real(0.0));
}

// Puts the reals' own texts into libplist's XML. Its texts and keys hold '<' only as "&lt;",
// so every "<real>" is a real's tag, in writing order.
std::optional<QByteArray> withRealTexts(const QByteArray &xml, const QList<QByteArray> &texts) {
    if (std::all_of(texts.cbegin(), texts.cend(), [](const QByteArray &t) { return t.isEmpty(); }))
        return xml;
    static const QByteArray open = QByteArrayLiteral("<real>");
    static const QByteArray close = QByteArrayLiteral("</real>");
    QByteArray out;
    out.reserve(xml.size());
    qsizetype from = 0;
    for (const QByteArray &text : texts) {
        const qsizetype start = xml.indexOf(open, from);
        const qsizetype end = start < 0 ? -1 : xml.indexOf(close, start);
        if (end < 0)
            return std::nullopt;
        const qsizetype contentStart = start + open.size();
        out += xml.mid(from, contentStart - from);
        out += text.isEmpty() ? xml.mid(contentStart, end - contentStart) : text;
        from = end;
    }
    if (xml.indexOf(open, from) >= 0)
        return std::nullopt;
    return out + xml.mid(from);
}

template <typename Map>
PlistNode dictNode(const Map &map, Encoding &encoding, int depth, QString *error) {
    PlistNode dict(plist_new_dict());
    QStringList keys = map.keys();
    keys.sort();
    for (const QString &key : keys) {
        if (!hasTextForm(key, encoding.format, error))
            return nullptr;
        const QByteArray name = key.toUtf8();
        PlistNode item = toNode(map.value(key), encoding, depth + 1, error);
        if (!item)
            return nullptr;
        plist_dict_set_item(dict.get(), name.constData(), item.release());
    }
    return dict;
}

PlistNode toNode(const QVariant &value, Encoding &encoding, int depth, QString *error) {
    if (depth >= kMaxDepth) {
        setError(error, QStringLiteral("value is nested too deeply for a property list"));
        return nullptr;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return PlistNode(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return PlistNode(plist_new_uint(static_cast<std::uint64_t>(value.toLongLong())));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar: {
        const quint64 number = value.toULongLong();
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            setError(error,
                     QStringLiteral("integer %1 is beyond the property-list range").arg(number));
            return nullptr;
        }
        return PlistNode(plist_new_uint(number));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return realNode(value.toDouble(), encoding);
    case QMetaType::QString:
        return stringNode(value.toString(), encoding.format, error);
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return PlistNode(plist_new_data(bytes.constData(), std::uint64_t(bytes.size())));
    }
    case QMetaType::QDateTime:
        return dateNode(value.toDateTime(), error);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        PlistNode array(plist_new_array());
        for (const QVariant &element : value.toList()) {
            PlistNode item = toNode(element, encoding, depth + 1, error);
            if (!item)
                return nullptr;
            plist_array_append_item(array.get(), item.release());
        }
        return array;
    }
    case QMetaType::QVariantMap:
        return dictNode(value.toMap(), encoding, depth, error);
    case QMetaType::QVariantHash:
        return dictNode(value.toHash(), encoding, depth, error);
    default:
        break;
    }
    if (value.typeId() == qMetaTypeId<PropertyListUid>()) {
        // libplist writes binary UIDs as 32-bit values and would silently cut wider ones.
        const quint64 index = value.value<PropertyListUid>().index;
        if (index > std::numeric_limits<std::uint32_t>::max()) {
            setError(error, QStringLiteral("UID %1 is beyond the property-list range").arg(index));
            return nullptr;
        }
        return PlistNode(plist_new_uid(index));
    }
    setError(error, QStringLiteral("a value of type %1 has no property-list form")
                        .arg(QString::fromLatin1(value.isValid() ? value.typeName() : "nil")));
    return nullptr;
}

} // namespace

std::optional<QVariant> PropertyList::fromData(const QByteArray &data, QString *error) {
    if (data.isEmpty()) {
        setError(error, QStringLiteral("not a property list: no data"));
        return std::nullopt;
    }
    if (data.size() > kMaxDataSize) {
        setError(error, QStringLiteral("property list is too large"));
        return std::nullopt;
    }
    const auto length = std::uint32_t(data.size());
    plist_t root = nullptr;
    if (data.startsWith("bplist00")) {
        BinaryShape shape(data);
        if (!shape.check(error))
            return std::nullopt;
        plist_from_bin(data.constData(), length, &root);
    } else {
        if (!checkXmlShape(data, error))
            return std::nullopt;
        plist_from_xml(data.constData(), length, &root);
    }
    if (!root) {
        setError(error, QStringLiteral("not a property list"));
        return std::nullopt;
    }
    PlistNode owner(root);
    return toVariant(root, 0, error);
}

std::optional<QByteArray> PropertyList::toData(const QVariant &value, Format format,
                                               QString *error) {
    Encoding encoding{format, {}};
    PlistNode root = toNode(value, encoding, 0, error);
    if (!root)
        return std::nullopt;
    char *bytes = nullptr;
    std::uint32_t length = 0;
    QByteArray out;
    if (format == Format::Binary) {
        plist_to_bin(root.get(), &bytes, &length);
        if (bytes)
            out = QByteArray(bytes, qsizetype(length));
        plist_to_bin_free(bytes);
    } else {
        plist_to_xml(root.get(), &bytes, &length);
        if (bytes)
            out = QByteArray(bytes, qsizetype(length));
        plist_to_xml_free(bytes);
        if (!out.isEmpty())
            out = withRealTexts(out, encoding.xmlRealTexts).value_or(QByteArray());
    }
    if (out.isEmpty()) {
        setError(error, QStringLiteral("property list could not be encoded"));
        return std::nullopt;
    }
    return out;
}

std::optional<QVariant> PropertyList::readFile(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    if (file.size() > kMaxDataSize) {
        setError(error, QStringLiteral("%1 is too large for a property list").arg(path));
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    QString reason;
    auto value = fromData(data, &reason);
    if (!value)
        setError(error, QStringLiteral("%1: %2").arg(path, reason));
    return value;
}

bool PropertyList::writeFile(const QString &path, const QVariant &value, Format format,
                             QString *error) {
    const auto data = toData(value, format, error);
    if (!data)
        return false;
    return AtomicFileWriter::writeFile(path, *data, error);
}

} // namespace platform
