#pragma once

#include "ViewController.h"

#include <QAbstractAnimation>
#include <QList>
#include <QPointer>

#include <memory>

namespace platform {

class NavigationBar;

// A stack of screens under a navigation bar: the top one shows, pushed screens slide in
// from the right and popped ones slide out to it, and the bar's back button pops. The
// screens that leave get their disappearance calls before they lose their place, so they
// can tell that they are no longer in the stack. A move that starts while another runs
// lands the running one first. While a move is animated the bar and the screens take no
// taps, so a second tap or the rest of a double click cannot move the stack again.
class NavigationController : public ViewController {
    Q_OBJECT

public:
    using Pointer = std::shared_ptr<ViewController>;

    explicit NavigationController(Pointer root = nullptr);
    ~NavigationController() override;

    QList<Pointer> viewControllers() const { return m_stack; }
    // Replaces the stack; moves forward when the new top was not in the stack, back when it
    // was. Refused (with a warning) for a null or repeated screen or one with another place.
    void setViewControllers(const QList<Pointer> &controllers, bool animated);
    // Refused like above.
    void pushViewController(Pointer controller, bool animated);
    // The screen popped; null when only the root is left.
    Pointer popViewController(bool animated);
    // The screens popped, the top last; none when `controller` is not in the stack.
    QList<Pointer> popToViewController(ViewController *controller, bool animated);
    QList<Pointer> popToRootViewController(bool animated);

    ViewController *topViewController() const;
    // A screen presented over this one wins over the top one.
    ViewController *visibleViewController() const;

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden);

protected:
    void loadView() override;
    ViewController *childForAppearance() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Direction { Forward, Backward };

    bool canTake(const Pointer &controller) const;
    void transition(const QList<Pointer> &stack, bool animated, Direction direction);
    void finishTransition();
    void updateBar();
    void install(ViewController *controller);

    QList<Pointer> m_stack;
    QPointer<NavigationBar> m_bar;
    QPointer<QWidget> m_content;
    // Over the bar and the screens while a move runs; it eats the pointer's events.
    QPointer<QWidget> m_shield;
    bool m_barHidden = false;
    QPointer<QAbstractAnimation> m_run;
};

} // namespace platform
