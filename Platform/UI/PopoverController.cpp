/*
 * Shows a content screen in a bordered panel on a transparent overlay that covers the window of
 * the view it is presented from. Presenting maps the rectangle into window coordinates, parents
 * the panel (this controller's view) to the overlay and the content's view to the panel, and
 * places the panel with `placePanel`. The controller filters events on both the overlay and the
 * window: a press outside the panel closes the popover, and a window resize lays out the overlay
 * and panel again. `close` removes those filters, takes the views back out of the overlay and
 * deletes the overlay, after fading a snapshot of the panel when animated.
 */
#include "PopoverController.h"

#include "Animation.h"
#include "DoubleClickFilter.h"
#include "PopoverControllerDelegate.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace platform {

namespace {

// Written into the panel's style sheet by its colour name.
const QColor kBorderColor(160, 160, 160);

} // namespace

PopoverController::PopoverController(std::shared_ptr<ViewController> content)
    : m_content(std::move(content)) {
    // With no content, the popover can never be presented; `presentPopoverFromRect` refuses it.
    if (m_content)
        setParentController(m_content.get(), this);
}

PopoverController::~PopoverController() {
    if (m_overlay) {
        m_overlay->removeEventFilter(this);
        // Deleting a widget deletes its children, so the content's view is detached before the
        // overlay goes.
        if (m_content)
            detachView(m_content.get());
        delete m_overlay.data();
    }
}

void PopoverController::loadView() {
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("popoverPanel"));
    // A plain QWidget paints a style sheet's background and border only with this attribute; the
    // `#popoverPanel` selector keeps the rule off the content's widgets.
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#popoverPanel { background: white; border: 1px solid %1; "
                                        "border-radius: 6px; }")
                             .arg(kBorderColor.name()));
    setView(panel);
}

QRect PopoverController::panelFrame() const {
    // `view()` is not const, hence the cast; the frame is empty unless the popover is shown and
    // its view loaded.
    return m_overlay && isViewLoaded() ? const_cast<PopoverController *>(this)->view()->geometry()
                                       : QRect();
}

QRect PopoverController::placePanel(const QRect &target, const QSize &window) const {
    // Worked example: an 800x600 window gives the area (10,10) 780x580; the default 320x480 fits.
    // For a target at (100,50) sized 40x20, center x is 119 and bottom 69, so the below candidate
    // starts at (-41,83). Its top 83 and bottom 562 lie within 10..589, so it fits, and clamping
    // moves x to 10: the panel is (10,83) 320x480.
    const QSize size = m_contentSize.boundedTo(
        QSize(window.width() - 2 * windowMargin, window.height() - 2 * windowMargin));
    const QRect area(windowMargin, windowMargin, window.width() - 2 * windowMargin,
                     window.height() - 2 * windowMargin);
    // The arrow points at the rectangle: up when the panel lies below it.
    const struct {
        int direction;
        QPoint origin;
    } candidates[] = {
        {ArrowUp, {target.center().x() - size.width() / 2, target.bottom() + 1 + arrowLength}},
        {ArrowDown,
         {target.center().x() - size.width() / 2, target.top() - arrowLength - size.height()}},
        {ArrowLeft, {target.right() + 1 + arrowLength, target.center().y() - size.height() / 2}},
        {ArrowRight,
         {target.left() - arrowLength - size.width(), target.center().y() - size.height() / 2}},
    };
    // Because the size is already bounded to the area, the upper bound is never below the lower
    // one, which qBound needs.
    const auto clamped = [&](QPoint origin) {
        origin.setX(qBound(area.left(), origin.x(), area.right() + 1 - size.width()));
        origin.setY(qBound(area.top(), origin.y(), area.bottom() + 1 - size.height()));
        return QRect(origin, size);
    };
    // Candidates are tried in a fixed order, below, above, right, left, skipping any direction not
    // in the mask.
    for (const auto &candidate : candidates) {
        if (!(m_arrowDirections & candidate.direction))
            continue;
        const QRect frame(candidate.origin, size);
        // Along the arrow it must fit as it is; across it may slide to stay in the window.
        const bool vertical = candidate.direction == ArrowUp || candidate.direction == ArrowDown;
        const bool fits = vertical ? frame.top() >= area.top() && frame.bottom() <= area.bottom()
                                   : frame.left() >= area.left() && frame.right() <= area.right();
        if (fits)
            return clamped(candidate.origin);
    }
    // Nowhere beside it: over it, inside the window.
    return clamped(
        QPoint(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2));
}

