#pragma once

#include <memory>

namespace platform {
class ViewController;
} // namespace platform

// What the sharing manager asks of the screen that hands it a share. An operation a delegate
// does not override answers nothing. The manager holds its delegate weakly: once the
// delegate is destroyed the manager asks nobody.
class SharingManagerDelegate {
public:
    SharingManagerDelegate();
    virtual ~SharingManagerDelegate();
    SharingManagerDelegate(const SharingManagerDelegate &) = delete;
    SharingManagerDelegate &operator=(const SharingManagerDelegate &) = delete;

    // The screen that presents composers and dialogs; null when there is none.
    virtual platform::ViewController *viewController();
    // Hides the loading overlay. May be called from any thread.
    virtual void stopLoading();

private:
    friend class SharingManager;

    // Expires with the delegate; the manager's weak reference watches it.
    std::shared_ptr<const bool> m_lifetime;
};
