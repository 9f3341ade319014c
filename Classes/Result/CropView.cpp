/*
 * Keeps one photo under a fixed crop frame by sizing the scroll view's content so the photo pans
 * as far as the frame stays covered. recalcSizes fills the frame at zoom 1, centred. cropRect and
 * setCropRect convert between the content offset and a rectangle in the turned photo's pixels. A
 * turn shows a grab of the view spinning in a temporary ImageView while the scroll view is hidden;
 * finishTurning removes it, and applyRotation swaps in the turned image and refits it. Resizes
 * carry the crop from the old size to the new.
 */
#include "Result/CropView.h"

#include "Platform/UI/Animation.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/ZoomScrollView.h"
#include "Result/CropData.h"
#include "Result/CropFrameView.h"
#include "Utilities/Utility.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <algorithm>

using platform::Animation;

CropView::CropView(QWidget *parent)
    : QWidget(parent), m_scrollView(new platform::ZoomScrollView(this)),
      m_imageView(new platform::ImageView), m_frameView(new CropFrameView(this)) {
    m_scrollView->setGeometry(rect());
    m_scrollView->setDelegate(this);
    // Zoom 1 is the covering fit that recalcSizes sets, so the photo cannot be zoomed out below
    // the frame.
    m_scrollView->setMinimumZoomScale(1);
    m_scrollView->setMaximumZoomScale(largestZoom);
    m_imageView->setGeometry(rect());
    m_scrollView->setZoomingView(m_imageView);
    m_frameView->setGeometry(rect());
    // Raised so the dimming and outline paint over the photo; the turning view is later stacked
    // under it.
    m_frameView->raise();
}

CropView::~CropView() {
    // A running turn animation is disconnected so its signals no longer call into this view while
    // it is destroyed.
    if (m_turn)
        m_turn->disconnect(this);
    m_scrollView->setDelegate(nullptr);
}

void CropView::setImage(const platform::Image &image) {
    if (image.isNull())
        return;
    m_image = image;
    showTurnedImage();
    recalcSizes();
}

void CropView::removeImage() {
    m_image = {};
    m_shown = {};
    m_imageView->setPixmap(QPixmap());
    m_scrollView->setZoomScale(1);
    m_scrollView->setContentOffset({0, 0});
    m_scrollView->setContentSize(QSizeF(size()));
}

void CropView::showTurnedImage() {
    if (m_image.isNull())
        return;
    // The turned copy sets every size and crop unit; m_image stays the unturned original.
    m_shown = Utility::rotatedImage(m_image, CropData::drawingOrientation(m_rotationAngle));
    m_imageView->setPixmap(m_shown.pixmap());
}

QSizeF CropView::shownSize() const {
    return m_shown.isNull() ? QSizeF() : m_shown.size();
}

void CropView::setCropAspect(double aspect, bool animated) {
    m_cropAspect = aspect;
    m_frameView->setAspect(aspect);
    if (!animated) {
        recalcSizes();
        return;
    }
    // The photo slides and grows into its new place while the frame changes.
    const QRectF from = m_scrollView->zoomingViewFrame();
    recalcSizes();
    const QRectF to = m_scrollView->zoomingViewFrame();
    if (from == to)
        return;
    m_imageView->setGeometry(from.toRect());
    Animation::animate(animationSeconds, {Animation::geometry(m_imageView, to.toRect())});
}

