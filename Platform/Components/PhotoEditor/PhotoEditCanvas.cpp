/*
 * Fits the image into the widget, less a 10-pixel margin on every side, centred and keeping its
 * shape. It converts between view points and fractions of that fitted rectangle, and fractions are
 * the unit of every setter and every signal. A press starts the gesture set by setGesture. A point
 * tool reports the point on the press and on each move, a brush reports where the stroke starts
 * and then each move, and the crop frame picks a corner or its inside to drag until release.
 * Painting draws the image, then the crop shading for a frame gesture, then the tool's outline,
 * then the brush ring while a press lasts. The frame is kept in fractions, so it stays in place on
 * the image when the widget is resized.
 */
#include "PhotoEditCanvas.h"

#include "PhotoEditorStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int margin = 10;
// How near a corner a press takes it, and the smallest frame side, in view pixels.
constexpr qreal gripReach = 26;
constexpr qreal smallestSide = 40;

} // namespace

PhotoEditCanvas::PhotoEditCanvas(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("canvas"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PhotoEditorStyle::background());
    setPalette(palette);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PhotoEditCanvas::setImage(const QImage &image) {
    m_image = image;
    update();
}

// Changing the gesture drops any press in progress. Later moves are then ignored until the next
// press, and the old grip cannot carry over into the new gesture.
void PhotoEditCanvas::setGesture(PhotoEditTool::Gesture gesture) {
    m_gesture = gesture;
    m_pressed = false;
    m_grip = Grip::None;
    update();
}

void PhotoEditCanvas::setOutline(PhotoEditTool::Outline outline, const QPointF &centre,
                                 qreal reach) {
    m_outline = outline;
    m_outlineCentre = centre;
    m_outlineReach = reach;
    update();
}

void PhotoEditCanvas::setFrame(const QRectF &frame, qreal ratio) {
    m_frame = frame;
    m_ratio = ratio;
    update();
}

// A 420 × 320 widget leaves a 400 × 300 area. A 4000 × 3000 image fills it exactly at (10, 10),
// while a 3000 × 4000 image is scaled to 225 × 300 and centred at x = 97.5. A null image gives an
// empty rectangle, which both painting and presses check for.
QRectF PhotoEditCanvas::imageRect() const {
    if (m_image.isNull())
        return {};
    const QRectF area = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    QSizeF size = QSizeF(m_image.size());
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRectF placed(QPointF(), size);
    placed.moveCenter(area.center());
    return placed;
}

QPointF PhotoEditCanvas::viewPoint(const QPointF &fraction) const {
    const QRectF shown = imageRect();
    return {shown.left() + fraction.x() * shown.width(),
            shown.top() + fraction.y() * shown.height()};
}

// Points beyond the image clamp to its nearest edge, so a drag past the edge reports 0 or 1. With
// nothing shown the result is (0, 0).
QPointF PhotoEditCanvas::fractionAt(const QPointF &viewPoint) const {
    const QRectF shown = imageRect();
    if (shown.isEmpty())
        return {};
    return {std::clamp((viewPoint.x() - shown.left()) / shown.width(), 0.0, 1.0),
            std::clamp((viewPoint.y() - shown.top()) / shown.height(), 0.0, 1.0)};
}

QRectF PhotoEditCanvas::frameInView() const {
    return {viewPoint(m_frame.topLeft()), viewPoint(m_frame.bottomRight())};
}

void PhotoEditCanvas::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF shown = imageRect();
    if (shown.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown, m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_gesture == PhotoEditTool::Gesture::Frame)
        paintFrame(painter);
    paintOutline(painter);
    if (m_gesture == PhotoEditTool::Gesture::Brush && m_pressed) {
        const qreal radius = m_brushRadius * std::min(shown.width(), shown.height());
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0, 120), 3));
        painter.drawEllipse(m_finger, radius, radius);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawEllipse(m_finger, radius, radius);
    }
}

