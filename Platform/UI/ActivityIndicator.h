#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

namespace platform {

// A spinner: twelve spokes whose brightness runs round once a second while it animates.
// With hidesWhenStopped (the default) it is hidden whenever it is not animating, and shown
// by startAnimating(). It only turns while it is visible.
class ActivityIndicator : public QWidget {
    Q_OBJECT

public:
    // White and gray are 20 points across, large white 37.
    enum class Style { White, WhiteLarge, Gray };

    explicit ActivityIndicator(Style style = Style::White, QWidget *parent = nullptr);
    ~ActivityIndicator() override;

    Style style() const { return m_style; }
    void setStyle(Style style);
    // The spokes' colour; by default white or gray by the style.
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    QSize sizeHint() const override;

protected:
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void followState();

    Style m_style;
    QColor m_color;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    // The brightest spoke.
    int m_step = 0;
    QBasicTimer m_timer;
};

} // namespace platform
