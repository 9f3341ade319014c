/*
 * Draws a twelve-spoke spinner whose brightest spoke advances one step per timer tick.
 * startAnimating and stopAnimating record the wanted state and, when hidesWhenStopped is set, show
 * or hide the widget. followState then runs the timer only while the spinner is both animating and
 * visible. Show and hide events call followState again, so a hidden spinner gets no ticks.
 */
#include "ActivityIndicator.h"

#include <QPainter>
#include <QTimerEvent>

namespace platform {

namespace {

constexpr int spokes = 12;
// Integer division gives 83 ms per step, so a full turn takes 996 ms.
constexpr int stepMs = 1000 / spokes;

QColor styleColor(ActivityIndicator::Style style) {
    return style == ActivityIndicator::Style::Gray ? QColor(128, 128, 128) : QColor(Qt::white);
}

} // namespace

ActivityIndicator::ActivityIndicator(Style style, QWidget *parent)
    : QWidget(parent), m_style(style), m_color(styleColor(style)) {
    // Mouse events pass through to the widgets underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
    // The spinner starts hidden whatever hidesWhenStopped holds; startAnimating shows it only when
    // that flag is set.
    setHidden(true);
}

ActivityIndicator::~ActivityIndicator() = default;

void ActivityIndicator::setStyle(Style style) {
    m_style = style;
    m_color = styleColor(style);
    // The styles differ in sizeHint, so the layout is told to ask again.
    updateGeometry();
    update();
}

void ActivityIndicator::setColor(const QColor &color) {
    m_color = color;
    update();
}

void ActivityIndicator::startAnimating() {
    m_animating = true;
    if (m_hidesWhenStopped)
        show();
    followState();
}

void ActivityIndicator::stopAnimating() {
    m_animating = false;
    if (m_hidesWhenStopped)
        hide();
    followState();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    // While animating the widget stays as it is; the new setting takes effect at the next stop.
    if (!m_animating)
        setHidden(hides);
}

QSize ActivityIndicator::sizeHint() const {
    return m_style == Style::WhiteLarge ? QSize(37, 37) : QSize(20, 20);
}

void ActivityIndicator::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    followState();
}

void ActivityIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The radius comes from the shorter side, for example 10 for the 20×20 hint; a widget with
    // zero size draws nothing.
    const qreal radius = std::min(width(), height()) / 2.0;
    if (radius <= 0)
        return;
    QPen pen(m_color);
    pen.setWidthF(radius * 0.2);
    pen.setCapStyle(Qt::RoundCap);
    painter.translate(width() / 2.0, height() / 2.0);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The spoke of the current step is the brightest; those behind it fade out.
        const int behind = (m_step - spoke + spokes) % spokes;
        QColor colour = m_color;
        colour.setAlphaF(m_color.alphaF() * (1.0 - 0.75 * behind / (spokes - 1)));
        pen.setColor(colour);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * spoke / spokes);
        // Each spoke runs from 45% to 85% of the radius, so the centre stays empty.
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        painter.restore();
    }
}

void ActivityIndicator::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    followState();
}

void ActivityIndicator::timerEvent(QTimerEvent *event) {
    // Timers other than the spinner's own go to the base class.
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_step = (m_step + 1) % spokes;
    update();
}

void ActivityIndicator::followState() {
    // isVisible is false while an ancestor is hidden, so the timer stops then too, and the next
    // show event restarts it.
    if (m_animating && isVisible()) {
        if (!m_timer.isActive())
            m_timer.start(stepMs, this);
    } else {
        m_timer.stop();
    }
    update();
}

} // namespace platform
