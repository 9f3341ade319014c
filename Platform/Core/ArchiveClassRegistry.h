#pragma once

#include "Codable.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>

namespace platform {

// Maps archived class names to factories, so that an archive only ever makes the
// classes the application registered.
class ArchiveClassRegistry {
public:
    using Factory = std::function<CodablePtr()>;

    static ArchiveClassRegistry &shared();

    void registerClass(const QString &className, Factory factory);
    template <typename T> void registerClass(const QString &className) {
        registerClass(className, [] { return std::make_shared<T>(); });
    }

    // A fresh instance, or null for a class nobody registered.
    CodablePtr make(const QString &className) const;
    bool contains(const QString &className) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, Factory> m_factories;
};

} // namespace platform