void PhotoEditCanvas::paintFrame(QPainter &painter) {
    const QRectF shown = imageRect();
    const QRectF frame = frameInView();
    QPainterPath outside;
    // The path's default odd-even fill leaves the area inside both rectangles clear, so only the
    // part of the image outside the frame is darkened.
    outside.addRect(shown);
    outside.addRect(frame);
    painter.fillPath(outside, QColor(0, 0, 0, 150));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 110), 1));
    // Two lines each way, at a third and at two thirds of the frame.
    for (int third = 1; third < 3; ++third) {
        const qreal x = frame.left() + frame.width() * third / 3;
        const qreal y = frame.top() + frame.height() * third / 3;
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawRect(frame);
    // Corner grips: thick L shapes just inside the corners.
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap));
    // Each arm is 18 pixels but at most a third of the frame's shorter side, so the arms of
    // neighbouring corners never meet. A frame at the 40-pixel minimum gets arms of 13.3.
    const qreal arm = std::min<qreal>(18, std::min(frame.width(), frame.height()) / 3);
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomLeft(),
                               frame.bottomRight()};
    for (const QPointF &corner : corners) {
        // Comparing the corner with the frame's edges tells which side it is on, so both arms
        // always point into the frame.
        const qreal dx = corner.x() == frame.left() ? arm : -arm;
        const qreal dy = corner.y() == frame.top() ? arm : -arm;
        painter.drawLine(corner, corner + QPointF(dx, 0));
        painter.drawLine(corner, corner + QPointF(0, dy));
    }
}

void PhotoEditCanvas::paintOutline(QPainter &painter) {
    if (m_outline == PhotoEditTool::Outline::None)
        return;
    const QRectF shown = imageRect();
    const QPointF centre = viewPoint(m_outlineCentre);
    // The reach is scaled by the shorter shown side, the same rule the brush ring uses. With a
    // reach of 0.1 on a 400 × 300 image it is 30 pixels.
    const qreal reach = m_outlineReach * std::min(shown.width(), shown.height());
    painter.save();
    // The clip keeps the circle or the band lines from running into the margin.
    painter.setClipRect(shown);
    painter.setBrush(Qt::NoBrush);
    // A dark 3-pixel line is drawn under a white 1.5-pixel one, so each shape is drawn twice.
    for (const QPen &pen : {QPen(QColor(0, 0, 0, 110), 3), QPen(Qt::white, 1.5)}) {
        painter.setPen(pen);
        if (m_outline == PhotoEditTool::Outline::Circle) {
            painter.drawEllipse(centre, reach, reach);
        } else {
            painter.drawLine(QPointF(shown.left(), centre.y() - reach),
                             QPointF(shown.right(), centre.y() - reach));
            painter.drawLine(QPointF(shown.left(), centre.y() + reach),
                             QPointF(shown.right(), centre.y() + reach));
        }
        painter.drawEllipse(centre, 5, 5);
    }
    painter.restore();
}

void PhotoEditCanvas::mousePressEvent(QMouseEvent *event) {
    // An ignored press leaves m_pressed false, so the moves and the release that follow are
    // ignored as well.
    if (event->button() != Qt::LeftButton || m_gesture == PhotoEditTool::Gesture::None ||
        imageRect().isEmpty()) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_finger = event->position();
    switch (m_gesture) {
    case PhotoEditTool::Gesture::Point:
        emit pointMoved(fractionAt(m_finger));
        break;
    case PhotoEditTool::Gesture::Brush:
        emit strokeBegan(fractionAt(m_finger));
        break;
    case PhotoEditTool::Gesture::Frame: {
        const QRectF frame = frameInView();
        auto near = [this](const QPointF &corner) {
            return QLineF(corner, m_finger).length() <= gripReach;
        };
        // Corners are tried before the inside, in this order. On a frame small enough for a press
        // to lie within 26 pixels of two corners, the first one listed wins. A press outside the
        // frame and away from every corner gets no grip, and dragging it then does nothing.
        m_grip = near(frame.topLeft())       ? Grip::TopLeft
                 : near(frame.topRight())    ? Grip::TopRight
                 : near(frame.bottomLeft())  ? Grip::BottomLeft
                 : near(frame.bottomRight()) ? Grip::BottomRight
                 : frame.contains(m_finger)  ? Grip::Move
                                             : Grip::None;
        // Each drag step starts again from the press point and the frame as it was at the press,
        // not from the last move, so small errors do not add up.
        m_pressPoint = m_finger;
        m_pressFrame = frame;
        break;
    }
    case PhotoEditTool::Gesture::None:
        break;
    }
    update();
}