void PopoverController::presentPopoverFromRect(const QRect &rect, QWidget *view,
                                               int arrowDirections, bool animated) {
    // Presenting twice would build a second overlay while the first is still tracked; without a
    // window there is nothing to cover.
    if (m_overlay || !view || !view->window() || !m_content) {
        qWarning("PopoverController: not presented: already shown, or no view or content");
        return;
    }
    DoubleClickFilter::noteAction();
    QWidget *window = view->window();
    // A mask with none of the four bits, such as 0 or 16, falls back to any direction.
    m_arrowDirections = arrowDirections & ArrowAny ? arrowDirections : ArrowAny;
    // Only the top-left corner is mapped; the size is unchanged.
    m_target = QRect(view->mapTo(window, rect.topLeft()), rect.size());

    auto *overlay = new QWidget(window);
    overlay->setObjectName(QStringLiteral("popoverOverlay"));
    overlay->setGeometry(window->rect());
    // Presses on the overlay do not pass on to the window beneath it.
    overlay->setAttribute(Qt::WA_NoMousePropagation);
    m_overlay = overlay;
    m_host = window;
    overlay->installEventFilter(this);
    // The window is watched for its resizes.
    window->installEventFilter(this);

    QWidget *panel = this->view();
    panel->setParent(overlay);
    panel->setGeometry(placePanel(m_target, window->size()));
    QWidget *content = m_content->view();
    content->setParent(panel);
    // The content is inset by one pixel on each side so the panel's 1px border stays visible.
    content->setGeometry(panel->rect().adjusted(1, 1, -1, -1));
    content->show();
    panel->show();
    overlay->show();
    // Raised above the window's other children so nothing covers the panel.
    overlay->raise();

    beginAppearanceTransition(true, animated);
    if (animated && !Animation::isInstant()) {
        Animation::setAlpha(panel, 0.0);
        Animation::animate(ViewController::transitionSeconds, {Animation::alpha(panel, 1.0)});
    }
    // The appearance ends at once; an animated fade runs on after it.
    endAppearanceTransition();
}

void PopoverController::dismissPopoverAnimated(bool animated) {
    close(animated, false);
}

void PopoverController::close(bool animated, bool byUser) {
    if (!m_overlay)
        return;
    DoubleClickFilter::noteAction();
    QWidget *overlay = m_overlay;
    // Clearing this first makes `isPopoverVisible` false and makes a nested `close` or event
    // filter call see the popover as gone.
    m_overlay.clear();
    overlay->removeEventFilter(this);
    if (QWidget *window = m_host.data())
        window->removeEventFilter(this);
    beginAppearanceTransition(false, animated);
    // The fade-out belongs to the overlay alone: a picture of the panel fades there, so the
    // popover and its panel may go at once, whoever lets go of them, and the window too.
    QLabel *picture = nullptr;
    if (animated && !Animation::isInstant()) {
        picture = new QLabel(overlay);
        // Grabbed before the panel is detached, while it is still laid out in the overlay.
        picture->setPixmap(view()->grab());
        picture->setGeometry(view()->geometry());
        picture->show();
    }
    // The panel and the content leave the overlay and keep their views for another showing.
    detachView(m_content.get());
    detachView(this);
    // The overlay is held through a QPointer, so if the window has already deleted it with its
    // children, this does nothing.
    const auto remove = [overlay = QPointer<QWidget>(overlay)] {
        if (!overlay)
            return;
        overlay->hide();
        overlay->deleteLater();
    };
    // When animated, the overlay goes only after the snapshot has faded.
    if (picture)
        Animation::animate(ViewController::transitionSeconds, {Animation::alpha(picture, 0.0)},
                           remove);
    else
        remove();
    endAppearanceTransition();
    // Only a close by the user tells the delegate; `dismissPopoverAnimated` passes false.
    if (byUser && m_delegate)
        m_delegate->popoverControllerDidDismissPopover(this);
}

bool PopoverController::eventFilter(QObject *watched, QEvent *event) {
    // Press positions are in overlay coordinates, and the overlay sits at the window's origin, so
    // they compare directly with the panel's geometry; a press inside the panel goes on to the
    // content.
    if (m_overlay && watched == m_overlay.data() && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (!view()->geometry().contains(press->position().toPoint())) {
            close(true, true);
            return true;
        }
    }
    // The target stored at presenting is reused to place the panel in the new window size.
    if (QWidget *overlay = m_overlay.data();
        overlay && watched == m_host.data() && event->type() == QEvent::Resize) {
        auto *window = static_cast<QWidget *>(watched);
        overlay->setGeometry(window->rect());
        QWidget *panel = view();
        panel->setGeometry(placePanel(m_target, window->size()));
        // The content is laid out again only while its view still sits in the panel.
        if (QWidget *content = m_content->view(); content->parentWidget() == panel)
            content->setGeometry(panel->rect().adjusted(1, 1, -1, -1));
    }
    return ViewController::eventFilter(watched, event);
}

} // namespace platform
