/*
 * A base for the application's screens: it gives each screen the loading overlay, the navigation
 * bar's look and the back and home buttons, and logs a back step. The application delegate is
 * found through the application object and looked up again until found. The overlay is made
 * lazily, parented to the screen's view in viewDidLoad() and kept its size by the event filter;
 * startLoading() and stopLoading() show and hide it on the main queue. Bar colours, the premium
 * bar image and the pad's home button depend on the delegate's platinum group and on whether the
 * screen is in, or first in, the key window's root navigation stack.
 */
#include "BaseViewController.h"

#include "LoadingViewController.h"
#include "Services/TWAnalitic.h"
#include "kelvoAppDelegate.h"

#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

using platform::Application;
using platform::BarButtonItem;
using platform::Device;
using platform::NavigationController;

namespace {

const QColor kPremiumTint(75, 50, 24);
const QColor kNormalTint(204, 250, 255);
const QColor kNormalBarTint(35, 131, 198);
const QColor kPadTitleColor(113, 120, 128);

} // namespace

// The delegate is looked up at once; an edge swipe pops this screen's navigation stack and does
// nothing outside one.
BaseViewController::BaseViewController() {
    initialize();
    connect(&m_backGesture, &platform::EdgeSwipeGesture::recognized, this, [this] {
        if (NavigationController *navigation = navigationController())
            navigation->popViewController(true);
    });
}

BaseViewController::~BaseViewController() {
    // Subclasses observe these; none may reach a screen that is going.
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this, Application::didBecomeActiveNotification);
    center.removeObserver(this, Application::didEnterBackgroundNotification);
}

// Returns a new parentless widget painted with the colour; the caller must parent or delete it.
QWidget *BaseViewController::filledView(const QColor &background) {
    auto *view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, background);
    view->setPalette(palette);
    return view;
}

// Null when there is no delegate or it is not a kelvoAppDelegate.
void BaseViewController::initialize() {
    m_appDelegate = qobject_cast<kelvoAppDelegate *>(Application::shared().delegate());
}

// Looks the delegate up again while it is null, so a screen made before the delegate was set finds
// it later; callers still check for null.
kelvoAppDelegate *BaseViewController::appDelegate() {
    if (!m_appDelegate)
        initialize();
    return m_appDelegate;
}

// Made on first use and owned by the screen; viewDidLoad(), startLoading() and stopLoading() all
// reach it through here.
LoadingViewController *BaseViewController::loadingViewController() {
    if (!m_loadingViewController)
        m_loadingViewController = std::make_unique<LoadingViewController>();
    return m_loadingViewController.get();
}

void BaseViewController::startLoading() {
    // Widgets are touched on the main queue; the overlay is reparented only when another view
    // holds it, sized to the screen and raised above views added since.
    platform::MainQueue::sync([this] {
        QWidget *screen = view();
        LoadingViewController *overlay = loadingViewController();
        QWidget *overlayView = overlay->view();
        if (overlayView->parentWidget() != screen)
            overlayView->setParent(screen);
        overlayView->setGeometry(0, 0, screen->width(), screen->height());
        overlay->setCaptionViewOffset(Device::isPad() ? 0 : 40);
        overlayView->show();
        overlayView->raise();
        overlay->startLoading();
    });
}

void BaseViewController::stopLoading() {
    platform::MainQueue::sync([this] {
        LoadingViewController *overlay = loadingViewController();
        overlay->stopLoading();
        // Checked so that stopping never creates the overlay's view just to hide it.
        if (overlay->isViewLoaded())
            overlay->view()->hide();
    });
}

// The alert is shown only when a delegate exists and its networkStatus() is 0; the tag lets other
// code recognise it.
void BaseViewController::showNoInternetMessage() {
    kelvoAppDelegate *delegate = appDelegate();
    if (!delegate || delegate->networkStatus() != 0)
        return;
    const platform::Bundle &bundle = platform::Bundle::main();
    auto *alert = new platform::AlertView(
        QString(), bundle.localizedString(QStringLiteral("message_nointernet")),
        bundle.localizedString(QStringLiteral("message_ok")));
    alert->setTag(noInternetAlertTag);
    alert->show();
}

QColor BaseViewController::navigationItemTintColor() {
    kelvoAppDelegate *delegate = appDelegate();
    return delegate && delegate->isPlatinumGroup() ? kPremiumTint : kNormalTint;
}