void PhotoEditCanvas::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed) {
        event->ignore();
        return;
    }
    m_finger = event->position();
    switch (m_gesture) {
    case PhotoEditTool::Gesture::Point:
        emit pointMoved(fractionAt(m_finger));
        break;
    case PhotoEditTool::Gesture::Brush:
        emit strokeMoved(fractionAt(m_finger));
        break;
    case PhotoEditTool::Gesture::Frame:
        dragFrame(m_finger);
        break;
    case PhotoEditTool::Gesture::None:
        break;
    }
    update();
}

void PhotoEditCanvas::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    m_grip = Grip::None;
    update();
}

// Works out the new frame in view pixels from the press state and the grip, then stores and emits
// it as fractions of the image.
void PhotoEditCanvas::dragFrame(const QPointF &point) {
    const QRectF shown = imageRect();
    QRectF frame = m_pressFrame;
    if (m_grip == Grip::Move) {
        frame.translate(point - m_pressPoint);
        // Clamping keeps the whole moved frame inside the image, so the frame slides along an edge
        // rather than leaving it.
        frame.moveLeft(std::clamp(frame.left(), shown.left(), shown.right() - frame.width()));
        frame.moveTop(std::clamp(frame.top(), shown.top(), shown.bottom() - frame.height()));
    } else if (m_grip != Grip::None) {
        // The opposite corner stays; the finger's corner follows, kept inside the image.
        const bool left = m_grip == Grip::TopLeft || m_grip == Grip::BottomLeft;
        const bool top = m_grip == Grip::TopLeft || m_grip == Grip::TopRight;
        const QPointF anchor(left ? m_pressFrame.right() : m_pressFrame.left(),
                             top ? m_pressFrame.bottom() : m_pressFrame.top());
        // The room is the distance from the fixed corner to the image edge on the finger's side,
        // and it caps the new side. For a left grip with the anchor at x = 300 and the image's
        // left edge at 10, the room is 290. A finger at 50 gives a width of 250, and a finger at
        // 290 gives 10, which is raised to 40.
        const qreal roomX = left ? anchor.x() - shown.left() : shown.right() - anchor.x();
        const qreal roomY = top ? anchor.y() - shown.top() : shown.bottom() - anchor.y();
        qreal width =
            std::clamp(left ? anchor.x() - point.x() : point.x() - anchor.x(), smallestSide, roomX);
        qreal height =
            std::clamp(top ? anchor.y() - point.y() : point.y() - anchor.y(), smallestSide, roomY);
        // To keep the ratio, the side that is too long is shortened and neither side grows, so the
        // frame stays within its room. With a ratio of 1, a width of 250 and a height of 100, the
        // width becomes 100.
        if (m_ratio > 0) {
            if (width / height > m_ratio)
                width = height * m_ratio;
            else
                height = width / m_ratio;
        }
        // The frame is rebuilt from the anchor, so the corner opposite the finger never moves.
        frame = QRectF(left ? anchor.x() - width : anchor.x(),
                       top ? anchor.y() - height : anchor.y(), width, height);
    } else {
        return;
    }
    const QRectF fraction(fractionAt(frame.topLeft()), fractionAt(frame.bottomRight()));
    // A frame that comes out with no area is dropped. The previous frame stays and no signal is
    // sent.
    if (fraction.width() <= 0 || fraction.height() <= 0)
        return;
    m_frame = fraction;
    emit frameChanged(m_frame);
}

} // namespace platform
