#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace platform {

class BarButtonItem;

// What a navigation bar shows for one screen: its title or title view, its left and right
// buttons, and how the back button to the screen below looks. Owns the title view.
class NavigationItem : public QObject {
    Q_OBJECT

public:
    using ItemPointer = std::shared_ptr<BarButtonItem>;

    NavigationItem();
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // Shown instead of the title; the widget given before is deleted.
    QWidget *titleView() const { return m_titleView; }
    void setTitleView(QWidget *view);

    QList<ItemPointer> leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(const QList<ItemPointer> &items);
    ItemPointer leftBarButtonItem() const;
    // One item, or none for null.
    void setLeftBarButtonItem(const ItemPointer &item);
    QList<ItemPointer> rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(const QList<ItemPointer> &items);
    ItemPointer rightBarButtonItem() const;
    void setRightBarButtonItem(const ItemPointer &item);

    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);
    // Left items replace the back button unless they supplement it.
    bool leftItemsSupplementBackButton() const { return m_leftItemsSupplementBackButton; }
    void setLeftItemsSupplementBackButton(bool supplement);
    // The back button of the screens pushed over this one takes this item's title; without
    // it they show this screen's title.
    ItemPointer backBarButtonItem() const { return m_backItem; }
    void setBackBarButtonItem(const ItemPointer &item);

signals:
    void changed();

private:
    void watch(const QList<ItemPointer> &items);

    QString m_title;
    QPointer<QWidget> m_titleView;
    QList<ItemPointer> m_left;
    QList<ItemPointer> m_right;
    bool m_hidesBackButton = false;
    bool m_leftItemsSupplementBackButton = false;
    ItemPointer m_backItem;
};

} // namespace platform
