#pragma once

#include "Selection/ShareContent.h"
#include "Shell/ScreenRoads.h"

#include <QObject>

class IpadTemplateViewController;
class kelvoAppDelegate;
class TemplateViewController;

namespace platform {
class NavigationController;
}

// Which screen opens which, on the main navigation controller (the root of the delegate's
// window): the home screens' tiles to the group grid, the photo screens, the about and
// promotion screens; the photo screens on to the crop screen and from there to the shared
// processing screen; the processing screen's re-runs, premium banner and store sheet; results
// on to the save-and-share screen. The start-up makes it a child of the delegate and installs
// it there.
class ApplicationRoads : public QObject, public ScreenRoads {
    Q_OBJECT

public:
    explicit ApplicationRoads(kelvoAppDelegate &delegate);

    // The phone's or the tablet's home screen, whose requests open here; the shared
    // processing screen's requests are served on the same stack.
    void showHome(platform::NavigationController &navigation) override;
    // Opens a screen a home screen or a group's grid asks for, on the main navigation
    // controller: the group's grid; the phone's photo screen of a template of several photos,
    // of a one-photo template or in the mode asked for (the editor or stickers group), or the
    // tablet's photo screen in its mode, whose photos go on to the crop screen and from there
    // to the shared processing screen; the about screen (pushed; a form sheet of its own on
    // the tablet); the promotion screen (presented). Other requests are not served.
    void openRequestedScreen(const QString &interfaceFile, qint64 quilleryType);
    std::shared_ptr<platform::ViewController> makeGroupScreen() override;
    // The current group's grid over the first screen of the main stack, as the processing
    // screen's premium banner asks.
    void showGroupOverHome(const QString &interfaceFile);
    std::shared_ptr<platform::ViewController> photoScreen(qint64 quilleryType) override;
    // The photo screen of the current template (mode -3) or of the editor or stickers group
    // (its group id), wired on to the crop and processing screens of the main stack.
    std::shared_ptr<TemplateViewController> makePhotoScreen(qint64 quilleryType);
    // The tablet's photo screen in that mode, wired the same way.
    std::shared_ptr<IpadTemplateViewController> makeIpadPhotoScreen(qint64 quilleryType);
    // Opens the save-and-share screen ("ShareViewController") with what a screen hands over:
    // the root of a navigation controller of its own in the form-sheet style, presented from
    // the current navigation controller, animated; its promotion and rating requests are
    // served. Other interface files are not served.
    void presentShareScreen(const QString &interfaceFile, const ShareContent &content);
    std::shared_ptr<platform::ViewController> webBanner(const QString &link) override;

private:
    // The root of the delegate's window; null without one.
    platform::NavigationController *mainNavigation() const;

    kelvoAppDelegate &m_delegate;
};
