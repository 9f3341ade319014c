/*
 * Stores what a navigation bar shows for one screen and emits `changed` after every setter, and
 * again whenever any bar button item once passed to it emits its own `changed`, so a bar can
 * follow one signal. The title view is owned and deleted when it is replaced or when the item
 * goes; the bar button items are shared pointers.
 */
#include "NavigationItem.h"

#include "BarButtonItem.h"

namespace platform {

NavigationItem::NavigationItem() = default;

NavigationItem::~NavigationItem() {
    // `m_titleView` is a QPointer, so a view already deleted elsewhere reads as null here and the
    // delete does nothing.
    delete m_titleView.data();
}

void NavigationItem::setTitle(const QString &title) {
    m_title = title;
    emit changed();
}

void NavigationItem::setTitleView(QWidget *view) {
    // Without this check, passing the current view again would delete it and leave the item with
    // no title view.
    if (view == m_titleView)
        return;
    delete m_titleView.data();
    m_titleView = view;
    emit changed();
}

void NavigationItem::setLeftBarButtonItems(const QList<ItemPointer> &items) {
    m_left = items;
    watch(items);
    emit changed();
}

NavigationItem::ItemPointer NavigationItem::leftBarButtonItem() const {
    return m_left.isEmpty() ? nullptr : m_left.first();
}

void NavigationItem::setLeftBarButtonItem(const ItemPointer &item) {
    // A null item clears the list instead of storing a null entry.
    setLeftBarButtonItems(item ? QList<ItemPointer>{item} : QList<ItemPointer>{});
}

void NavigationItem::setRightBarButtonItems(const QList<ItemPointer> &items) {
    m_right = items;
    watch(items);
    emit changed();
}

NavigationItem::ItemPointer NavigationItem::rightBarButtonItem() const {
    return m_right.isEmpty() ? nullptr : m_right.first();
}

void NavigationItem::setRightBarButtonItem(const ItemPointer &item) {
    setRightBarButtonItems(item ? QList<ItemPointer>{item} : QList<ItemPointer>{});
}

void NavigationItem::setHidesBackButton(bool hides) {
    m_hidesBackButton = hides;
    emit changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool supplement) {
    m_leftItemsSupplementBackButton = supplement;
    emit changed();
}

void NavigationItem::setBackBarButtonItem(const ItemPointer &item) {
    m_backItem = item;
    // A null back item is still stored; `watch` skips it.
    watch({item});
    emit changed();
}

void NavigationItem::watch(const QList<ItemPointer> &items) {
    for (const ItemPointer &item : items) {
        // `Qt::UniqueConnection` keeps an item that is set twice, or that sits in both lists, from
        // forwarding each change twice.
        if (item)
            connect(item.get(), &BarButtonItem::changed, this, &NavigationItem::changed,
                    Qt::UniqueConnection);
    }
}

} // namespace platform
