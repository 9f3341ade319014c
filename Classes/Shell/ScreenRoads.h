#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

// The screens the delegate and the notification router open, made above the shell: they
// reach every screen through this, so that the shell never depends on a screen's class. The
// start-up installs the application's roads into the delegate before the launch.
class ScreenRoads {
public:
    // The photo screen's mode for the current template.
    static constexpr qint64 templateMode = -3;

    virtual ~ScreenRoads() = default;

    // Puts the home screen of the device's idiom at the bottom of the stack and serves what it
    // and the shared processing screen ask for on that stack.
    virtual void showHome(platform::NavigationController &navigation) = 0;
    // The current group's grid, whose tiles open their photo screens.
    virtual std::shared_ptr<platform::ViewController> makeGroupScreen() = 0;
    // The photo screen of the device's idiom in that mode, wired on to the crop and processing
    // screens of the main stack.
    virtual std::shared_ptr<platform::ViewController> photoScreen(qint64 quilleryType) = 0;
    // A web banner showing the page.
    virtual std::shared_ptr<platform::ViewController> webBanner(const QString &link) = 0;
};
