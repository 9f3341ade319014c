#pragma once

#include <QMutex>

namespace platform {

class ApplicationDelegate;

// The application object: one per process, reachable from any thread.
class Application {
public:
    static Application &shared();

    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // Not owned; the delegate outlives every use or clears itself when destroyed.
    ApplicationDelegate *delegate() const;
    void setDelegate(ApplicationDelegate *delegate);

private:
    friend class ApplicationDelegate;
    Application() = default;
    // Clears the delegate when it is the one given.
    void forgetDelegate(const ApplicationDelegate *delegate);

    mutable QMutex m_mutex;
    ApplicationDelegate *m_delegate = nullptr;
};

} // namespace platform
