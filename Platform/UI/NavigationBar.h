#pragma once

#include "NavigationItem.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace platform {

class BackButton;
class BarButtonItem;

// The bar at the top of a navigation controller: the top screen's title (or title view) in
// the middle, its left and right buttons, and a back button to the screen below. Custom
// views and title views stay their items' widgets: the bar places them and hands them back.
class NavigationBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 44;

    explicit NavigationBar(QWidget *parent = nullptr);

    // The top screen's item and the one below it (null at the root); followed as they change.
    void setItems(NavigationItem *top, NavigationItem *previous);

    QColor barTintColor() const { return m_barTintColor; }
    void setBarTintColor(const QColor &color);
    // Tiled over the bar in place of the bar colour; a null image removes it.
    QPixmap backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QPixmap &image);
    // The colour of the buttons' texts.
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor &color);
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont &font);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);

    // The widgets on show; null when there is none.
    QAbstractButton *backButton() const;
    QAbstractButton *buttonForItem(const BarButtonItem *item) const;
    QLabel *titleLabel() const;

    QSize sizeHint() const override;

signals:
    void backTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layoutContents();
    QWidget *widgetFor(const std::shared_ptr<BarButtonItem> &item);
    QToolButton *makeButton();
    void borrow(QWidget *widget);

    QPointer<NavigationItem> m_top;
    QPointer<NavigationItem> m_previous;
    QColor m_barTintColor{247, 247, 247};
    QPixmap m_backgroundImage;
    QColor m_tintColor{0, 122, 255};
    QFont m_titleFont;
    QColor m_titleColor{Qt::black};

    QPointer<BackButton> m_back;
    QPointer<QWidget> m_title;
    QList<QPointer<QWidget>> m_left;
    QList<QPointer<QWidget>> m_right;
    // Own buttons by item, and the widgets of others placed here.
    QList<QPair<const BarButtonItem *, QPointer<QAbstractButton>>> m_buttons;
    QList<QPointer<QWidget>> m_borrowed;
};

} // namespace platform
