#pragma once

#include <QColor>
#include <QWidget>

// A tile's frame: a one-pixel border round an optional fill. Painted directly, since a style
// sheet on every tile costs each one a parse and a polish while the home screen opens.
class TileFrame : public QWidget {
    Q_OBJECT

public:
    explicit TileFrame(QWidget *parent = nullptr);

    QColor fill() const { return m_fill; }
    QColor border() const { return m_border; }
    // An invalid fill leaves what lies below showing.
    void setColors(const QColor &fill, const QColor &border);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
};
