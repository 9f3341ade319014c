#include "Application.h"

#include <QMutexLocker>

namespace platform {

Application &Application::shared() {
    static Application application;
    return application;
}

ApplicationDelegate *Application::delegate() const {
    QMutexLocker lock(&m_mutex);
    return m_delegate;
}

void Application::setDelegate(ApplicationDelegate *delegate) {
    QMutexLocker lock(&m_mutex);
    m_delegate = delegate;
}

void Application::forgetDelegate(const ApplicationDelegate *delegate) {
    QMutexLocker lock(&m_mutex);
    if (m_delegate == delegate)
        m_delegate = nullptr;
}

} // namespace platform
