/*
 * Runs one screen's view lifetime and its modal presentations. view() loads the view lazily.
 * Presentation links live on the root of the parent chain: the root holds the presented screen by
 * shared pointer, and that screen holds a guarded back link plus a PresentationContainer in the
 * host window. Presenting and dismissing begin appearance transitions before the slide and end
 * them in its completion. finishPresentation ends a running slide first so transitions never
 * overlap. Appearance changes pass on to childForAppearance.
 */
#include "ViewController.h"

#include "Animation.h"
#include "DoubleClickFilter.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/MainQueue.h"
#include "PresentationContainer.h"

#include <QWidget>

namespace platform {

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // What this screen presents goes with it. A screen kept elsewhere (the store keeps its
    // sheet) lives on, but its view goes with its container: a view left without a window
    // would be deleted only after the application object, when widgets can no longer go.
    if (m_presented) {
        // The container is saved before the reset, because destroying the presented screen deletes
        // its own container. The QPointer then turns null, and the delete below acts only for a
        // screen kept alive elsewhere.
        const QPointer<PresentationContainer> container = m_presented->m_container;
        m_presented->m_presenting = nullptr;
        m_presented.reset();
        delete container.data();
    }
    delete m_view.data();
    delete m_container.data();
}

QWidget *ViewController::view() {
    // The flag stops re-entry: view() called from loadView returns the view so far instead of
    // recursing. viewDidLoad runs after the flag is cleared, so it can use view().
    if (!m_view && !m_loadingView) {
        m_loadingView = true;
        loadView();
        if (!m_view)
            setView(new QWidget);
        m_loadingView = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(QWidget *view) {
    if (view == m_view)
        return;
    // The previous view is deleted; setting the same view again does nothing.
    delete m_view.data();
    m_view = view;
}

void ViewController::setTitle(const QString &title) {
    m_title = title;
    // The navigation item, created on demand, shows the same title.
    navigationItem()->setTitle(title);
}

NavigationItem *ViewController::navigationItem() {
    if (!m_navigationItem)
        m_navigationItem = std::make_unique<NavigationItem>();
    return m_navigationItem.get();
}

NavigationController *ViewController::navigationController() const {
    // The nearest NavigationController among the ancestors wins.
    for (ViewController *parent = m_parent; parent; parent = parent->m_parent) {
        if (auto *navigation = qobject_cast<NavigationController *>(parent))
            return navigation;
    }
    return nullptr;
}

ViewController *ViewController::rootParent() {
    ViewController *root = this;
    for (ViewController *parent = m_parent; parent; parent = parent->m_parent)
        root = parent;
    return root;
}

const ViewController *ViewController::rootParent() const {
    return const_cast<ViewController *>(this)->rootParent();
}

ViewController *ViewController::presentingViewController() const {
    // Any screen in a parent chain reports its root's presentation links.
    return rootParent()->m_presenting;
}

ViewController *ViewController::presentedViewController() const {
    return rootParent()->m_presented.get();
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller,
                                           bool animated, Completion completion) {
    // A screen that is already a child, presented or presenting is refused.
    if (!controller || controller.get() == this || controller->m_parent ||
        controller->m_presenting || controller->m_presented) {
        qWarning("ViewController: a screen that already has a place cannot be presented");
        return;
    }
    ViewController *presenter = rootParent();
    // A slide still running is finished first, so m_presented reflects its outcome before the
    // check.
    presenter->finishPresentation();
    if (presenter->m_presented) {
        qWarning("ViewController: %s already presents a screen",
                 presenter->metaObject()->className());
        return;
    }
    QWidget *presenterView = presenter->m_view;
    // The container is put in the presenter's window, so an invisible presenter cannot present.
    if (!presenterView || !presenterView->isVisible()) {
        qWarning("ViewController: %s is not on screen and cannot present",
                 presenter->metaObject()->className());
        return;
    }
    DoubleClickFilter::noteAction();
    QWidget *host = presenterView->window();
    // A form sheet applies only on a pad. Anything else covers the presenter, which then
    // disappears if it was showing.
    const bool formSheet =
        controller->m_presentationStyle == ModalPresentationStyle::FormSheet && Device::isPad();
    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    controller->m_presenterDisappeared = !formSheet && presenter->isShowing();

    auto *container = new PresentationContainer(host, formSheet);
    controller->m_container = container;
    container->setContent(controller->view());
    container->show();
    container->raise();

    if (controller->m_presenterDisappeared)
        presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    // The guard covers a presenter deleted before the slide ends. The shared pointer copy keeps
    // the presented screen alive until then.
    auto done = [guard = QPointer<ViewController>(presenter), controller,
                 completion = std::move(completion)] {
        controller->endAppearanceTransition();
        ViewController *stillThere = guard;
        if (controller->m_presenterDisappeared && stillThere)
            stillThere->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (!animated) {
        done();
        return;
    }
    // The container starts one window height down and slides up to 0.
    container->move(0, host->height());
    // The run is kept so a later present or dismiss can finish it first.
    presenter->m_presentationRun = Animation::animate(
        transitionSeconds, {Animation::position(container, QPoint(0, 0))}, std::move(done));
}

void ViewController::dismissViewController(bool animated, Completion completion) {
    ViewController *root = rootParent();
    // The root either presents, or is itself presented and dismisses itself. With A presenting B
    // presenting C, calling on B or on C both make B the presenter and remove C.
    ViewController *presenter = root->m_presented ? root : root->m_presenting.data();
    if (!presenter) {
        if (completion)
            completion();
        return;
    }
    // Everything presented over the presenter goes, the top first.
    QList<std::shared_ptr<ViewController>> chain;
    presenter->finishPresentation();
    // Following m_presented and prepending gives top first: B over C over D yields D, C. first()
    // is then the top and last() is B's direct child.
    for (auto presented = presenter->m_presented; presented; presented = presented->m_presented) {
        presented->finishPresentation();
        chain.prepend(presented);
    }
    if (chain.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    DoubleClickFilter::noteAction();
    // The presenter reappears only if its direct child hid it.
    const bool presenterAppears = chain.last()->m_presenterDisappeared;
    for (const auto &presented : std::as_const(chain))
        presented->beginAppearanceTransition(false, animated);
    if (presenterAppears)
        presenter->beginAppearanceTransition(true, animated);

    auto done = [guard = QPointer<ViewController>(presenter), chain, presenterAppears,
                 completion = std::move(completion)] {
        ViewController *stillThere = guard;
        if (presenterAppears && stillThere)
            stillThere->endAppearanceTransition();
        for (const auto &presented : chain)
            presented->endAppearanceTransition();
        for (const auto &presented : chain) {
            // Views are detached so deleting the containers does not delete them; the screens keep
            // them.
            detachView(presented.get());
            delete presented->m_container.data();
            presented->m_presenting = nullptr;
            presented->m_presented.reset();
            presented->m_presenterDisappeared = false;
            // releaseLater hands a reference to a queued task, so a screen whose last owner was
            // this chain is not destroyed inside this completion.
            releaseLater(presented);
        }
        if (stillThere)
            stillThere->m_presented.reset();
        if (completion)
            completion();
    };
    PresentationContainer *top = chain.first()->m_container;
    QWidget *host = top ? top->parentWidget() : nullptr;
    // Without a host window there is nothing to slide against, so the dismissal completes at once.
    if (!animated || !host) {
        done();
        return;
    }
    presenter->m_presentationRun = Animation::animate(
        transitionSeconds, {Animation::position(top, QPoint(0, host->height()))}, std::move(done));
}

void ViewController::finishPresentation() {
    if (QAbstractAnimation *run = m_presentationRun)
        Animation::finish(run);
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // A screen already showing does not appear again, and one not showing does not disappear.
    // view() loads the view before viewWillAppear.
    if (appearing) {
        if (isShowing())
            return;
        m_appearance = Appearance::Appearing;
        m_appearanceAnimated = animated;
        view();
        viewWillAppear(animated);
    } else {
        if (!isShowing())
            return;
        m_appearance = Appearance::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
    }
    if (ViewController *child = childForAppearance())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    // Only a begun transition ends; otherwise the call returns without reaching the child.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    if (ViewController *child = childForAppearance())
        child->endAppearanceTransition();
}

void ViewController::rotate(Application::Orientation from, Application::Orientation to,
                            double duration) {
    // Only screens that have a view take part; each hears both calls in turn.
    QList<QPointer<ViewController>> screens;
    // Screens are collected along the presentation chain before any callback runs, and the
    // QPointers skip any deleted meanwhile. Every screen hears the will-rotate call before any
    // hears the did-rotate call.
    for (ViewController *screen = this; screen;) {
        if (screen->isViewLoaded())
            screens.append(screen);
        if (ViewController *child = screen->childForAppearance();
            child && child != screen && child->isViewLoaded())
            screens.append(child);
        screen = screen->presentedViewController();
    }
    for (const QPointer<ViewController> &screen : std::as_const(screens)) {
        if (ViewController *target = screen.data())
            target->willAnimateRotationToInterfaceOrientation(to, duration);
    }
    for (const QPointer<ViewController> &screen : std::as_const(screens)) {
        if (ViewController *target = screen.data())
            target->didRotateFromInterfaceOrientation(from);
    }
}

void ViewController::loadView() {}

void ViewController::viewDidLoad() {}

void ViewController::viewWillAppear(bool) {}

void ViewController::viewDidAppear(bool) {}

void ViewController::viewWillDisappear(bool) {}

void ViewController::viewDidDisappear(bool) {}

void ViewController::willAnimateRotationToInterfaceOrientation(Application::Orientation, double) {}

void ViewController::didRotateFromInterfaceOrientation(Application::Orientation) {}

ViewController *ViewController::childForAppearance() const {
    // By default no child takes part in appearance transitions.
    return nullptr;
}

void ViewController::setParentController(ViewController *child, ViewController *parent) {
    child->m_parent = parent;
}

void ViewController::detachView(ViewController *controller) {
    // Hiding and unparenting the view keeps it alive when its container is deleted.
    if (QWidget *view = controller->m_view.data()) {
        view->hide();
        view->setParent(nullptr);
    }
}

void ViewController::releaseLater(std::shared_ptr<ViewController> controller) {
    // The empty task only holds the reference until it has run and been destroyed.
    MainQueue::async([controller = std::move(controller)] {});
}

} // namespace platform