void CropView::setRotationAngle(qint32 angle, bool animated) {
    // Ends any turn already showing, so its pending rotation lands before this one.
    finishTurning();
    m_scrollView->setZoomScale(1);
    m_scrollView->setContentOffset({0, 0});
    if (!animated || Animation::isInstant() || m_shown.isNull()) {
        applyRotation(angle, false);
        return;
    }
    // First the photo as it shows now turns on the screen, the short way round; then the
    // turned photo takes its place.
    const int quarters = (((angle - m_rotationAngle) % 4) + 4) % 4;
    const double degrees = quarters == 3 ? -90.0 : 90.0 * quarters;
    // Stored before the animation, so rotationAngle answers the new count while m_shown still
    // holds the old turn.
    m_rotationAngle = angle;
    // The scroll view's current pixels are what spins; the frame overlay stays still above.
    const QPixmap still = m_scrollView->grab();
    m_turningView = new platform::ImageView(this);
    m_turningView->setGeometry(rect());
    m_turningView->stackUnder(m_frameView);
    m_turningView->show();
    m_scrollView->hide();
    auto *turn = new QVariantAnimation(this);
    m_turn = turn;
    turn->setDuration(int(animationSeconds * 1000));
    turn->setStartValue(0.0);
    turn->setEndValue(degrees);
    // Each step redraws the grab, rotated about the view's centre, onto a transparent pixmap of
    // the same size and pixel ratio, so corners turning outside it are cut off.
    connect(turn, &QVariantAnimation::valueChanged, this, [this, still](const QVariant &value) {
        if (!m_turningView)
            return;
        QPixmap frame(still.size());
        frame.setDevicePixelRatio(still.devicePixelRatio());
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.rotate(value.toDouble());
        painter.translate(-centre);
        painter.drawPixmap(0, 0, still);
        painter.end();
        m_turningView->setPixmap(frame);
    });
    connect(turn, &QVariantAnimation::finished, this, &CropView::finishTurning);
    // The animation deletes itself when stopped, and the QPointer m_turn then reads null.
    turn->start(QAbstractAnimation::DeleteWhenStopped);
}

void CropView::finishTurning() {
    if (!m_turningView)
        return;
    if (m_turn) {
        // Disconnected first so nothing from the stopped animation reaches this view again.
        m_turn->disconnect(this);
        m_turn->stop();
    }
    // Cleared to null, which the valueChanged handler checks before drawing.
    delete m_turningView;
    m_turningView = nullptr;
    m_scrollView->show();
    applyRotation(m_rotationAngle, true);
}

void CropView::applyRotation(qint32 angle, bool settle) {
    const QRectF before = m_scrollView->zoomingViewFrame();
    m_rotationAngle = angle;
    showTurnedImage();
    // The turned photo takes the place of the upright one, its sides swapped around its centre.
    const QPointF centre = before.center();
    // The frame's sides are swapped around its centre: a 300×200 frame at centre (150,100) becomes
    // (50,-50,200,300), the turned photo's shape before recalcSizes refits it.
    m_scrollView->setZoomingViewFrame(QRectF(centre.x() - before.height() / 2,
                                             centre.y() - before.width() / 2, before.height(),
                                             before.width()));
    const QRectF swapped = m_scrollView->zoomingViewFrame();
    recalcSizes();
    if (!settle)
        return;
    const QRectF settled = m_scrollView->zoomingViewFrame();
    // When the refit leaves the photo where the swap put it, there is nothing to animate.
    if (swapped == settled || m_shown.isNull())
        return;
    m_imageView->setGeometry(swapped.toRect());
    Animation::animate(animationSeconds, {Animation::geometry(m_imageView, settled.toRect())});
}

QRectF CropView::cropFrameRect() const {
    return cropFrameRectIn(QSizeF(size()));
}

QRectF CropView::cropFrameRectIn(const QSizeF &viewSize) const {
    const double V = viewSize.width();
    const double U = viewSize.height();
    const double a = m_cropAspect;
    if (V <= 0 || U <= 0 || a <= 0)
        return {};
    // A wider aspect fills the width: for a 400×300 view, aspect 2 gives (0,50,400,200) and aspect
    // 1 gives (50,0,300,300).
    if (a > V / U)
        return {0, (U - V / a) * 0.5, V, V / a};
    return {(V - U * a) * 0.5, 0, U * a, U};
}

void CropView::recalcSizes() {
    const QSizeF photo = shownSize();
    const QRectF frame = cropFrameRect();
    if (photo.isEmpty() || frame.isEmpty())
        return;
    const double pw = photo.width();
    const double ph = photo.height();
    const double a = m_cropAspect;
    const float r = float(pw / ph);
    double shownWidth = frame.width();
    double shownHeight = frame.height();
    // A photo wider than the frame keeps the frame's height and overflows sideways; a taller one
    // keeps the width. For frame 400×200 and photo 3000×1000, the photo shows 600×200, ex=200.
    if (r > a)
        shownWidth = frame.height() * r;
    else if (r < a)
        shownHeight = frame.width() / r;
    const double ex = std::max(0.0, shownWidth - frame.width());
    const double ey = std::max(0.0, shownHeight - frame.height());

    m_scrollView->setZoomScale(1);
    // Content is the view plus the overflow, so the offset runs from 0 to ex, and ex/2 centres the
    // photo: (100,0) in the example.
    m_scrollView->setContentSize(QSizeF(width() + ex, height() + ey));
    m_scrollView->setContentOffset(QPointF(ex * 0.5, ey * 0.5));
    // The photo pixels the frame spans at zoom 1, along its narrower side, over the fewest
    // allowed; never below 1, so a small photo stays still rather than zooming in reverse.
    const double spanned =
        std::min(pw * (shownWidth - ex) / shownWidth, ph * (shownHeight - ey) / shownHeight);
    const double largest =
        m_minimumSize > 0 ? std::min(largestZoom, spanned / double(m_minimumSize)) : largestZoom;
    m_scrollView->setMaximumZoomScale(std::max(1.0, largest));
    m_scrollView->setZoomingViewFrame(QRectF(frame.x(), frame.y(), shownWidth, shownHeight));
}

