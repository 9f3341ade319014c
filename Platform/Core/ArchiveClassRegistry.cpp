/*
 * Keeps the factories in one hash under a mutex, so classes can be registered and made from any
 * thread.
 */
#include "ArchiveClassRegistry.h"

#include <QMutexLocker>

namespace platform {

ArchiveClassRegistry &ArchiveClassRegistry::shared() {
    static ArchiveClassRegistry registry;
    return registry;
}

void ArchiveClassRegistry::registerClass(const QString &className, Factory factory) {
    QMutexLocker locker(&m_mutex);
    // Registering a name again replaces its earlier factory.
    m_factories.insert(className, std::move(factory));
}

CodablePtr ArchiveClassRegistry::make(const QString &className) const {
    Factory factory;
    {
        QMutexLocker locker(&m_mutex);
        // An unregistered name yields an empty function, which make turns into null.
        factory = m_factories.value(className);
    }
    // Called unlocked: a factory may itself consult the registry.
    return factory ? factory() : nullptr;
}

bool ArchiveClassRegistry::contains(const QString &className) const {
    QMutexLocker locker(&m_mutex);
    return m_factories.contains(className);
}

} // namespace platform
