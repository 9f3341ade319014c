/*
 * Keeps a per-user key/value map in memory and mirrors it to a binary property list file. The
 * constructor loads the file once; a file that cannot be read as a dictionary is renamed with a
 * ".corrupt" suffix and the map starts empty. Setters first convert each value to the few types a
 * property list holds. They skip the write when an equal value of the same type is already stored,
 * and otherwise rewrite the whole file under the mutex that also guards reads. Typed getters all
 * read through objectForKey and convert between texts, numbers and booleans, falling back to zero,
 * false or empty. standard() hands out one instance per preferences file path and makes a new one
 * when the home root's preferences directory changes.
 */
#include "UserDefaults.h"

#include "HomeRoot.h"
#include "PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace {

// The stored form of a value: integers of every width become qint64, floats double, string
// lists plain lists. Answers nullopt for a value that a property list cannot hold.
std::optional<QVariant> normalized(const QVariant &value) {
    // Lists and maps are converted item by item through this same function, so one unstorable item
    // at any depth rejects the whole value.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
        return value;
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Every signed or narrow integer is widened with toLongLong; a short -5 is stored as
        // qint64 -5, so the getters only ever meet LongLong for integers.
        return QVariant(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong number = value.toULongLong();
        // Unsigned values above 9223372036854775807 have no qint64 form and are refused; 2^63
        // answers nullopt.
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(qint64(number));
    }
    case QMetaType::Float:
        // Float is widened to double, so the getters only meet Double for fractions.
        return QVariant(value.toDouble());
    case QMetaType::QStringList: {
        // A QStringList becomes a QVariantList of QString, the only list type arrayForKey answers.
        QVariantList list;
        for (const QString &text : value.toStringList())
            list.append(text);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant &item : value.toList()) {
            const std::optional<QVariant> stored = normalized(item);
            if (!stored)
                return std::nullopt;
            list.append(*stored);
        }
        return list;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // A QVariantHash is turned into a QVariantMap through toMap, the only map type
        // dictionaryForKey answers.
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            const std::optional<QVariant> stored = normalized(it.value());
            if (!stored)
                return std::nullopt;
            map.insert(it.key(), *stored);
        }
        return map;
    }
    default:
        // Any type not listed above, such as a QUrl or a QColor, cannot be stored.
        return std::nullopt;
    }
}

// NaN becomes 0, values at or past either end of the qint64 range saturate (1e19 gives the
// maximum), and the rest truncate toward zero, so 2.9 gives 2 and -2.9 gives -2. The upper test
// uses >= because 9223372036854775807.0 rounds to 2^63, which is already out of range.
qint64 clampedInteger(double number) {
    if (std::isnan(number))
        return 0;
    if (number >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (number <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

} // namespace

// The preferences directory is read on every call. A new instance is appended only when the path
// differs from the newest instance's, so returning to an earlier root makes another instance
// instead of reusing the old one.
UserDefaults &UserDefaults::standard() {
    static QMutex mutex;
    // Defaults of earlier roots stay alive: callers may still hold a reference to them.
    static std::vector<std::unique_ptr<UserDefaults>> instances;
    const QString file =
        QDir(HomeRoot::preferencesDirectory()).filePath(QStringLiteral("kelvo.plist"));
    // The mutex guards only the vector; the path is worked out before locking.
    QMutexLocker locker(&mutex);
    if (instances.empty() || instances.back()->filePath() != file)
        instances.push_back(std::make_unique<UserDefaults>(file));
    return *instances.back();
}

UserDefaults::UserDefaults(const QString &filePath) : m_filePath(filePath) {
    // No lock is taken here because the object is not yet reachable from other threads.
    load();
}

void UserDefaults::load() {
    if (!QFileInfo::exists(m_filePath))
        return;
    QString error;
    const std::optional<QVariant> root = PropertyList::readFile(m_filePath, &error);
    // The root must be a dictionary; a root that is an array or a single value is handled like an
    // unreadable file.
    if (root && root->typeId() == QMetaType::QVariantMap) {
        m_values = root->toMap();
        return;
    }
    // Start empty, but keep the unreadable file for whoever wants to look at it.
    const QString aside = m_filePath + QStringLiteral(".corrupt");
    // An older ".corrupt" file is removed first because QFile::rename does not overwrite an
    // existing target.
    QFile::remove(aside);
    if (QFile::rename(m_filePath, aside))
        qWarning("UserDefaults: %s is unreadable, moved aside to %s", qPrintable(m_filePath),
                 qPrintable(aside));
    else
        qWarning("UserDefaults: %s is unreadable and cannot be moved aside",
                 qPrintable(m_filePath));
}

QVariant UserDefaults::objectForKey(const QString &key) const {
    QMutexLocker locker(&m_mutex);
    // A missing key answers an invalid QVariant, the default of QMap::value.
    return m_values.value(key);
}

bool UserDefaults::hasValueForKey(const QString &key) const {
    QMutexLocker locker(&m_mutex);
    return m_values.contains(key);
}

QString UserDefaults::stringForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // FloatingPointShortest gives the shortest text that reads back to the same double, so 0.1
        // becomes "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        // Byte arrays, dates, lists, maps and missing keys answer an empty string.
        return {};
    }
}

