/*
 * Holds a stack of screens in shared pointers and shows the last one inside a content area below a
 * NavigationBar. Push, pop, popTo and setViewControllers each first finish any running slide and
 * validate the screens with canTake, then pass the whole new list to transition. transition
 * replaces m_stack at once, updates the bar and installs the new top's view. It then runs its
 * completion either immediately or at the end of a slide, during which a shield widget swallows
 * mouse input. The completion detaches the old top's view, ends the appearance calls and releases
 * the screens that left the stack.
 */
#include "NavigationController.h"

#include "Animation.h"
#include "NavigationBar.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace platform {

NavigationController::NavigationController(Pointer root) {
    // A null root leaves the stack empty.
    if (root)
        pushViewController(std::move(root), false);
}

NavigationController::~NavigationController() {
    // Finishing first runs any pending completion, so the views are detached from a settled stack.
    finishTransition();
    // Screens kept elsewhere keep their views.
    for (const Pointer &controller : std::as_const(m_stack)) {
        // Each screen loses its view from the content area and its parent link, so a screen kept
        // elsewhere can be placed again.
        detachView(controller.get());
        setParentController(controller.get(), nullptr);
    }
}

bool NavigationController::canTake(const Pointer &controller) const {
    if (!controller || controller.get() == this ||
        qobject_cast<NavigationController *>(controller.get())) {
        qWarning("NavigationController: cannot hold this screen");
        return false;
    }
    // A screen of this stack answers for the presentations of the stack's outermost parent:
    // what is shown over the stack leaves the screens their places.
    const bool held = m_stack.contains(controller);
    // A screen already in this stack must have this controller as its parent, which lets
    // setViewControllers reorder the stack. A new screen must have no parent and must neither
    // present nor be presented.
    if (controller->parentViewController() != (held ? this : nullptr) ||
        (!held &&
         (controller->presentingViewController() || controller->presentedViewController()))) {
        qWarning("NavigationController: %s already has a place",
                 controller->metaObject()->className());
        return false;
    }
    return true;
}

void NavigationController::setViewControllers(const QList<Pointer> &controllers, bool animated) {
    finishTransition();
    for (qsizetype i = 0; i < controllers.size(); ++i) {
        // Every entry is checked before any change, so a single bad entry leaves the stack
        // untouched.
        if (!canTake(controllers[i]))
            return;
        // indexOf returns the first match: in [A, B, A], A at index 2 gives 0 and is refused.
        if (controllers.indexOf(controllers[i]) != i) {
            qWarning("NavigationController: a screen can be in the stack only once");
            return;
        }
    }
    // If the new top was already in the stack, the slide goes backward: setting [A, B] over [A, B,
    // C] slides back to B.
    const bool back = !controllers.isEmpty() && m_stack.contains(controllers.last());
    transition(controllers, animated, back ? Direction::Backward : Direction::Forward);
}

void NavigationController::pushViewController(Pointer controller, bool animated) {
    finishTransition();
    if (!canTake(controller))
        return;
    if (m_stack.contains(controller)) {
        qWarning("NavigationController: a screen can be in the stack only once");
        return;
    }
    QList<Pointer> stack = m_stack;
    // The append goes into a copy, so m_stack only changes inside transition.
    stack.append(std::move(controller));
    transition(stack, animated, Direction::Forward);
}

NavigationController::Pointer NavigationController::popViewController(bool animated) {
    finishTransition();
    // The root is never popped. A stack of one or none returns null.
    if (m_stack.size() <= 1)
        return nullptr;
    // The popped screen is returned even though it leaves the stack.
    const Pointer popped = m_stack.last();
    transition(m_stack.mid(0, m_stack.size() - 1), animated, Direction::Backward);
    return popped;
}

QList<NavigationController::Pointer>
NavigationController::popToViewController(ViewController *controller, bool animated) {
    finishTransition();
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_stack.size(); ++i) {
        if (m_stack[i].get() == controller)
            index = i;
    }
    if (index < 0) {
        qWarning("NavigationController: cannot pop to a screen that is not in the stack");
        return {};
    }
    const QList<Pointer> popped = m_stack.mid(index + 1);
    // Popping to the current top returns an empty list and runs no transition.
    if (!popped.isEmpty())
        transition(m_stack.mid(0, index + 1), animated, Direction::Backward);
    return popped;
}

QList<NavigationController::Pointer> NavigationController::popToRootViewController(bool animated) {
    if (m_stack.isEmpty())
        return {};
    return popToViewController(m_stack.first().get(), animated);
}

ViewController *NavigationController::topViewController() const {
    return m_stack.isEmpty() ? nullptr : m_stack.last().get();
}

ViewController *NavigationController::visibleViewController() const {
    if (ViewController *presented = presentedViewController())
        return presented;
    return topViewController();
}

NavigationBar *NavigationController::navigationBar() {
    // Calling view() first loads the view, which creates the bar. Before that, m_bar would be
    // null.
    view();
    return m_bar;
}

void NavigationController::setNavigationBarHidden(bool hidden) {
    m_barHidden = hidden;
    // Stored as well, so loadView applies it to a bar created later.
    if (NavigationBar *bar = m_bar)
        bar->setVisible(!hidden);
}

