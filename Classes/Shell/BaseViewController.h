#pragma once

#include "Platform/Components/TrackedViewController.h"
#include "Platform/UI/EdgeSwipeGesture.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class LoadingViewController;
class kelvoAppDelegate;

namespace platform {
class NavigationController;
}

// The base of the application's screens: the navigation bar's look (premium while the
// "platinum" group is current), the back and home buttons, the "back_button" event, the
// edge-swipe back gesture, the loading overlay and the no-internet alert. Each screen's views
// are counted under its analytics name (setScreenName). Main thread, except the two overlay
// calls.
class BaseViewController : public platform::TrackedViewController {
    Q_OBJECT

public:
    static constexpr int homeButtonSide = 32;
    static constexpr int noInternetAlertTag = 101;

    BaseViewController();
    ~BaseViewController() override;

    // The application's delegate, taken at initialisation and again when it is gone; null
    // while the application has none of that kind.
    kelvoAppDelegate *appDelegate();

    // The overlay, made on first use and kept for the screen's life.
    LoadingViewController *loadingViewController();
    // The screen's main content, laid out by subclasses; null until one is set.
    QWidget *contentView() const { return m_contentView; }
    void setContentView(QWidget *view) { m_contentView = view; }

    // Show and hide the overlay over the whole view. From any thread: they run on the main
    // thread and return once the overlay has changed.
    void startLoading();
    void stopLoading();

    // The no-internet alert, only while the network status is 0.
    void showNoInternetMessage();

    // The normal or premium look on the navigation controller's bar.
    virtual void updateNavigationBarAppearance();
    // Rebuilds the back item and, on a tablet's main stack, the home button.
    void updateBackButton();
    QColor navigationItemTintColor();
    // Null when the bundle lacks it.
    QPixmap platinumBarTintImage() const;

    // Logs "back_button" under the screen's analytics name.
    void backButtonAction();
    // Back to the first screen of the stack, animated.
    void homeBtnPressed();

protected:
    // Takes the application's delegate; run once by the constructor.
    void initialize();
    // A new screen view filled with `background`, for loadView.
    static QWidget *filledView(const QColor &background);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(platform::Application::Orientation orientation,
                                                   double duration) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The application's main navigation controller: the key window's root.
    static platform::NavigationController *mainNavigationController();
    // Whether this screen's stack starts with the same screen as the main one.
    bool isInMainStack() const;
    bool isFirstInMainStack() const;

    QPointer<kelvoAppDelegate> m_appDelegate;
    std::unique_ptr<LoadingViewController> m_loadingViewController;
    QPointer<QWidget> m_contentView;
    platform::EdgeSwipeGesture m_backGesture;
};
