#pragma once

#include "Platform/UI/Image.h"
#include "Platform/UI/ScrollViewDelegate.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

class CropFrameView;
class QVariantAnimation;

namespace platform {
class ImageView;
class ZoomScrollView;
} // namespace platform

// One photo under a fixed crop frame of a given aspect: the user pans and zooms the photo
// under the frame, and code turns it in quarter turns. The crop is read and restored in the
// units of the turned photo as shown. Without a photo or an aspect it shows nothing and
// answers the zero rectangle.
class CropView : public QWidget, public platform::ScrollViewDelegate {
    Q_OBJECT

public:
    static constexpr double animationSeconds = 0.5;
    static constexpr double largestZoom = 3.0;

    explicit CropView(QWidget *parent = nullptr);
    ~CropView() override;

    platform::Image image() const { return m_image; }
    // A null image is ignored.
    void setImage(const platform::Image &image);
    // Shows no photo: for one that could not be read, so the photo shown before does not
    // stay on screen under its record.
    void removeImage();
    double cropAspect() const { return m_cropAspect; }
    void setCropAspect(double aspect, bool animated = false);
    // Quarter turns clockwise, 0 to 3; other counts show the photo upright. Animated, the photo
    // first turns on the screen; rotationAngle holds the new count at once.
    qint32 rotationAngle() const { return m_rotationAngle; }
    void setRotationAngle(qint32 angle, bool animated = false);
    // The fewest photo pixels the frame may span at the largest zoom.
    qint64 minimumSize() const { return m_minimumSize; }
    void setMinimumSize(qint64 size) { m_minimumSize = size; }

    // The part of the turned photo under the frame, in its pixels.
    QRectF cropRect() const;
    // Shows that part under the frame; a rectangle without width or height changes nothing.
    void setCropRect(const QRectF &rect);
    // The frame in the view's own coordinates.
    QRectF cropFrameRect() const;
    // Covers the frame with the photo at zoom 1, centred.
    void recalcSizes();
    // Ends a turn that still shows at once, the turned photo in place: until then the crop
    // reads the photo as it was with the new count of turns.
    void finishTurning();

    platform::ZoomScrollView *scrollView() const { return m_scrollView; }
    platform::ImageView *imageView() const { return m_imageView; }
    CropFrameView *frameView() const { return m_frameView; }

    void scrollViewDidEndZooming(platform::ZoomScrollView *scrollView, QWidget *view,
                                 double scale) override;

signals:
    // The user starts and ends a pinch.
    void zoomingStarted();
    void zoomingEnded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF cropFrameRectIn(const QSizeF &viewSize) const;
    QRectF cropRectIn(const QSizeF &viewSize) const;
    // The turned photo's size in its own units; empty without a photo.
    QSizeF shownSize() const;
    void showTurnedImage();
    // Shows the photo turned `angle` times; `settle` slides it from its swapped frame into its
    // place.
    void applyRotation(qint32 angle, bool settle);
    void scrollViewWillBeginZooming(platform::ZoomScrollView *scrollView, QWidget *view) override;

    platform::Image m_image;
    platform::Image m_shown;
    double m_cropAspect = 0.0;
    qint32 m_rotationAngle = 0;
    qint64 m_minimumSize = 0;
    platform::ZoomScrollView *m_scrollView;
    platform::ImageView *m_imageView;
    CropFrameView *m_frameView;
    // While a turn shows: the photo as it was, turning, and its animation.
    platform::ImageView *m_turningView = nullptr;
    QPointer<QVariantAnimation> m_turn;
};
