/*
 * A single thumbnail widget. Its children ignore the mouse, so every press, move and release lands
 * in the handlers here. A press records its start point and tells the delegate startActing. A move
 * past tapSlop in screen coordinates marks the press as moved. The release then picks delete, tap
 * or nothing, and calls finishActing. Every event is also handed up the parent chain by passOn, so
 * the strip keeps scrolling. hideEvent closes a press that never got its release.
 */
#include "PreviewButton.h"

#include "Catalogue/CacheManager.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LongPressGesture.h"
#include "Platform/UI/MenuController.h"
#include "PreviewButtonDelegate.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

using platform::Animation;

namespace {

// The preview sits 2 px inside the frame on each side, so on a 64 px button it is 60x60 at (2,2).
constexpr int frameInset = 2;
// The badge is an 18 px circle: its radius is 18 / 2 = 9 px.
constexpr int badgeSide = 18;
// How far a press may wander and still be a tap.
constexpr int tapSlop = platform::LongPressGesture::allowableMovement;

} // namespace

// The parent may be null, as in fillStrip, which adds the button to its strip afterwards.
PreviewButton *PreviewButton::previewButton(QWidget *parent) {
    return new PreviewButton(parent);
}

PreviewButton::PreviewButton(QWidget *parent)
    : QWidget(parent), m_logoImageView(new platform::ImageView(this)),
      m_previewImage(new platform::ImageView(this)), m_numberView(new QWidget(this)),
      m_orderLabel(new QLabel(m_numberView)), m_selectButton(new QPushButton(this)),
      m_longPress(new platform::LongPressGesture(this)) {
    resize(side, side);
    m_logoImageView->setGeometry(rect());
    m_logoImageView->setObjectName(QStringLiteral("previewFrame"));
    m_logoImageView->setAttribute(Qt::WA_StyledBackground);
    m_logoImageView->setStyleSheet(
        QStringLiteral("#previewFrame { border: 1px solid rgb(198, 198, 198); background: "
                       "rgb(245, 245, 245); }"));
    m_previewImage->setGeometry(rect().adjusted(frameInset, frameInset, -frameInset, -frameInset));
    m_previewImage->setContentMode(platform::ImageView::ContentMode::ScaleAspectFill);
    // The preview starts transparent. setImage sets its alpha.
    Animation::setAlpha(m_previewImage, 0);

    m_numberView->setObjectName(QStringLiteral("numberView"));
    m_numberView->setAttribute(Qt::WA_StyledBackground);
    m_numberView->setStyleSheet(
        QStringLiteral("#numberView { background: rgb(1, 151, 224); border-radius: %1px; }")
            .arg(badgeSide / 2));
    // The badge goes at the top right: x = 64 - 18 - 1 = 45, y = 1.
    m_numberView->setGeometry(side - badgeSide - 1, 1, badgeSide, badgeSide);
    m_orderLabel->setGeometry(0, 0, badgeSide, badgeSide);
    m_orderLabel->setAlignment(Qt::AlignCenter);
    m_orderLabel->setStyleSheet(
        QStringLiteral("color: white; font-size: 11px; font-weight: bold;"));
    m_numberView->hide();

    m_selectButton->setGeometry(rect());
    m_selectButton->setFlat(true);
    connect(m_longPress, &platform::LongPressGesture::recognized, this,
            &PreviewButton::longPressAction);
    // The children show; the button takes the touches, and passes them on to its strip, the
    // select button's included: a tap comes to selectAction() through the button itself.
    for (QWidget *child :
         {static_cast<QWidget *>(m_logoImageView), static_cast<QWidget *>(m_previewImage),
          m_numberView, static_cast<QWidget *>(m_selectButton)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// With a record, the pixmap comes from the cache under the record's name. Without one, the preview
// is cleared, either at once or after a fade-out.
void PreviewButton::setImage(const std::optional<Image> &image, bool animated) {
    m_image = image;
    if (image) {
        m_previewImage->setPixmap(
            CacheManager::getCachedImagePreviewWithName(image->name()).pixmap());
        if (animated) {
            // Alpha is reset to 0 first, so the fade starts from transparent even if an earlier
            // photo was fully shown.
            Animation::setAlpha(m_previewImage, 0);
            Animation::animate(fadeSeconds, {Animation::alpha(m_previewImage, 1)});
        } else {
            Animation::setAlpha(m_previewImage, 1);
        }
        return;
    }
    // If nothing is shown, there is nothing to fade, so the preview is cleared directly.
    if (animated && !m_previewImage->pixmap().isNull()) {
        // The preview is a child of the button. While the QPointer is non-null, the button still
        // exists, so the callback can read m_image.
        QPointer<platform::ImageView> preview(m_previewImage);
        Animation::animate(fadeSeconds, {Animation::alpha(m_previewImage, 0)}, [this, preview] {
            // A record set meanwhile keeps its preview.
            if (preview && !m_image)
                preview->setPixmap({});
        });
        return;
    }
    m_previewImage->setPixmap({});
}

void PreviewButton::setNumber(qint64 number) {
    // The delegate gets number - 1 as its index; for example, badge 3 gives index 2.
    m_number = number;
    if (number == -1) {
        m_numberView->hide();
        return;
    }
    m_orderLabel->setText(QString::number(number));
    m_numberView->show();
    // The badge is raised above the preview.
    m_numberView->raise();
}

void PreviewButton::setDelegate(PreviewButtonDelegate *delegate) {
    m_delegate = delegate;
    // Once a delegate is set, taps reach selectAction through this widget's own handlers.
    m_selectButton->hide();
}

void PreviewButton::selectAction() {
    // Without a delegate or a record (an empty slot), a tap does nothing.
    if (m_delegate && m_image)
        m_delegate->selectImage(*m_image, this, m_number - 1);
}

void PreviewButton::longPressAction() {
    // A held press while the shared menu is showing does not ask for a second menu.
    if (platform::MenuController::shared().isMenuVisible())
        return;
    if (m_delegate && m_image)
        m_delegate->longPressActionForButton(this, *m_image, m_number - 1);
}

void PreviewButton::deleteAction() {
    if (m_delegate && m_image)
        m_delegate->deleteImage(*m_image, this, m_number - 1);
}

// For example, a press at (10,10) on a button sitting at (100,6) in its parent reaches that parent
// at (110,16).
void PreviewButton::passOn(QMouseEvent *event) {
    // Up through the parents until one takes it, as an unhandled touch would travel.
    for (QWidget *under = parentWidget(); under; under = under->parentWidget()) {
        const QPointF local = mapTo(under, event->position().toPoint());
        QMouseEvent passed(event->type(), local, event->scenePosition(), event->globalPosition(),
                           event->button(), event->buttons(), event->modifiers());
        passed.setTimestamp(event->timestamp());
        // Set to accepted first, so only a handler that calls ignore(), as QWidget's default mouse
        // handlers do, lets the event climb further.
        passed.setAccepted(true);
        QApplication::sendEvent(under, &passed);
        // The climb stops at the first widget that takes the event, or at the top-level window.
        if (passed.isAccepted() || under->isWindow())
            return;
    }
}

void PreviewButton::mousePressEvent(QMouseEvent *event) {
    // The event is accepted so Qt does not propagate it on its own. passOn does that with the
    // right coordinates.
    event->accept();
    // Only the left button starts a gesture. Other buttons are only passed on.
    if (event->button() == Qt::LeftButton) {
        m_startPoint = event->position();
        m_startGlobal = event->globalPosition();
        m_pressed = true;
        m_moved = false;
        if (m_delegate)
            m_delegate->startActing();
    }
    passOn(event);
}

void PreviewButton::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    // On the screen: the button itself moves with the strip it scrolls.
    if (m_pressed && (event->globalPosition() - m_startGlobal).manhattanLength() > tapSlop)
        m_moved = true;
    passOn(event);
}

void PreviewButton::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // A double click's last release also lands here, because the double-click event never set
    // m_pressed, so it is only passed on.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        passOn(event);
        return;
    }
    m_pressed = false;
    // A receiver of passOn, or the delegate's action, may delete this button. `self` shows whether
    // the button still exists.
    QPointer<PreviewButton> self(this);
    // The drag is measured in local y. With a height of 64 the threshold is 21.33 px, so a press
    // starting at y 10 and released at y 35 (25 px) deletes.
    const bool deleting = std::abs(m_startPoint.y() - event->position().y()) > height() / 3.0;
    const bool tapped = !deleting && !m_moved && !m_longPress->hasBegun();
    // The strip hears the release first, so a tap's next screen finds it at rest.
    passOn(event);
    // If the button is gone, no action runs and finishActing is not sent.
    if (!self)
        return;
    if (deleting)
        deleteAction();
    else if (tapped)
        selectAction();
    // The check runs again because deleteAction or selectAction may have destroyed the button.
    if (self && m_delegate)
        m_delegate->finishActing();
}

void PreviewButton::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second press of a double click is no new tap: a double click selects once.
    event->accept();
    passOn(event);
}

void PreviewButton::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Clearing the press means a later release is only passed on, and finishActing still pairs
    // with the press's startActing.
    if (!m_pressed)
        return;
    m_pressed = false;
    if (m_delegate)
        m_delegate->finishActing();
}
