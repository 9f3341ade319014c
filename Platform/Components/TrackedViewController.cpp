/*
 * Counts each appearance of a named screen once: appearing sets a debt, naming or appearing tries
 * to pay it, and disappearing cancels it.
 */
#include "TrackedViewController.h"

#include "ScreenViewTracker.h"

namespace platform {

TrackedViewController::TrackedViewController() = default;

TrackedViewController::~TrackedViewController() = default;

void TrackedViewController::setScreenName(const std::optional<QString> &name) {
    m_screenName = name;
    sendOwedView();
}

void TrackedViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    m_viewOwed = true;
    sendOwedView();
}

void TrackedViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    m_viewOwed = false;
}

void TrackedViewController::sendOwedView() {
    if (!m_viewOwed || !m_screenName || !isAppeared())
        return;
    // Cleared before sending, so a later setScreenName during the same appearance does not send a
    // second view.
    m_viewOwed = false;
    ScreenViewTracker::shared().sendScreenView(*m_screenName);
}

} // namespace platform