// On a pad the image follows the status bar orientation; elsewhere the "-667h" image is used when
// the screen's longer side is exactly 667, the plain one otherwise.
QPixmap BaseViewController::platinumBarTintImage() const {
    const Application &application = Application::shared();
    if (Device::isPad()) {
        const bool portrait = !Application::isLandscape(application.statusBarOrientation());
        return platform::Image::named(portrait ? QStringLiteral("action_bar_deluxe-portrait.png")
                                               : QStringLiteral("action_bar_deluxe-landscape.png"))
            .pixmap();
    }
    const QRect bounds = application.screenBounds();
    const bool tall = std::max(bounds.width(), bounds.height()) == 667;
    return platform::Image::named(QStringLiteral("action_bar_deluxe%1.png")
                                      .arg(tall ? QStringLiteral("-667h") : QString()))
        .pixmap();
}

void BaseViewController::updateNavigationBarAppearance() {
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    platform::NavigationBar *bar = navigation->navigationBar();
    kelvoAppDelegate *delegate = appDelegate();
    // On a phone the first screen of the main stack keeps the normal bar even in the platinum
    // group; a pad always gets the premium bar.
    const bool premium =
        delegate && delegate->isPlatinumGroup() && (Device::isPad() || !isFirstInMainStack());
    // The premium branch sets the item tint, the normal one the bar tint and clears the image, so
    // switching back drops the premium picture.
    if (premium) {
        bar->setBackgroundImage(platinumBarTintImage());
        bar->setTintColor(navigationItemTintColor());
    } else {
        bar->setBackgroundImage(QPixmap());
        bar->setBarTintColor(kNormalBarTint);
    }
}

void BaseViewController::updateBackButton() {
    platform::NavigationItem *item = navigationItem();
    NavigationController *navigation = navigationController();
    const QList<NavigationController::Pointer> stack =
        navigation ? navigation->viewControllers() : QList<NavigationController::Pointer>();
    // No back item on a stack's root screen, outside a navigation stack, or in a stack whose first
    // screen differs from the main one's.
    if (stack.isEmpty() || stack.first().get() == this || !isInMainStack()) {
        item->setBackBarButtonItem(nullptr);
        return;
    }
    item->setHidesBackButton(false);
    // A phone keeps only the back button; a pad also gets a home button beside it.
    if (!Device::isPad())
        return;

    // A new button is made on each call and handed to the left bar item; it pops to the root of
    // this screen's stack.
    auto *home = new QToolButton;
    home->setObjectName(QStringLiteral("home_button"));
    home->setAutoRaise(true);
    home->setFocusPolicy(Qt::NoFocus);
    home->setGeometry(0, 0, homeButtonSide, homeButtonSide);
    kelvoAppDelegate *delegate = appDelegate();
    const QPixmap image = platform::Image::named(delegate && delegate->isPlatinumGroup()
                                                     ? QStringLiteral("ic_home_deluxe.png")
                                                     : QStringLiteral("ic_home.png"))
                              .pixmap();
    if (!image.isNull()) {
        home->setIcon(QIcon(image));
        home->setIconSize(QSize(homeButtonSide, homeButtonSide));
    }
    connect(home, &QToolButton::clicked, this, &BaseViewController::homeBtnPressed);
    item->setLeftBarButtonItem(std::make_shared<BarButtonItem>(home));
    item->setLeftItemsSupplementBackButton(true);
    item->setBackBarButtonItem(std::make_shared<BarButtonItem>(QString()));
}

void BaseViewController::backButtonAction() {
    TWAnalitic::sendAction(QStringLiteral("back_button"), screenName());
}

