/*
 * Builds the edit menu as a fresh panel of buttons inside the target view's top-level window and
 * places it at the rectangle given to setTargetRect. setMenuItems and setTargetRect only store
 * state, which setMenuVisible reads each time it builds a panel. While a panel is shown, an
 * application-wide event filter watches for presses, window resizes and Escape. hide removes that
 * filter and schedules the panel for deletion. The controller is a singleton that is created on
 * first use and never deleted.
 */
#include "MenuController.h"

#include "Animation.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace platform {

namespace {

constexpr double fadeSeconds = 0.15;
constexpr int arrowGap = 4;

} // namespace

MenuController &MenuController::shared() {
    static MenuController *menu = new MenuController;
    return *menu;
}

void MenuController::setMenuItems(const QList<Item> &items) {
    m_items = items;
}

void MenuController::setTargetRect(const QRect &rect, QWidget *view) {
    m_targetRect = rect;
    m_targetView = view;
}

bool MenuController::isMenuVisible() const {
    const QWidget *panel = m_panel;
    return panel && panel->isVisible();
}

QPushButton *MenuController::buttonWithTitle(const QString &title) const {
    if (!m_panel)
        return nullptr;
    for (QPushButton *button : m_panel->findChildren<QPushButton *>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

void MenuController::setMenuVisible(bool visible, bool animated) {
    if (!visible) {
        hide();
        return;
    }
    // The previous panel is always removed first, so repeated calls never leave two menus on
    // screen.
    hide();
    QWidget *view = m_targetView;
    if (!view || m_items.isEmpty() || !view->window())
        return;
    QWidget *window = view->window();
    auto *panel = new QWidget(window);
    panel->setObjectName(QStringLiteral("editMenu"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral(
        "#editMenu { background: rgba(30, 30, 30, 230); border-radius: 6px; }"
        "QPushButton { color: white; background: transparent; border: none; padding: 6px 12px; }"
        "QPushButton:pressed { background: rgba(255, 255, 255, 60); }"));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const Item &item : std::as_const(m_items)) {
        auto *button = new QPushButton(item.title, panel);
        button->setFocusPolicy(Qt::NoFocus);
        // The action is copied into the lambda, so a later setMenuItems does not change what a
        // shown button runs. hide runs before the action, so an action that shows the menu again
        // is not undone afterwards.
        QObject::connect(button, &QPushButton::clicked, this, [this, action = item.action] {
            hide();
            if (action)
                action();
        });
        layout->addWidget(button);
    }
    panel->adjustSize();
    // Centred above the target; below it when there is no room above.
    const QRect target(view->mapTo(window, m_targetRect.topLeft()), m_targetRect.size());
    int x = target.center().x() - panel->width() / 2;
    // Example: window 300 wide, panel 120 wide, target centre at 20 gives x = -40, which is
    // clamped to 0. std::max keeps the range valid when the panel is wider than the window.
    x = std::clamp(x, 0, std::max(0, window->width() - panel->width()));
    int y = target.top() - panel->height() - arrowGap;
    // Example: target top 10 and panel 30 high give y = 10 - 30 - 4 = -24, so the panel goes 4
    // below the target's bottom, but no lower than the window height minus the panel height.
    if (y < 0)
        y = std::min(target.bottom() + arrowGap, window->height() - panel->height());
    panel->move(x, y);
    m_panel = panel;
    panel->show();
    panel->raise();
    // The filter is only installed while a panel exists. The hide call above has already removed
    // any earlier install.
    QCoreApplication::instance()->installEventFilter(this);
    if (animated) {
        Animation::setAlpha(panel, 0);
        Animation::animate(fadeSeconds, {Animation::alpha(panel, 1)});
    }
}

void MenuController::hide() {
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    if (m_panel) {
        m_panel->hide();
        // deleteLater is used because hide can run inside the clicked signal of one of this
        // panel's own buttons.
        m_panel->deleteLater();
    }
    m_panel = nullptr;
}

bool MenuController::eventFilter(QObject *watched, QEvent *event) {
    // The QPointer reads as null once the panel has been deleted, and then nothing is filtered.
    const QWidget *panel = m_panel;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!panel || !widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A press outside the panel hides it but returns false, so the press still reaches the
        // widget it was meant for.
        if (widget != panel && !panel->isAncestorOf(widget))
            hide();
        return false;
    case QEvent::Resize:
        // The window turned: what the menu points at has moved away from under it.
        if (widget == panel->parentWidget())
            hide();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // The KeypadModifier is masked out, so Escape from the keypad still counts. Escape in
        // another window is left alone.
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) ||
            widget->window() != panel->window())
            return false;
        // Escape closes the menu and does nothing else: no shortcut of the screen below.
        key->accept();
        // Accepting the ShortcutOverride stops shortcuts from taking Escape and lets it come back
        // as a KeyPress, which hides the menu. Both events are consumed.
        if (event->type() == QEvent::KeyPress)
            hide();
        return true;
    }
    default:
        return false;
    }
}

} // namespace platform