bool UserDefaults::boolForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        // After trimming and lowercasing, text that starts with 'y' or 't' is true, such as "Yes"
        // or " TRUE"; any other text is true only if it parses to a nonzero number, so "2" is true
        // and "0" or "no" is false.
        if (text.startsWith(QLatin1Char('y')) || text.startsWith(QLatin1Char('t')))
            return true;
        return doubleForKey(key) != 0.0;
    }
    default:
        return false;
    }
}

qint64 UserDefaults::integerForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
        return clampedInteger(value.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        // "12" parses directly to 12; "12.7" fails the integer parse, goes through doubleForKey
        // and truncates to 12; "abc" ends as 0.
        return ok ? number : clampedInteger(doubleForKey(key));
    }
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::QString: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        // Text that does not parse as a number answers 0.0.
        return ok ? number : 0.0;
    }
    default:
        return 0.0;
    }
}

QByteArray UserDefaults::dataForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

void UserDefaults::setObject(const QVariant &value, const QString &key) {
    // An invalid QVariant removes the key instead of storing it.
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    const std::optional<QVariant> stored = normalized(value);
    if (!stored) {
        qWarning("UserDefaults: a value of type %s cannot be stored under \"%s\"", value.typeName(),
                 qPrintable(key));
        return;
    }
    QMutexLocker locker(&m_mutex);
    const auto found = m_values.constFind(key);
    // The type check keeps, for example, integer 1 from matching a stored true, since QVariant
    // equality can convert between types. An unchanged value causes no write.
    if (found != m_values.cend() && found->typeId() == stored->typeId() && *found == *stored)
        return;
    m_values.insert(key, *stored);
    // Every change rewrites the whole file while the mutex is held. A failed write keeps the new
    // value in memory and is only logged.
    write();
}

void UserDefaults::setBool(bool value, const QString &key) {
    setObject(value, key);
}

void UserDefaults::setInteger(qint64 value, const QString &key) {
    setObject(value, key);
}

void UserDefaults::setDouble(double value, const QString &key) {
    setObject(value, key);
}

void UserDefaults::removeObjectForKey(const QString &key) {
    QMutexLocker locker(&m_mutex);
    // The file is rewritten only when the key actually existed.
    if (m_values.remove(key) > 0)
        write();
}

bool UserDefaults::synchronize() {
    QMutexLocker locker(&m_mutex);
    // Writes the current map even when nothing changed since the last write.
    return write();
}

QString UserDefaults::filePath() const {
    return m_filePath;
}

bool UserDefaults::write() {
    QString error;
    // The preferences folder is created on the first write; if that fails, writeFile's error
    // reports it.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    if (PropertyList::writeFile(m_filePath, m_values, PropertyList::Format::Binary, &error))
        return true;
    qWarning("UserDefaults: cannot write %s: %s", qPrintable(m_filePath), qPrintable(error));
    return false;
}

} // namespace platform
