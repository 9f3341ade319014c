#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace platform {

// Typed per-user settings, kept as a binary property list under the home root's
// preferences folder and rewritten atomically on every change. A key that holds no value
// answers an invalid QVariant from objectForKey, and 0/false/empty from the typed getters.
// Safe to use from any thread.
class UserDefaults {
public:
    // The defaults of the current home root; reloaded when the root changes.
    static UserDefaults &standard();

    explicit UserDefaults(const QString &filePath);

    QVariant objectForKey(const QString &key) const;
    bool hasValueForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;

    // An invalid QVariant removes the key.
    void setObject(const QVariant &value, const QString &key);
    void setBool(bool value, const QString &key);
    void setInteger(qint64 value, const QString &key);
    void setDouble(double value, const QString &key);
    void removeObjectForKey(const QString &key);
    // Writes now; answers whether the file was written.
    bool synchronize();

    QString filePath() const;

private:
    void load();
    // Called with m_mutex held.
    bool write();

    mutable QMutex m_mutex;
    QString m_filePath;
    QVariantMap m_values;
};

} // namespace platform
