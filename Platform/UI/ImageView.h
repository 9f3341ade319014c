#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace platform {

// Shows a pixmap inside its bounds as its content mode says; nothing is drawn outside the
// bounds and the rest of the view stays transparent. The pixmap's devicePixelRatio gives its
// size in points, and scaling resamples smoothly at the screen's density.
class ImageView : public QWidget {
    Q_OBJECT

public:
    enum class ContentMode {
        // Stretched over the whole view.
        ScaleToFill,
        // As large as fits whole, centred; the rest stays empty.
        ScaleAspectFit,
        // Covers the whole view, centred; what reaches past the bounds is cut off.
        ScaleAspectFill,
        // At its own size, centred.
        Center
    };
    Q_ENUM(ContentMode)

    explicit ImageView(QWidget *parent = nullptr);

    QPixmap pixmap() const { return m_pixmap; }
    void setPixmap(const QPixmap &pixmap);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    // A frame along the bounds, `width` points wide, drawn over the image; 0 removes it.
    qreal borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }
    void setBorder(qreal width, const QColor &color);

    // Where the whole image lands, in the view's coordinates; it may reach past the bounds.
    // Empty without a pixmap.
    QRectF imageRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawImage(QPainter &painter);

    QPixmap m_pixmap;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    // The visible part of the pixmap resampled for the last paint, so that repaints while
    // scrolling do not scale again.
    QPixmap m_scaled;
    QRect m_scaledSource;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
};

} // namespace platform
