#pragma once

#include "Platform/UI/ViewController.h"

#include <QString>

#include <optional>

namespace platform {

// A screen whose views the analytics client counts: each appearance of a named screen sends
// one view under its name to the shared screen-view tracker. A screen that names itself
// while it appears (in its own viewDidAppear, after this class's) is counted then.
class TrackedViewController : public ViewController {
    Q_OBJECT

public:
    TrackedViewController();
    ~TrackedViewController() override;

    // Nothing until the screen names itself.
    std::optional<QString> screenName() const { return m_screenName; }
    void setScreenName(const std::optional<QString> &name);

protected:
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    // Sends the view this appearance owes, once the screen has a name.
    void sendOwedView();

    std::optional<QString> m_screenName;
    bool m_viewOwed = false;
};

} // namespace platform