void NavigationController::loadView() {
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new NavigationBar(view);
    bar->setVisible(!m_barHidden);
    auto *content = new QWidget(view);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(bar);
    layout->addWidget(content);
    // The content area is filtered for resizes and the shield for mouse input.
    content->installEventFilter(this);
    auto *shield = new QWidget(view);
    shield->hide();
    shield->installEventFilter(this);
    m_shield = shield;
    connect(bar, &NavigationBar::backTapped, this, [this] { popViewController(true); });
    m_bar = bar;
    m_content = content;
    setView(view);
    updateBar();
    // A stack built before the view loaded gets its top installed here.
    if (ViewController *top = topViewController())
        install(top);
}

ViewController *NavigationController::childForAppearance() const {
    return topViewController();
}

bool NavigationController::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_shield.data()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // Swallowing these events keeps taps from reaching the bar or the screens while a
            // slide runs.
            return true;
        default:
            return ViewController::eventFilter(watched, event);
        }
    }
    QWidget *content = m_content;
    if (content && watched == content && event->type() == QEvent::Resize) {
        // A resize mid-slide would leave the views at positions worked out from the old width, so
        // the slide is ended first.
        finishTransition();
        if (ViewController *top = topViewController(); top && top->isViewLoaded())
            top->view()->setGeometry(content->rect());
    }
    return ViewController::eventFilter(watched, event);
}

void NavigationController::transition(const QList<Pointer> &stack, bool animated,
                                      Direction direction) {
    const Pointer oldTop = m_stack.isEmpty() ? nullptr : m_stack.last();
    const Pointer newTop = stack.isEmpty() ? nullptr : stack.last();
    QList<Pointer> removed;
    for (const Pointer &controller : std::as_const(m_stack)) {
        if (!stack.contains(controller))
            removed.append(controller);
    }
    // m_stack takes its final value before any appearance call or animation, so queries made
    // during a slide already see the new stack.
    m_stack = stack;
    for (const Pointer &controller : stack)
        setParentController(controller.get(), this);
    updateBar();

    const bool moving = oldTop != newTop;
    // Appearance calls are made only when the top actually changes and this controller is showing.
    const bool showing = moving && isShowing();
    if (showing) {
        // The new screen's view loads before the old one hears that it goes.
        if (newTop)
            newTop->view();
        if (oldTop)
            oldTop->beginAppearanceTransition(false, animated);
        if (newTop)
            newTop->beginAppearanceTransition(true, animated);
    }
    QWidget *content = m_content;
    // The new view is placed in the content area before the slide, above the old one.
    if (moving && newTop && content)
        install(newTop.get());

    // Capturing the shared pointers by value keeps the old top and the removed screens alive until
    // done runs.
    auto done = [this, oldTop, newTop, removed, showing] {
        if (QWidget *shield = m_shield)
            shield->hide();
        // Before the calls below, which may move the stack again.
        if (oldTop && oldTop != newTop && !m_content.isNull())
            detachView(oldTop.get());
        if (showing) {
            if (oldTop)
                oldTop->endAppearanceTransition();
            if (newTop)
                newTop->endAppearanceTransition();
        }
        for (const Pointer &controller : removed) {
            // A screen that a call above put back into the stack is kept.
            if (!m_stack.contains(controller)) {
                setParentController(controller.get(), nullptr);
                releaseLater(controller);
            }
        }
    };
    QWidget *oldView = oldTop && oldTop->isViewLoaded() ? oldTop->view() : nullptr;
    QWidget *newView = newTop && newTop->isViewLoaded() ? newTop->view() : nullptr;
    // Without both views loaded and the old view still in the content area, the completion runs at
    // once without a slide.
    if (!animated || !moving || !content || !oldView || !newView ||
        oldView->parentWidget() != content) {
        done();
        return;
    }
    const int width = content->width();
    QList<Animation::Change> changes;
    // Example, width 300: going forward, the new view moves from 300 to 0 while the old one moves
    // to -100. Going backward, the new view moves from -100 to 0 under the old one, which moves to
    // 300.
    if (direction == Direction::Forward) {
        newView->move(width, 0);
        newView->raise();
        changes = {Animation::position(newView, QPoint(0, 0)),
                   Animation::position(oldView, QPoint(-width / 3, 0))};
    } else {
        newView->move(-width / 3, 0);
        newView->stackUnder(oldView);
        changes = {Animation::position(newView, QPoint(0, 0)),
                   Animation::position(oldView, QPoint(width, 0))};
    }
    if (QWidget *shield = m_shield) {
        // The shield covers the whole view, bar included, so the back button cannot be tapped
        // mid-slide.
        shield->setGeometry(view()->rect());
        shield->show();
        shield->raise();
    }
    // Keeping the run in m_run lets finishTransition pass it to Animation::finish.
    m_run = Animation::animate(transitionSeconds, changes, std::move(done));
}

void NavigationController::finishTransition() {
    if (QAbstractAnimation *run = m_run)
        Animation::finish(run);
}

void NavigationController::updateBar() {
    NavigationBar *bar = m_bar;
    if (!bar)
        return;
    ViewController *top = topViewController();
    // The screen just below the top supplies the back button's title.
    ViewController *below = m_stack.size() > 1 ? m_stack[m_stack.size() - 2].get() : nullptr;
    bar->setItems(top ? top->navigationItem() : nullptr, below ? below->navigationItem() : nullptr);
}

void NavigationController::install(ViewController *controller) {
    QWidget *content = m_content;
    QWidget *view = controller->view();
    if (!content || !view)
        return;
    // The new view fills the content area and is raised over the old top's view, which stays until
    // the completion detaches it.
    view->setParent(content);
    view->setGeometry(content->rect());
    view->show();
    view->raise();
}

} // namespace platform
