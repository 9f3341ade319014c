/*
 * Header of an ordinary group's section of the template grid: one bold label, inset 12 pixels on
 * each side and vertically centred, showing the group title.
 */
#include "GroupCollectionReusableView.h"

#include <QLabel>

const QString GroupCollectionReusableView::reuseIdentifier =
    QStringLiteral("kGroupHeaderIdentifier");

GroupCollectionReusableView::GroupCollectionReusableView(QWidget *parent)
    : platform::CollectionReusableView(parent), m_groupNameLabel(new QLabel(this)) {
    m_groupNameLabel->setStyleSheet(
        QStringLiteral("color: rgb(76, 86, 108); font-size: 18px; font-weight: bold;"));
    m_groupNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void GroupCollectionReusableView::setGroupTitle(const QString &title) {
    // Line breaks are removed, not replaced by spaces: "Love\nStory" becomes "LoveStory".
    m_groupTitle = QString(title).remove(QLatin1Char('\n'));
    m_groupNameLabel->setText(m_groupTitle);
}

void GroupCollectionReusableView::resizeEvent(QResizeEvent *event) {
    platform::CollectionReusableView::resizeEvent(event);
    m_groupNameLabel->setGeometry(rect().adjusted(12, 0, -12, 0));
}
