#pragma once

#include "Application.h"

#include <QAbstractAnimation>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

class NavigationController;
class NavigationItem;
class PresentationContainer;

// One screen: a view made on first use, the calls around its appearance, its place in a
// navigation stack and the screens it presents. Screens are shared (std::shared_ptr): a
// stack or a presenter keeps the screens it shows, and a screen that leaves them lives on
// to the next turn of the main loop at least, so it may pop or dismiss itself. Main thread
// only.
class ViewController : public QObject {
    Q_OBJECT

public:
    // A form sheet is a centred panel over a dimmed window on the tablet; on the phone it
    // is shown full screen.
    enum class ModalPresentationStyle { FullScreen, FormSheet };
    using Completion = std::function<void()>;

    static constexpr double transitionSeconds = 0.3;
    static constexpr int formSheetWidth = 540;
    static constexpr int formSheetHeight = 620;

    ViewController();
    ~ViewController() override;

    // The view, loaded on first use: loadView() makes it, then viewDidLoad() runs.
    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }

    QString title() const { return m_title; }
    // Also the navigation item's title.
    void setTitle(const QString &title);
    NavigationItem *navigationItem();

    ViewController *parentViewController() const { return m_parent; }
    // The nearest navigation controller among this screen's parents.
    NavigationController *navigationController() const;
    // Presentation belongs to the outermost parent: these answer for it.
    ViewController *presentingViewController() const;
    ViewController *presentedViewController() const;

    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_presentationStyle = style; }

    // Shows `controller` over this screen's window, presented by the outermost parent. Refused
    // (with a warning, the completion not run) while that one already presents a screen, when
    // its view is not shown, or for a screen that already has a place.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               Completion completion = {});
    // Dismisses what this screen presents, or else the screen that presents it, with all
    // presented over them. With nothing to dismiss the completion runs at once.
    void dismissViewController(bool animated, Completion completion = {});

    // Containers tell a screen that it starts or ends coming on or leaving the screen; the
    // screen makes the matching calls once and passes them on to the child it shows.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Between the end of an appearance and the start of a disappearance.
    bool isAppeared() const { return m_appearance == Appearance::Appeared; }
    // From the start of an appearance to the start of a disappearance.
    bool isShowing() const {
        return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared;
    }

    // The device turned: the screen, the child it shows and what it presents hear
    // willAnimateRotation with the window already at its new size, then didRotate.
    void rotate(Application::Orientation from, Application::Orientation to, double duration);

protected:
    // Makes the view with setView(); a plain widget when none is set.
    virtual void loadView();
    virtual void viewDidLoad();
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void willAnimateRotationToInterfaceOrientation(Application::Orientation orientation,
                                                           double duration);
    virtual void didRotateFromInterfaceOrientation(Application::Orientation from);
    // The child whose appearance follows this screen's, if any.
    virtual ViewController *childForAppearance() const;

    void setView(QWidget *view);
    // Containers set and clear the parent of the screens they hold.
    static void setParentController(ViewController *child, ViewController *parent);
    // The view's container in the window is going; the view leaves it without being deleted.
    static void detachView(ViewController *controller);
    // Keeps screens that left a container alive to the next turn of the main loop.
    static void releaseLater(std::shared_ptr<ViewController> controller);

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    ViewController *rootParent();
    const ViewController *rootParent() const;
    // Completes a running presentation or dismissal at once.
    void finishPresentation();

    QPointer<QWidget> m_view;
    bool m_loadingView = false;
    QString m_title;
    std::unique_ptr<NavigationItem> m_navigationItem;
    QPointer<ViewController> m_parent;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;

    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::FullScreen;
    std::shared_ptr<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    QPointer<PresentationContainer> m_container;
    QPointer<QAbstractAnimation> m_presentationRun;
    // The presenter was told it disappears under this screen (not under a form sheet).
    bool m_presenterDisappeared = false;
};

} // namespace platform
