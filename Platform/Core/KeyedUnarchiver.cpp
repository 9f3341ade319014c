/*
 * Reads a keyed archive back into QVariants. load parses the property list and keeps its object
 * table and top-level dictionary. The public decode methods look keys up in the current frame and
 * resolve references through decodeReference. Plain values come back as stored. Coded objects
 * dispatch on their class record to lists, maps, texts, data and dates, or to a registered Codable
 * whose initWithCoder reads its own keys through a pushed frame. Decoded coded objects are cached
 * by reference, and the references still open are tracked to catch cycles and excessive depth. The
 * first failure sticks: every later lookup returns an invalid value and the scalar decoders return
 * zero or false, so callers check hasFailed once at the end.
 */
#include "KeyedUnarchiver.h"

#include "ArchiveClassRegistry.h"
#include "PropertyList.h"
#include "PropertyListUid.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <vector>

namespace platform {

namespace {

// Seconds from the Unix epoch to 2001-01-01, the reference date of archived dates.
constexpr qint64 kReferenceDateOffset = 978307200;
// Archived dates beyond some thirty thousand years are damage, not dates.
constexpr double kMaxDateSeconds = 1e12;

// Same escaping as the archiver: a caller's "$x" is looked up as "$$x", which keeps archive keys
// such as "$class" and "$0" out of reach.
QString escapedKey(const QString &key) {
    return key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key;
}

bool isOneOf(const QString &name, const char *first, const char *second) {
    return name == QLatin1String(first) || name == QLatin1String(second);
}

// A reference is a UID value in binary archives and a {"CF$UID": n} dictionary in XML ones.
std::optional<quint64> referenceOf(const QVariant &value) {
    if (value.typeId() == qMetaTypeId<PropertyListUid>())
        return value.value<PropertyListUid>().index;
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const auto index = map.constFind(QStringLiteral("CF$UID"));
    // Example: {"CF$UID": 3} gives 3. An extra key, a non-integer or a negative index means the
    // map is not a reference.
    if (map.size() != 1 || index == map.constEnd() || index->typeId() != QMetaType::LongLong ||
        index->toLongLong() < 0)
        return std::nullopt;
    return quint64(index->toLongLong());
}

} // namespace

class KeyedUnarchiver::Private {
public:
    // Keyed values of the object being decoded, plus the counter naming its next sequential key.
    struct Frame {
        QVariantMap values;
        int sequence = 0;
    };

    explicit Private(KeyedUnarchiver &owner) : m_owner(owner) {}

    void load(const QByteArray &data);
    // Only the first failure sets the message. The flag makes every later lookup and decode return
    // nothing.
    void fail(const QString &message) {
        if (!failed) {
            failed = true;
            error = message;
        }
    }
    // The value stored under a key of the current object; invalid when there is none.
    QVariant value(const QString &storedKey) const {
        // After a failure this returns invalid, so no more archive data is read.
        return failed ? QVariant() : frames.back().values.value(storedKey);
    }
    QVariant decodeStoredKey(const QString &storedKey, const QString &shownKey);

    // After load, front() holds "$top". decodeInstance pushes one frame for each Codable being
    // initialised.
    std::vector<Frame> frames{Frame{}};
    QString error;
    bool failed = false;

private:
    QVariant decodeReference(quint64 uid);
    QVariant decodeCoded(quint64 uid, const QVariantMap &object);
    QVariant decodeByClass(quint64 uid, const QString &className, const QVariantMap &object);
    QVariant decodeArray(quint64 uid, const QVariantMap &object);
    QVariant decodeDictionary(quint64 uid, const QVariantMap &object);
    QVariant decodeDate(quint64 uid, const QVariantMap &object);
    QVariant decodeInstance(const QString &className, const QVariantMap &object);
    QVariant damaged(quint64 uid, const QString &what) {
        fail(QStringLiteral("archived object %1 %2").arg(uid).arg(what));
        return {};
    }

