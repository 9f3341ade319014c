#pragma once

#include "Platform/UI/ViewController.h"

#include <QString>

#include <optional>

namespace platform {

// A screen whose views the analytics client counts: each time it appears while it has an
// analytics name, a view under that name goes to the shared screen-view tracker.
class TrackedViewController : public ViewController {
    Q_OBJECT

public:
    TrackedViewController();
    ~TrackedViewController() override;

    // Nothing until the screen names itself.
    std::optional<QString> screenName() const { return m_screenName; }
    void setScreenName(const std::optional<QString> &name) { m_screenName = name; }

protected:
    void viewDidAppear(bool animated) override;

private:
    std::optional<QString> m_screenName;
};

} // namespace platform
