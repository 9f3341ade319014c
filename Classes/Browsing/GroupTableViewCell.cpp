/*
 * Builds the tablet group row: an aspect-filling image on the left, the name and subtitle labels
 * stacked to its right, and two Background views beneath them. The constructor creates the
 * children, styles the labels and calls awakeFromNib, which builds the backgrounds and sets their
 * visibility. selectionChanged then shows exactly one background at a time, and resizeEvent places
 * every child from the cell's current size.
 */
#include "GroupTableViewCell.h"

#include "Platform/UI/ImageView.h"

#include <QLabel>
#include <QPainter>

const QString GroupTableViewCell::reuseIdentifier = QStringLiteral("kGroupTableViewCellIdentifier");

namespace {

// A plain view with a fill and a border of its own, drawn at any width.
class Background : public QWidget {
public:
    Background(QWidget *cell, const QColor &fill, const QColor &border, qreal width)
        : QWidget(cell), m_fill(fill), m_border(border), m_width(width) {
        // The background starts at the cell's size, and resizeEvent keeps both backgrounds matched
        // to it afterwards; lower() puts it beneath the image and labels, and letting mouse events
        // through keeps taps reaching the cell.
        setGeometry(QRect(QPoint(0, 0), cell->size()));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        lower();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), m_fill);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_border, m_width));
        painter.setBrush(Qt::NoBrush);
        // Moving the outline in by half the pen width keeps the whole stroke inside the widget;
        // with width 1 the rect is inset 0.5 on each side, so no part of the border is clipped at
        // the edges.
        const qreal inset = m_width / 2;
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }

private:
    QColor m_fill;
    QColor m_border;
    qreal m_width;
};

void styleLabel(QLabel *label, const QColor &color, int pixelSize) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
}

} // namespace

GroupTableViewCell::GroupTableViewCell(QWidget *parent)
    : platform::TableViewCell(QString(), parent), m_groupImageView(new platform::ImageView(this)),
      m_mainLabel(new QLabel(this)), m_subtitleLabel(new QLabel(this)) {
    m_groupImageView->setContentMode(platform::ImageView::ContentMode::ScaleAspectFill);
    // Colours and sizes set directly: a style sheet per label would be parsed and polished
    // for every row while the home screen opens.
    styleLabel(m_mainLabel, QColor(40, 44, 52), 16);
    styleLabel(m_subtitleLabel, QColor(120, 126, 138), 12);
    awakeFromNib();
}

void GroupTableViewCell::awakeFromNib() {
    // Deleting first lets awakeFromNib run again without leaving the old backgrounds behind as
    // children; on the first call both pointers are null, and deleting null does nothing.
    delete m_backgroundView;
    delete m_selectedBackgroundView;
    m_backgroundView = new Background(this, QColor(240, 240, 240), QColor(208, 208, 208), 0.5);
    m_selectedBackgroundView =
        new Background(this, QColor(217, 236, 247), QColor(208, 208, 208), 1);
    // Without this call both new backgrounds would be visible until the selection next changed.
    selectionChanged();
}

void GroupTableViewCell::selectionChanged() {
    m_backgroundView->setVisible(!isSelected());
    m_selectedBackgroundView->setVisible(isSelected());
}

void GroupTableViewCell::resizeEvent(QResizeEvent *event) {
    platform::TableViewCell::resizeEvent(event);
    for (QWidget *background : {m_backgroundView, m_selectedBackgroundView})
        background->setGeometry(rect());
    // The image is a square with an 8-pixel margin. For an 80-high row it is 64 by 64 at (8, 8);
    // the labels start at x 84, leave 8 pixels on the right, and each is 32 high, at y 8 and y 40.
    const int side = height() - 16;
    m_groupImageView->setGeometry(8, 8, side, side);
    m_mainLabel->setGeometry(side + 20, 8, width() - side - 28, height() / 2 - 8);
    m_subtitleLabel->setGeometry(side + 20, height() / 2, width() - side - 28, height() / 2 - 8);
}
