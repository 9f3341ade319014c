/*
 * Stores a bar item's title, image or custom view and emits changed() when a setter alters what
 * the bar shows.
 */
#include "BarButtonItem.h"

namespace platform {

BarButtonItem::BarButtonItem(const QString &title) : m_title(title) {}

BarButtonItem::BarButtonItem(const QPixmap &image) : m_image(image) {}

BarButtonItem::BarButtonItem(QWidget *customView) : m_customView(customView) {}

BarButtonItem::~BarButtonItem() {
    // The custom view is deleted with the item unless it is already gone.
    delete m_customView.data();
}

void BarButtonItem::setTitle(const QString &title) {
    m_title = title;
    emit changed();
}

void BarButtonItem::setImage(const QPixmap &image) {
    m_image = image;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (m_customView)
        m_customView->setEnabled(enabled);
    emit changed();
}

void BarButtonItem::setHidden(bool hidden) {
    // Unlike the other setters, an unchanged value emits nothing.
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    emit changed();
}

void BarButtonItem::trigger() {
    // A disabled item ignores taps.
    if (m_enabled)
        emit triggered();
}

} // namespace platform
