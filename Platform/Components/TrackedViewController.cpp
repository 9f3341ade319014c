#include "TrackedViewController.h"

#include "ScreenViewTracker.h"

namespace platform {

TrackedViewController::TrackedViewController() = default;

TrackedViewController::~TrackedViewController() = default;

void TrackedViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (m_screenName)
        ScreenViewTracker::shared().sendScreenView(*m_screenName);
}

} // namespace platform
