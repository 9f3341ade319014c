/*
 * Builds a keyed archive. Each encoded value is appended to a flat object table, and its index
 * there serves as its reference. A stack of frames collects the keyed values of the object being
 * encoded, and the bottom frame becomes "$top". The public encode calls pass QVariants to
 * Private::encode, which dispatches on type. It writes containers and coded objects into slots
 * reserved before their children, and keeps one class record per class name. Coded objects call
 * back into the public encode methods from encodeWithCoder, so the frame stack grows and shrinks
 * with nesting. Only the first error is kept. If any error was recorded, finishEncoding returns
 * nullopt, and values encoded after it are refused.
 */
#include "KeyedArchiver.h"

#include "KeyedUnarchiver.h"
#include "PropertyListUid.h"

#include <QDateTime>
#include <QHash>
#include <QVariantList>
#include <QVariantMap>

#include <limits>
#include <vector>

namespace platform {

namespace {

// Seconds from the Unix epoch to 2001-01-01, the reference date of archived dates.
constexpr qint64 kReferenceDateOffset = 978307200;

// Keys starting with "$" would collide with the archive's own keys ("$class", "$0").
QString escapedKey(const QString &key) {
    // Example: "$class" is stored as "$$class", while "name" stays as it is. The unarchiver
    // applies the same rule when it looks keys up.
    return key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key;
}

// Wraps an index into the object table as a UID value, which is how references are written.
QVariant reference(quint64 uid) {
    return QVariant::fromValue(PropertyListUid{uid});
}

} // namespace

class KeyedArchiver::Private {
public:
    // Keyed values of one object being encoded, plus the counter that names its next sequential
    // value.
    struct Frame {
        QVariantMap values;
        int sequence = 0;
    };

    explicit Private(KeyedArchiver &archiver) : m_archiver(archiver) {}

    quint64 encode(const QVariant &object);
    // Keeps only the first message, so the reported error names the earliest problem even though
    // encoding carries on.
    void fail(const QString &message) {
        if (error.isEmpty())
            error = message;
    }
    // Guards every public encode call. Once finishEncoding has run, a further value records an
    // error (if none is set yet) and is dropped.
    bool acceptsValues() {
        if (finished)
            fail(QStringLiteral("a value was encoded after the archive was finished"));
        return !finished;
    }

    // Index 0 is the "$null" marker, so a reference of 0 means nil. Encode also returns 0 after a
    // failure.
    QVariantList objects{QStringLiteral("$null")};
    // Starts with the top-level frame. Each coded object pushes a frame while its encodeWithCoder
    // runs and pops it afterwards, so back() is the object currently being filled.
    std::vector<Frame> frames{Frame{}};
    QString error;
    bool finished = false;

private:
    // The new value's index in the table is its reference.
    quint64 add(const QVariant &value) {
        objects.append(value);
        return quint64(objects.size() - 1);
    }
    // Encodes a coded (non-inline) object, counting how deep coded objects are nested.
    template <typename Encode> quint64 nested(Encode encodeBody) {
        // Checks against the same limit the unarchiver applies to coded objects it has open while
        // reading.
        if (m_nesting >= KeyedUnarchiver::maximumNesting) {
            fail(QStringLiteral("objects are nested too deeply to be archived"));
            return 0;
        }
        ++m_nesting;
        const quint64 uid = encodeBody();
        --m_nesting;
        return uid;
    }
    quint64 classRecord(const QString &name, const QStringList &chain);
    quint64 encodeDate(const QDateTime &date);
    quint64 encodeList(const QVariantList &list);
    quint64 encodeDictionary(const QVariantMap &map);
    quint64 encodeCodable(const CodablePtr &object);

