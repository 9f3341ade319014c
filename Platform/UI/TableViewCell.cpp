/*
 * Builds the default row: a content view holding a hidden image label and a text label, a chevron
 * label, and an optional accessory control and background view that the cell takes over. Each
 * setter updates visibility and calls layoutSubviews, which also runs on every resize.
 * shownAccessory decides whether the control or the chevron takes the right edge.
 */
#include "TableViewCell.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace platform {

namespace {

constexpr int kAccessoryGap = 5;

QPixmap chevronImage() {
    // Drawn at ratio 2 so the 8x13 logical chevron stays sharp on dense screens; path points are
    // in logical units.
    const qreal ratio = 2;
    QPixmap image(QSize(8, 13) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(199, 199, 204), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(1.5, 1.5);
    path.lineTo(6.5, 6.5);
    path.lineTo(1.5, 11.5);
    painter.drawPath(path);
    return image;
}

} // namespace

TableViewCell::TableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier), m_contentView(new QWidget(this)),
      m_imageView(new QLabel(m_contentView)), m_textLabel(new QLabel(m_contentView)),
      m_chevron(new QLabel(this)) {
    m_imageView->hide();
    // Mouse presses pass through the labels to the cell beneath them.
    m_textLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chevron->setPixmap(chevronImage());
    m_chevron->setFixedSize(8, 13);
    m_chevron->hide();
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::setImage(const QPixmap &image) {
    m_imageView->setPixmap(image);
    m_imageView->setVisible(!image.isNull());
    layoutSubviews();
}

void TableViewCell::setAccessoryView(QWidget *view) {
    // Setting the same view again must be a no-op, or the delete below would destroy the view
    // being kept.
    if (m_accessoryView == view)
        return;
    delete m_accessoryView.data();
    m_accessoryView = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    // The chevron shows only with no control and the disclosure type.
    m_chevron->setVisible(!view && m_accessoryType == AccessoryType::DisclosureIndicator);
    layoutSubviews();
}

void TableViewCell::setAccessoryType(AccessoryType type) {
    m_accessoryType = type;
    m_chevron->setVisible(!m_accessoryView && type == AccessoryType::DisclosureIndicator);
    layoutSubviews();
}

void TableViewCell::setBackgroundView(QWidget *view) {
    if (m_backgroundView == view)
        return;
    delete m_backgroundView.data();
    m_backgroundView = view;
    if (view) {
        view->setParent(this);
        // The background gets its size and depth here because this setter does not call
        // layoutSubviews.
        view->setGeometry(rect());
        view->lower();
        view->show();
    }
}

QWidget *TableViewCell::shownAccessory() const {
    if (m_accessoryView)
        return m_accessoryView;
    return m_accessoryType == AccessoryType::DisclosureIndicator ? m_chevron : nullptr;
}

// For example, a 320x44 row with a 51x31 control puts it at x 254, y 6, and gives a content width
// of 249. A 29x29 image at x 15 puts the label at 59, 175 wide.
void TableViewCell::layoutSubviews() {
    if (m_backgroundView)
        m_backgroundView->setGeometry(rect());
    int contentWidth = width();
    if (QWidget *accessory = shownAccessory()) {
        const QSize size = accessory->size();
        const int x = width() - margin - size.width();
        accessory->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
        contentWidth = std::max(0, x - kAccessoryGap);
    }
    m_contentView->setGeometry(0, 0, contentWidth, height());
    int labelLeft = margin;
    const QPixmap image = m_imageView->pixmap();
    if (!image.isNull()) {
        // deviceIndependentSize divides by the pixel ratio, so a 2x image takes its logical size.
        const QSize size = image.deviceIndependentSize().toSize();
        m_imageView->setGeometry(margin, (height() - size.height()) / 2, size.width(),
                                 size.height());
        labelLeft = m_imageView->geometry().right() + 1 + margin;
    }
    m_textLabel->setGeometry(labelLeft, 0, std::max(0, contentWidth - labelLeft - margin),
                             height());
}

void TableViewCell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void TableViewCell::setSelected(bool selected) {
    // Equal values return early, so selectionChanged runs only on a real change.
    if (selected == m_selected)
        return;
    m_selected = selected;
    selectionChanged();
}

void TableViewCell::selectionChanged() {
    // The default only repaints; subclasses restyle here.
    update();
}

} // namespace platform