    KeyedUnarchiver &m_owner;
    // The archive's object table. Index 0 is never decoded, because a reference to it means nil.
    QVariantList m_objects;
    // Decoded objects by reference, so that a shared object decodes to one instance.
    QHash<quint64, QVariant> m_decoded;
    // Objects being decoded; reaching one of them again is a cycle.
    QSet<quint64> m_open;
};

// On any failure the object table stays empty and the top frame has no values, so the failed flag
// alone governs later calls.
void KeyedUnarchiver::Private::load(const QByteArray &data) {
    QString reason;
    const std::optional<QVariant> root = PropertyList::fromData(data, &reason);
    if (!root) {
        fail(QStringLiteral("not an archive: %1").arg(reason));
        return;
    }
    if (root->typeId() != QMetaType::QVariantMap) {
        fail(QStringLiteral("not an archive: the root is not a dictionary"));
        return;
    }
    const QVariantMap archive = root->toMap();
    const QVariant objects = archive.value(QStringLiteral("$objects"));
    if (objects.typeId() != QMetaType::QVariantList) {
        fail(QStringLiteral("not an archive: \"$objects\" is missing"));
        return;
    }
    const QVariant top = archive.value(QStringLiteral("$top"));
    if (top.typeId() != QMetaType::QVariantMap) {
        fail(QStringLiteral("not an archive: \"$top\" is not a dictionary"));
        return;
    }
    m_objects = objects.toList();
    frames.front().values = top.toMap();
}

// storedKey is the escaped lookup key and shownKey the caller's key, used in messages. A missing
// key is nil without failure, but a present value that is not a reference fails.
QVariant KeyedUnarchiver::Private::decodeStoredKey(const QString &storedKey,
                                                   const QString &shownKey) {
    const QVariant stored = value(storedKey);
    if (!stored.isValid())
        return {};
    const std::optional<quint64> uid = referenceOf(stored);
    if (!uid) {
        fail(QStringLiteral("\"%1\" does not hold an object").arg(shownKey));
        return {};
    }
    return decodeReference(*uid);
}

QVariant KeyedUnarchiver::Private::decodeReference(quint64 uid) {
    // Reference 0 is the "$null" slot and decodes to an invalid QVariant.
    if (failed || uid == 0)
        return {};
    if (uid >= quint64(m_objects.size()))
        return damaged(uid, QStringLiteral("is out of range"));
    // The cache is checked before the open set. An object reached again after it finished decoding
    // returns the same value instead of counting as a cycle.
    if (const auto found = m_decoded.constFind(uid); found != m_decoded.constEnd())
        return *found;
    if (m_open.contains(uid))
        return damaged(uid, QStringLiteral("contains itself"));
    // m_open holds only the coded objects on the current path, so this bounds how deeply coded
    // objects nest, not the size of the table.
    if (m_open.size() >= maximumNesting)
        return damaged(uid, QStringLiteral("is nested too deeply"));

    const QVariant &stored = m_objects.at(qsizetype(uid));
    // Plain values are returned without caching. A table entry that is itself a reference, or has
    // any other type, counts as damage.
    switch (stored.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QDateTime:
        return stored;
    case QMetaType::QVariantMap:
        if (!referenceOf(stored))
            return decodeCoded(uid, stored.toMap());
        break;
    default:
        break;
    }
    return damaged(uid, QStringLiteral("is neither a value nor a coded object"));
}

QVariant KeyedUnarchiver::Private::decodeCoded(quint64 uid, const QVariantMap &object) {
    // Reference 0 is nil and cannot be a class, and indexes past the end of the table are rejected
    // before lookup.
    const std::optional<quint64> classUid = referenceOf(object.value(QStringLiteral("$class")));
    if (!classUid || *classUid == 0 || *classUid >= quint64(m_objects.size()))
        return damaged(uid, QStringLiteral("has no class"));
    const QVariant record = m_objects.at(qsizetype(*classUid));
    const QVariant className = record.toMap().value(QStringLiteral("$classname"));
    // The class record must be a dictionary with a text "$classname". The class chain is not read.
    if (record.typeId() != QMetaType::QVariantMap || className.typeId() != QMetaType::QString)
        return damaged(uid, QStringLiteral("has a damaged class record"));

    // The object is marked open only while its contents are decoded. It is removed even on
    // failure, but the result is cached only on success.
    m_open.insert(uid);
    QVariant result = decodeByClass(uid, className.toString(), object);
    m_open.remove(uid);
    if (failed)
        return {};
    m_decoded.insert(uid, result);
    return result;
}

QVariant KeyedUnarchiver::Private::decodeByClass(quint64 uid, const QString &className,
                                                 const QVariantMap &object) {
    // Mutable and immutable class names decode to the same QVariant type.
    if (isOneOf(className, "NSArray", "NSMutableArray"))
        return decodeArray(uid, object);
    if (isOneOf(className, "NSDictionary", "NSMutableDictionary"))
        return decodeDictionary(uid, object);
    // Texts and data may arrive as coded objects as well as plain values; both unwrap to a QString
    // or QByteArray.
    if (isOneOf(className, "NSString", "NSMutableString")) {
        const QVariant text = object.value(QStringLiteral("NS.string"));
        if (text.typeId() != QMetaType::QString)
            return damaged(uid, QStringLiteral("is a damaged text"));
        return text;
    }
    if (isOneOf(className, "NSData", "NSMutableData")) {
        const QVariant bytes = object.value(QStringLiteral("NS.data"));
        if (bytes.typeId() != QMetaType::QByteArray)
            return damaged(uid, QStringLiteral("is damaged data"));
        return bytes;
    }
    if (className == QLatin1String("NSDate"))
        return decodeDate(uid, object);
    // Every other class name goes to the registry.
    return decodeInstance(className, object);
}

QVariant KeyedUnarchiver::Private::decodeArray(quint64 uid, const QVariantMap &object) {
    const QVariant refs = object.value(QStringLiteral("NS.objects"));
    if (refs.typeId() != QMetaType::QVariantList)
        return damaged(uid, QStringLiteral("is a damaged list"));
    QVariantList list;
    // Stops at the first failing element, so no partial list is returned.
    for (const QVariant &ref : refs.toList()) {
        const std::optional<quint64> element = referenceOf(ref);
        if (!element)
            return damaged(uid, QStringLiteral("is a list holding a non-reference"));
        list.append(decodeReference(*element));
        if (failed)
            return {};
    }
    return list;
}

QVariant KeyedUnarchiver::Private::decodeDictionary(quint64 uid, const QVariantMap &object) {
    const QVariant keyRefs = object.value(QStringLiteral("NS.keys"));
    const QVariant valueRefs = object.value(QStringLiteral("NS.objects"));
    if (keyRefs.typeId() != QMetaType::QVariantList ||
        valueRefs.typeId() != QMetaType::QVariantList ||
        keyRefs.toList().size() != valueRefs.toList().size())
        return damaged(uid, QStringLiteral("is a damaged dictionary"));
    const QVariantList keys = keyRefs.toList();
    const QVariantList values = valueRefs.toList();
    QVariantMap map;
    // Keys and values pair by position. A later duplicate key replaces the earlier entry, since
    // QVariantMap holds one value per key.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const std::optional<quint64> keyUid = referenceOf(keys.at(i));
        const std::optional<quint64> valueUid = referenceOf(values.at(i));
        if (!keyUid || !valueUid)
            return damaged(uid, QStringLiteral("is a dictionary holding a non-reference"));
        const QVariant key = decodeReference(*keyUid);
        if (failed)
            return {};
        // Keys must decode to texts; a key referring to nil also fails here.
        if (key.typeId() != QMetaType::QString)
            return damaged(uid, QStringLiteral("is a dictionary with a key that is not a text"));
        map.insert(key.toString(), decodeReference(*valueUid));
        if (failed)
            return {};
    }
    return map;
}

