#include "GroupTableViewCell.h"

#include "UI/ImageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

const QString GroupTableViewCell::reuseIdentifier = QStringLiteral("kGroupTableViewCellIdentifier");

namespace {

const QColor kBackground(240, 240, 240);
const QColor kSelectedBackground(217, 236, 247);
const QColor kBorder(208, 208, 208);
constexpr int kImageSide = 64;

} // namespace

GroupTableViewCell::GroupTableViewCell(QWidget *parent) : platform::TableViewCell(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(6);
    m_groupImageView = new platform::ImageView(this);
    m_groupImageView->setFixedSize(kImageSide, kImageSide);
    m_groupImageView->setContentMode(platform::ImageView::ContentMode::Center);
    row->addWidget(m_groupImageView);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    m_mainLabel = new QLabel(this);
    m_mainLabel->setStyleSheet(
        QStringLiteral("color: rgb(40, 44, 52); font-size: 17px; font-weight: bold;"));
    m_subtitleLabel = new QLabel(this);
    m_subtitleLabel->setStyleSheet(QStringLiteral("color: rgb(110, 116, 128); font-size: 13px;"));
    texts->addWidget(m_mainLabel);
    texts->addWidget(m_subtitleLabel);
    texts->addStretch();
    row->addLayout(texts, 1);
}

void GroupTableViewCell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const bool selected = isSelected();
    painter.fillRect(rect(), selected ? kSelectedBackground : kBackground);
    const qreal border = selected ? 1.0 : 0.5;
    painter.setPen(QPen(kBorder, border));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2));
}

void GroupTableViewCell::selectionChanged() {
    update();
}