    KeyedArchiver &m_archiver;
    // Maps a class name to the index of its class record, so each class is written once however
    // many objects use it.
    QHash<QString, quint64> m_classes;
    // Coded objects by identity; the pointers are kept alive so that no address is reused
    // by another object while the archive is being written.
    QHash<const Codable *, quint64> m_coded;
    std::vector<CodablePtr> m_retained;
    int m_nesting = 0;
};

// Example: the first list adds an NSMutableArray record with its class chain, and every later list
// reuses that index.
quint64 KeyedArchiver::Private::classRecord(const QString &name, const QStringList &chain) {
    if (const auto found = m_classes.constFind(name); found != m_classes.constEnd())
        return *found;
    const quint64 uid =
        add(QVariantMap{{QStringLiteral("$classname"), name}, {QStringLiteral("$classes"), chain}});
    m_classes.insert(name, uid);
    return uid;
}

quint64 KeyedArchiver::Private::encodeDate(const QDateTime &date) {
    if (!date.isValid()) {
        fail(QStringLiteral("an invalid date cannot be archived"));
        return 0;
    }
    // Example: 2001-01-01 00:00:01 UTC is 978307201000 ms since the epoch; subtracting
    // 978307200000 leaves 1000 ms, giving 1.0 seconds.
    const double seconds = double(date.toMSecsSinceEpoch() - kReferenceDateOffset * 1000) / 1000;
    const quint64 classUid = classRecord(QStringLiteral("NSDate"),
                                         {QStringLiteral("NSDate"), QStringLiteral("NSObject")});
    return add(QVariantMap{{QStringLiteral("NS.time"), seconds},
                           {QStringLiteral("$class"), reference(classUid)}});
}

quint64 KeyedArchiver::Private::encodeList(const QVariantList &list) {
    // Reserving the slot before the elements gives the list a lower index than its contents. The
    // placeholder is replaced once the element references are known.
    const quint64 uid = add(QVariant());
    QVariantList refs;
    refs.reserve(list.size());
    // Each element is encoded anew. Lists and maps are not deduplicated, so the same list reached
    // twice is written twice.
    for (const QVariant &element : list)
        refs.append(reference(encode(element)));
    const quint64 classUid = classRecord(
        QStringLiteral("NSMutableArray"),
        {QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"), QStringLiteral("NSObject")});
    objects[qsizetype(uid)] = QVariantMap{{QStringLiteral("NS.objects"), refs},
                                          {QStringLiteral("$class"), reference(classUid)}};
    return uid;
}

quint64 KeyedArchiver::Private::encodeDictionary(const QVariantMap &map) {
    const quint64 uid = add(QVariant());
    QVariantList keys;
    QVariantList values;
    // QVariantMap iterates in key order. Keys and values go out as two lists with matching
    // positions, and each key is encoded as a text object.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        keys.append(reference(encode(it.key())));
        values.append(reference(encode(it.value())));
    }
    const quint64 classUid =
        classRecord(QStringLiteral("NSMutableDictionary"),
                    {QStringLiteral("NSMutableDictionary"), QStringLiteral("NSDictionary"),
                     QStringLiteral("NSObject")});
    objects[qsizetype(uid)] = QVariantMap{{QStringLiteral("NS.keys"), keys},
                                          {QStringLiteral("NS.objects"), values},
                                          {QStringLiteral("$class"), reference(classUid)}};
    return uid;
}

// A null pointer encodes as nil.
quint64 KeyedArchiver::Private::encodeCodable(const CodablePtr &object) {
    if (!object)
        return 0;
    // An object that was already encoded, or is still being encoded further up, returns its
    // reserved index. Shared objects are therefore written once, and a reference back to an
    // enclosing object does not recurse.
    if (const auto found = m_coded.constFind(object.get()); found != m_coded.constEnd())
        return *found;
    const quint64 uid = add(QVariant());
    m_coded.insert(object.get(), uid);
    m_retained.push_back(object);
    // The object's own encode calls land in this new frame. Popping it afterwards sends later
    // calls back to the enclosing object.
    frames.push_back(Frame{});
    object->encodeWithCoder(m_archiver);
    QVariantMap values = std::move(frames.back().values);
    frames.pop_back();
    // The class record is looked up after the contents are encoded. When this is the first object
    // of its class, the record's slot follows the object's contents.
    values.insert(QStringLiteral("$class"),
                  reference(classRecord(object->archiveClassName(), object->archiveClassChain())));
    objects[qsizetype(uid)] = values;
    return uid;
}

// An invalid QVariant is nil and takes no slot. Texts, data, booleans and doubles are stored as
// they are. Other integer types are widened to a 64-bit signed value, and floats to double.
quint64 KeyedArchiver::Private::encode(const QVariant &object) {
    if (!object.isValid())
        return 0;
    switch (object.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::Double:
        return add(object);
    case QMetaType::Float:
        return add(object.toDouble());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return add(object.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar: {
        // Example: 2^63 as an unsigned value exceeds the largest qint64 and fails, while 2^63 - 1
        // is stored.
        const quint64 number = object.toULongLong();
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            fail(QStringLiteral("integer %1 is beyond the archivable range").arg(number));
            return 0;
        }
        return add(qint64(number));
    }
    // Dates, lists, maps and coded objects count toward nesting; scalars are leaves and do not.
    case QMetaType::QDateTime:
        return nested([&] { return encodeDate(object.toDateTime()); });
    case QMetaType::QVariantList:
    // QStringList converts to a list of texts and QVariantHash to a map, so both encode like their
    // general forms.
    case QMetaType::QStringList:
        return nested([&] { return encodeList(object.toList()); });
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return nested([&] { return encodeDictionary(object.toMap()); });
    default:
        break;
    }
    // CodablePtr is a registered type with no fixed QMetaType constant, so it is compared after
    // the switch.
    if (object.typeId() == qMetaTypeId<CodablePtr>())
        return nested([&] { return encodeCodable(object.value<CodablePtr>()); });
    fail(QStringLiteral("a value of type %1 cannot be archived")
             .arg(QString::fromLatin1(object.typeName())));
    return 0;
}

KeyedArchiver::KeyedArchiver() : d(std::make_unique<Private>(*this)) {}

KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::encodeObject(const QVariant &object, const QString &key) {
    if (!d->acceptsValues())
        return;
    // Encoding may push frames, so the current one is looked up afterwards.
    const QVariant uid = reference(d->encode(object));
    d->frames.back().values.insert(escapedKey(key), uid);
}

void KeyedArchiver::encodeObject(const QVariant &object) {
    if (!d->acceptsValues())
        return;
    // The counter belongs to the current object and is read before encoding. Example: three
    // sequential calls give "$0", "$1" and "$2".
    const QString key = QLatin1Char('$') + QString::number(d->frames.back().sequence++);
    const QVariant uid = reference(d->encode(object));
    d->frames.back().values.insert(key, uid);
}

// Stored as a 64-bit integer; the archive uses one integer width.
void KeyedArchiver::encodeInt32(qint32 value, const QString &key) {
    encodeInt64(value, key);
}

// Scalars are written inline in the frame, not as entries of the object table.
void KeyedArchiver::encodeInt64(qint64 value, const QString &key) {
    if (d->acceptsValues())
        d->frames.back().values.insert(escapedKey(key), value);
}

void KeyedArchiver::encodeBool(bool value, const QString &key) {
    if (d->acceptsValues())
        d->frames.back().values.insert(escapedKey(key), value);
}

void KeyedArchiver::encodeDouble(double value, const QString &key) {
    if (d->acceptsValues())
        d->frames.back().values.insert(escapedKey(key), value);
}

std::optional<QByteArray> KeyedArchiver::finishEncoding(PropertyList::Format format,
                                                        QString *error) {
    // More than one frame means this was called from inside an object's encodeWithCoder.
    if (d->frames.size() != 1)
        d->fail(QStringLiteral("archive finished while an object was being encoded"));
    // Set before the error check, so values encoded after a failed finish are refused as well.
    d->finished = true;
    if (!d->error.isEmpty()) {
        if (error)
            *error = d->error;
        return std::nullopt;
    }
    // The top level holds the keyed values of the bottom frame. Every reference in it and in
    // "$objects" indexes the object table.
    const QVariantMap root{{QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
                           {QStringLiteral("$version"), qint64(100000)},
                           {QStringLiteral("$top"), d->frames.front().values},
                           {QStringLiteral("$objects"), d->objects}};
    return PropertyList::toData(root, format, error);
}

// A nil object still yields an archive, whose key refers to index 0.
std::optional<QByteArray> KeyedArchiver::archivedData(const QVariant &object, const QString &key,
                                                      PropertyList::Format format, QString *error) {
    KeyedArchiver archiver;
    archiver.encodeObject(object, key);
    return archiver.finishEncoding(format, error);
}

} // namespace platform
