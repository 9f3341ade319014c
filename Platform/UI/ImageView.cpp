/*
 * A widget that places its pixmap by content mode through imageRect and paints only the visible
 * part. That part is resampled once to the device size and kept in m_scaled until the source
 * rectangle or the device size changes. The border is painted after the image, inside the bounds.
 */
#include "ImageView.h"

#include <QPainter>

#include <algorithm>

namespace platform {

ImageView::ImageView(QWidget *parent) : QWidget(parent) {}

void ImageView::setPixmap(const QPixmap &pixmap) {
    m_pixmap = pixmap;
    // A new pixmap drops the resampled copy; its size hint may change too, so the layout is told.
    m_scaled = QPixmap();
    updateGeometry();
    update();
}

void ImageView::setContentMode(ContentMode mode) {
    if (mode == m_contentMode)
        return;
    m_contentMode = mode;
    update();
}

QRectF ImageView::imageRect() const {
    if (m_pixmap.isNull())
        return {};
    const QSizeF bounds = size();
    const QSizeF natural = m_pixmap.deviceIndependentSize();
    QSizeF shown;
    switch (m_contentMode) {
    case ContentMode::ScaleToFill:
        shown = bounds;
        break;
    case ContentMode::ScaleAspectFit:
        // Example: natural 200x100 in bounds 100x100; fit gives 100x50 at (0, 25), fill gives
        // 200x100 at (-50, 0).
        shown = natural.scaled(bounds, Qt::KeepAspectRatio);
        break;
    case ContentMode::ScaleAspectFill:
        shown = natural.scaled(bounds, Qt::KeepAspectRatioByExpanding);
        break;
    case ContentMode::Center:
        shown = natural;
        break;
    }
    // Centred even when larger than the bounds, in which case the origin goes negative.
    return {QPointF((bounds.width() - shown.width()) / 2, (bounds.height() - shown.height()) / 2),
            shown};
}

QSize ImageView::sizeHint() const {
    return m_pixmap.isNull() ? QWidget::sizeHint() : m_pixmap.deviceIndependentSize().toSize();
}

void ImageView::setBorder(qreal width, const QColor &color) {
    // Negative widths count as no border.
    m_borderWidth = std::max<qreal>(0, width);
    m_borderColor = color;
    update();
}

void ImageView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    drawImage(painter);
    if (m_borderWidth <= 0)
        return;
    // Inside the bounds and over the image, so the image never covers it.
    const QRectF bounds(rect());
    // Capped at half of each side so opposite bars never overlap: bounds of 10x6 with width 5 give
    // 3, and the side bars then have no height.
    const qreal side = std::min({m_borderWidth, bounds.width() / 2, bounds.height() / 2});
    painter.fillRect(QRectF(0, 0, bounds.width(), side), m_borderColor);
    painter.fillRect(QRectF(0, bounds.height() - side, bounds.width(), side), m_borderColor);
    painter.fillRect(QRectF(0, side, side, bounds.height() - 2 * side), m_borderColor);
    painter.fillRect(QRectF(bounds.width() - side, side, side, bounds.height() - 2 * side),
                     m_borderColor);
}

void ImageView::drawImage(QPainter &painter) {
    const QRectF target = imageRect();
    const QRectF visible = target.intersected(rect());
    if (visible.isEmpty())
        return;
    // Only the pixels that show are resampled: an extreme aspect ratio under aspect fill
    // would otherwise blow up into a huge scaled copy.
    const qreal perPixelX = target.width() / m_pixmap.width();
    const qreal perPixelY = target.height() / m_pixmap.height();
    // Rounded outward to whole pixels and clipped to the pixmap; drawn is then rebuilt from the
    // rounded rectangle, so the slice lands exactly where it lies in the whole image.
    const QRect source =
        QRectF((visible.x() - target.x()) / perPixelX, (visible.y() - target.y()) / perPixelY,
               visible.width() / perPixelX, visible.height() / perPixelY)
            .toAlignedRect()
            .intersected(m_pixmap.rect());
    const QRectF drawn(target.x() + source.x() * perPixelX, target.y() + source.y() * perPixelY,
                       source.width() * perPixelX, source.height() * perPixelY);
    const QSize deviceSize = (drawn.size() * devicePixelRatioF()).toSize();
    if (deviceSize.isEmpty())
        return;

    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Already one pixmap pixel per device pixel, so it is drawn as is, with no copy.
    if (deviceSize == source.size()) {
        painter.drawPixmap(drawn, m_pixmap, source);
        return;
    }
    // Rescaled only when the visible part or its device size has changed since the last paint.
    if (m_scaled.size() != deviceSize || m_scaledSource != source) {
        // Most images show whole: they are scaled without a copy of their pixels first.
        const QPixmap shown = source == m_pixmap.rect() ? m_pixmap : m_pixmap.copy(source);
        m_scaled = shown.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledSource = source;
    }
    painter.drawPixmap(drawn, m_scaled, QRectF(m_scaled.rect()));
}

} // namespace platform