QRectF CropView::cropRect() const {
    return cropRectIn(QSizeF(size()));
}

QRectF CropView::cropRectIn(const QSizeF &viewSize) const {
    const QSizeF photo = shownSize();
    const QRectF frame = cropFrameRectIn(viewSize);
    const double shownWidth = m_scrollView->zoomingViewFrame().width();
    if (photo.isEmpty() || frame.isEmpty() || shownWidth <= 0)
        return {};
    // s is display points per photo pixel: 600/3000 = 0.2 turns offset (100,0) and frame 400×200
    // into the crop (500,0,2000,1000).
    const double s = shownWidth / photo.width();
    const QPointF offset = m_scrollView->contentOffset();
    return {offset.x() / s, offset.y() / s, frame.width() / s, frame.height() / s};
}

void CropView::setCropRect(const QRectF &rect) {
    const QSizeF photo = shownSize();
    const QRectF frame = cropFrameRect();
    if (rect.width() <= 0 || rect.height() <= 0 || photo.isEmpty() || frame.isEmpty())
        return;
    // This is the zoom at which rect fills the frame; for that crop, min(3000/2000, 1000/1000) =
    // 1.
    m_scrollView->setZoomScale(
        std::min(photo.width() / rect.width(), photo.height() / rect.height()));

    const QRectF shown = m_scrollView->zoomingViewFrame();
    const double unzoomedWidth = shown.width() / m_scrollView->zoomScale();
    const double unzoomedHeight = shown.height() / m_scrollView->zoomScale();
    double ex = std::max(0.0, unzoomedWidth - frame.width());
    double ey = std::max(0.0, unzoomedHeight - frame.height());
    // Along a side where the zoomed photo is wider than the frame, the zoomed overflow replaces
    // the unzoomed one.
    if (shown.width() > frame.width())
        ex = shown.width() - frame.width();
    if (shown.height() > frame.height())
        ey = shown.height() - frame.height();
    m_scrollView->setContentSize(QSizeF(width() + ex, height() + ey));
    // k is frame points per crop pixel: 400/2000 = 0.2 maps x=500 back to offset 100, the inverse
    // of cropRectIn.
    const double k = frame.width() / rect.width();
    m_scrollView->setContentOffset(QPointF(rect.x() * k, rect.y() * k));
}

void CropView::resizeEvent(QResizeEvent *event) {
    // The crop read with the old frame comes back under the new one.
    const QRectF crop = cropRectIn(QSizeF(event->oldSize()));
    QWidget::resizeEvent(event);
    m_scrollView->setGeometry(rect());
    m_frameView->setGeometry(rect());
    // During a pinch or drag the layout is left as it is, but the crop is still restored below.
    if (!m_scrollView->isZooming() && !m_scrollView->isDragging())
        recalcSizes();
    setCropRect(crop);
}

void CropView::scrollViewWillBeginZooming(platform::ZoomScrollView *, QWidget *) {
    emit zoomingStarted();
}

void CropView::scrollViewDidEndZooming(platform::ZoomScrollView *, QWidget *, double) {
    const QRectF frame = cropFrameRect();
    const QRectF shown = m_scrollView->zoomingViewFrame();
    // After a pinch, the content is regrown around the zoomed photo so panning reaches each edge
    // of the photo under the frame.
    m_scrollView->setContentSize(QSizeF(width() + std::max(0.0, shown.width() - frame.width()),
                                        height() + std::max(0.0, shown.height() - frame.height())));
    emit zoomingEnded();
}
