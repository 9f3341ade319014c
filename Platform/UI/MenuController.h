#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

namespace platform {

// The shared edit menu: a row of commands shown just above a rectangle of a view, over
// everything else in that view's window. A tap on a command hides the menu and then runs
// the command; a press anywhere else, Escape or a turn of the window hides it. Main thread.
class MenuController : public QObject {
    Q_OBJECT

public:
    struct Item {
        QString title;
        std::function<void()> action;
    };

    static MenuController &shared();

    QList<Item> menuItems() const { return m_items; }
    void setMenuItems(const QList<Item> &items);
    // Where the menu points: `rect` in the coordinates of `view`.
    void setTargetRect(const QRect &rect, QWidget *view);
    bool isMenuVisible() const;
    void setMenuVisible(bool visible, bool animated);

    // The shown menu's panel and command buttons; null while hidden.
    QWidget *panel() const { return m_panel; }
    QPushButton *buttonWithTitle(const QString &title) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MenuController() = default;
    void hide();

    QList<Item> m_items;
    QRect m_targetRect;
    QPointer<QWidget> m_targetView;
    QPointer<QWidget> m_panel;
};

} // namespace platform
