/*
 * Holds one presented view in a child widget that covers its host window, follows the host's size
 * through an event filter on it, and lays the content out again on each of its own resizes. In
 * full-screen mode the background is filled with the palette's window colour and the content gets
 * the whole rect; in form-sheet mode the rect is painted with translucent black and the content is
 * centred at the form-sheet size, shrunk to fit.
 */
#include "PresentationContainer.h"

#include "ViewController.h"

#include <QEvent>
#include <QPainter>

namespace platform {

PresentationContainer::PresentationContainer(QWidget *host, bool formSheet)
    : QWidget(host), m_formSheet(formSheet) {
    // `host` must not be null; it becomes the parent and is watched for resizes.
    setGeometry(host->rect());
    host->installEventFilter(this);
    // Taps on the dimmed part must not reach the screen below.
    setAttribute(Qt::WA_NoMousePropagation);
    if (!formSheet) {
        // Full screen, an opaque background hides the screen beneath.
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    }
}

void PresentationContainer::setContent(QWidget *content) {
    m_content = content;
    content->setParent(this);
    content->setGeometry(contentFrame());
    content->show();
}

QRect PresentationContainer::contentFrame() const {
    if (!m_formSheet)
        return rect();
    const QSize sheet =
        QSize(ViewController::formSheetWidth, ViewController::formSheetHeight).boundedTo(size());
    return QRect(QPoint((width() - sheet.width()) / 2, (height() - sheet.height()) / 2), sheet);
}

bool PresentationContainer::eventFilter(QObject *watched, QEvent *event) {
    // Resizing here triggers `resizeEvent`, which lays the content out again.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        resize(parentWidget()->size());
    return QWidget::eventFilter(watched, event);
}

void PresentationContainer::paintEvent(QPaintEvent *) {
    // An alpha of 102 out of 255 dims the window to about 40% black.
    if (m_formSheet)
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, 102));
}

void PresentationContainer::resizeEvent(QResizeEvent *) {
    // The content may have been deleted or moved elsewhere; it is laid out only while it is still
    // here.
    QWidget *content = m_content;
    if (content && content->parentWidget() == this)
        content->setGeometry(contentFrame());
}

} // namespace platform