void BaseViewController::homeBtnPressed() {
    if (NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
}

void BaseViewController::viewDidLoad() {
    // The base class runs first; the title font and colour are set once, on load, from the same
    // tint as the items.
    TrackedViewController::viewDidLoad();
    updateNavigationBarAppearance();
    if (NavigationController *navigation = navigationController()) {
        platform::NavigationBar *bar = navigation->navigationBar();
        QFont font(QStringLiteral("Helvetica"));
        font.setPixelSize(Device::isPad() ? 19 : 17);
        const QColor tint = navigationItemTintColor();
        bar->setTitleFont(font);
        bar->setTitleColor(tint);
        bar->setTintColor(tint);
    }
    // Parented here hidden and raised, so startLoading() usually only has to show it.
    QWidget *screen = view();
    QWidget *overlayView = loadingViewController()->view();
    overlayView->setParent(screen);
    overlayView->setGeometry(screen->rect());
    overlayView->hide();
    overlayView->raise();
    // The overlay keeps covering the whole view as it changes size.
    screen->installEventFilter(this);
}

void BaseViewController::viewWillAppear(bool animated) {
    TrackedViewController::viewWillAppear(animated);
    updateBackButton();
    // Pads only: the title label gets a grey colour and a hard white one-pixel shadow; setting a
    // new effect deletes the label's previous one, so repeated appearances do not pile them up.
    if (!Device::isPad())
        return;
    if (auto *label = qobject_cast<QLabel *>(navigationItem()->titleView())) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kPadTitleColor);
        label->setPalette(palette);
        auto *shadow = new QGraphicsDropShadowEffect(label);
        shadow->setColor(Qt::white);
        shadow->setOffset(0, 1);
        shadow->setBlurRadius(0);
        label->setGraphicsEffect(shadow);
    }
}

void BaseViewController::viewDidAppear(bool animated) {
    TrackedViewController::viewDidAppear(animated);
    // Applied again because the bar is shared by the stack and another screen may have changed it;
    // the back gesture attaches only when there is a stack to pop.
    updateNavigationBarAppearance();
    if (navigationController())
        m_backGesture.attach(view());
}

void BaseViewController::willAnimateRotationToInterfaceOrientation(
    Application::Orientation orientation, double duration) {
    TrackedViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    // The premium bar image is drawn for one width: the turned bar takes the one of its own.
    BaseViewController::updateNavigationBarAppearance();
}

void BaseViewController::viewWillDisappear(bool animated) {
    TrackedViewController::viewWillDisappear(animated);
    if (NavigationController *navigation = navigationController()) {
        const QList<NavigationController::Pointer> stack = navigation->viewControllers();
        // No longer in the stack means this screen is being popped, which is logged as a back
        // step; being covered by a pushed screen is not.
        const bool inStack = std::any_of(stack.cbegin(), stack.cend(), [this](const auto &screen) {
            return screen.get() == this;
        });
        if (!inStack)
            backButtonAction();
    }
    platform::NavigationItem *item = navigationItem();
    item->setHidesBackButton(false);
    // A back item titled with a single space replaces the one set in updateBackButton().
    item->setBackBarButtonItem(std::make_shared<BarButtonItem>(QStringLiteral(" ")));
}

void BaseViewController::viewDidDisappear(bool animated) {
    TrackedViewController::viewDidDisappear(animated);
    // Detached so a covered or popped screen cannot pop the stack.
    m_backGesture.detach();
}

bool BaseViewController::eventFilter(QObject *watched, QEvent *event) {
    // Only an overlay already made and loaded is resized, so a resize never creates one; the event
    // always goes on to the base class.
    if (event->type() == QEvent::Resize && isViewLoaded() && watched == view() &&
        m_loadingViewController && m_loadingViewController->isViewLoaded())
        m_loadingViewController->view()->setGeometry(view()->rect());
    return TrackedViewController::eventFilter(watched, event);
}

platform::NavigationController *BaseViewController::mainNavigationController() {
    // Null when there is no key window or its root is not a navigation controller.
    platform::Window *window = Application::shared().keyWindow();
    return window ? qobject_cast<NavigationController *>(window->rootViewController()) : nullptr;
}

bool BaseViewController::isInMainStack() const {
    NavigationController *main = mainNavigationController();
    NavigationController *own = navigationController();
    if (!main || !own)
        return false;
    const QList<NavigationController::Pointer> mainStack = main->viewControllers();
    const QList<NavigationController::Pointer> ownStack = own->viewControllers();
    // Two stacks whose first screens are the same shared pointer count as the main stack.
    return !mainStack.isEmpty() && !ownStack.isEmpty() && mainStack.first() == ownStack.first();
}

bool BaseViewController::isFirstInMainStack() const {
    NavigationController *main = mainNavigationController();
    const QList<NavigationController::Pointer> stack =
        main ? main->viewControllers() : QList<NavigationController::Pointer>();
    return !stack.isEmpty() && stack.first().get() == this;
}