QVariant KeyedUnarchiver::Private::decodeDate(quint64 uid, const QVariantMap &object) {
    const QVariant time = object.value(QStringLiteral("NS.time"));
    // Integer times are accepted too. Example: NS.time 1.5 becomes 1500 ms plus 978307200000, that
    // is 978307201500 ms since the epoch, in UTC.
    if (time.typeId() != QMetaType::Double && time.typeId() != QMetaType::LongLong)
        return damaged(uid, QStringLiteral("is a damaged date"));
    const double seconds = time.toDouble();
    // The 1e12-second bound keeps seconds * 1000 well inside qint64 before llround, and the
    // finiteness check rejects NaN and infinity.
    if (!std::isfinite(seconds) || std::abs(seconds) > kMaxDateSeconds)
        return damaged(uid, QStringLiteral("is a date out of range"));
    const qint64 msecs = std::llround(seconds * 1000) + kReferenceDateOffset * 1000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

QVariant KeyedUnarchiver::Private::decodeInstance(const QString &className,
                                                  const QVariantMap &object) {
    // An unknown class fails the whole decode rather than decoding to nil.
    const CodablePtr instance = ArchiveClassRegistry::shared().make(className);
    if (!instance) {
        fail(QStringLiteral("archive holds an object of unknown class \"%1\"").arg(className));
        return {};
    }
    // The instance reads its keys from a frame over its own dictionary, with sequential keys
    // starting at "$0". Popping restores the enclosing object. A failure inside initWithCoder is
    // seen by decodeCoded, which then discards the instance.
    frames.push_back(Frame{object, 0});
    instance->initWithCoder(m_owner);
    frames.pop_back();
    return QVariant::fromValue(instance);
}

// Parsing happens here. A damaged archive only sets the failure, which hasFailed reports.
KeyedUnarchiver::KeyedUnarchiver(const QByteArray &data) : d(std::make_unique<Private>(*this)) {
    d->load(data);
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

bool KeyedUnarchiver::hasFailed() const {
    return d->failed;
}

QString KeyedUnarchiver::errorString() const {
    return d->error;
}

// Lets a Codable's initWithCoder reject its data, which stops the rest of the decode.
void KeyedUnarchiver::failWithError(const QString &message) {
    d->fail(message);
}

// True for any stored value, including a reference to nil.
bool KeyedUnarchiver::containsValueForKey(const QString &key) const {
    return d->value(escapedKey(key)).isValid();
}

QVariant KeyedUnarchiver::decodeObject(const QString &key) {
    return d->decodeStoredKey(escapedKey(key), key);
}

// Reads the next sequential key of the current object. The counter advances even when the key is
// missing or the decode fails.
QVariant KeyedUnarchiver::decodeObject() {
    const QString key = QLatin1Char('$') + QString::number(d->frames.back().sequence++);
    return d->decodeStoredKey(key, key);
}

// Example: a stored 2147483648 fails as out of range, while an absent key gives 0 without failure.
qint32 KeyedUnarchiver::decodeInt32(const QString &key) {
    const qint64 value = decodeInt64(key);
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        d->fail(QStringLiteral("\"%1\" is out of the 32-bit range").arg(key));
        return 0;
    }
    return qint32(value);
}

// Integers and booleans are both numbers to other archivers, which write a flag either way and
// read either as the other: a boolean is 1 or 0, an integer is true when it is not 0.
qint64 KeyedUnarchiver::decodeInt64(const QString &key) {
    const QVariant value = d->value(escapedKey(key));
    if (!value.isValid())
        return 0;
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Bool) {
        d->fail(QStringLiteral("\"%1\" is not an integer").arg(key));
        return 0;
    }
    return value.toLongLong();
}

