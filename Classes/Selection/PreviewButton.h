#pragma once

#include "Catalogue/Image.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class PreviewButtonDelegate;

namespace platform {
class ImageView;
class LongPressGesture;
} // namespace platform

// The thumbnail of one stored photo in a photo strip: its icon in a grey frame, an optional
// number badge, and three gestures for its delegate: a tap selects, a vertical drag of more
// than a third of its height deletes, a held press asks for the edit menu. Touches also go on
// to the strip under it, so the strip still scrolls. Main thread.
class PreviewButton : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 64;
    static constexpr double fadeSeconds = 0.3;

    static PreviewButton *previewButton(QWidget *parent = nullptr);

    // The photo shown; none for an empty slot.
    std::optional<Image> image() const { return m_image; }
    void setImage(const std::optional<Image> &image) { setImage(image, false); }
    // Animated, the preview fades in, or out before it is cleared.
    void setImage(const std::optional<Image> &image, bool animated);

    // 1-based; -1 hides the badge.
    qint64 number() const { return m_number; }
    void setNumber(qint64 number);

    PreviewButtonDelegate *delegate() const { return m_delegate; }
    // Not owned. Hides the select button for good.
    void setDelegate(PreviewButtonDelegate *delegate);

    QPointF startPoint() const { return m_startPoint; }

    platform::ImageView *previewImage() const { return m_previewImage; }
    platform::ImageView *logoImageView() const { return m_logoImageView; }
    QWidget *numberView() const { return m_numberView; }
    QLabel *orderLabel() const { return m_orderLabel; }
    QPushButton *selectButton() const { return m_selectButton; }

    // The tap and the held press.
    void selectAction();
    void longPressAction();

protected:
    explicit PreviewButton(QWidget *parent);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // A touch that goes away with the button ends without a release.
    void hideEvent(QHideEvent *event) override;

private:
    // Hands the event on to the widget under the button, as if it had come to it.
    void passOn(QMouseEvent *event);
    void deleteAction();

    std::optional<Image> m_image;
    qint64 m_number = -1;
    PreviewButtonDelegate *m_delegate = nullptr;
    QPointF m_startPoint;
    QPointF m_startGlobal;
    bool m_pressed = false;
    bool m_moved = false;

    platform::ImageView *m_logoImageView;
    platform::ImageView *m_previewImage;
    QWidget *m_numberView;
    QLabel *m_orderLabel;
    QPushButton *m_selectButton;
    platform::LongPressGesture *m_longPress;
};