// An absent key reads as false without failing.
bool KeyedUnarchiver::decodeBool(const QString &key) {
    const QVariant value = d->value(escapedKey(key));
    if (!value.isValid())
        return false;
    if (value.typeId() != QMetaType::Bool && value.typeId() != QMetaType::LongLong) {
        d->fail(QStringLiteral("\"%1\" is not a boolean").arg(key));
        return false;
    }
    return value.toLongLong() != 0;
}

// Integers are accepted and converted; an absent key gives 0 without failing.
double KeyedUnarchiver::decodeDouble(const QString &key) {
    const QVariant value = d->value(escapedKey(key));
    if (!value.isValid())
        return 0;
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::LongLong) {
        d->fail(QStringLiteral("\"%1\" is not a number").arg(key));
        return 0;
    }
    return value.toDouble();
}

std::optional<QVariant> KeyedUnarchiver::unarchivedObject(const QByteArray &data,
                                                          const QString &key, QString *error) {
    KeyedUnarchiver unarchiver(data);
    // Checked first so that an absent key is an error here, while a key referring to nil still
    // succeeds with an invalid QVariant.
    if (!unarchiver.hasFailed() && !unarchiver.containsValueForKey(key))
        unarchiver.failWithError(QStringLiteral("archive holds nothing under \"%1\"").arg(key));
    // After a failure this returns invalid without reading anything.
    QVariant object = unarchiver.decodeObject(key);
    if (unarchiver.hasFailed()) {
        if (error)
            *error = unarchiver.errorString();
        return std::nullopt;
    }
    return object;
}

std::optional<QVariant> KeyedUnarchiver::unarchivedFirstObject(const QByteArray &data,
                                                               QString *error) {
    KeyedUnarchiver unarchiver(data);
    const QString firstKey = QStringLiteral("$0");
    // Looks "$0" up directly, because escapedKey would turn it into "$$0". decodeObject() then
    // reads the same key, since the fresh top frame's counter starts at 0.
    if (!unarchiver.hasFailed() && !unarchiver.d->value(firstKey).isValid())
        unarchiver.failWithError(QStringLiteral("archive holds no sequential object"));
    QVariant object = unarchiver.decodeObject();
    if (unarchiver.hasFailed()) {
        if (error)
            *error = unarchiver.errorString();
        return std::nullopt;
    }
    return object;
}

} // namespace platform
