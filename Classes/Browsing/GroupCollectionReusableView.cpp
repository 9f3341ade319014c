#include "GroupCollectionReusableView.h"

#include <QHBoxLayout>
#include <QLabel>

const QString GroupCollectionReusableView::reuseIdentifier =
    QStringLiteral("kGroupHeaderIdentifier");

GroupCollectionReusableView::GroupCollectionReusableView(QWidget *parent)
    : platform::CollectionReusableView(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    m_groupNameLabel = new QLabel(this);
    m_groupNameLabel->setStyleSheet(
        QStringLiteral("color: rgb(35, 131, 198); font-size: 20px; font-weight: bold;"));
    layout->addWidget(m_groupNameLabel);
}

void GroupCollectionReusableView::setGroupTitle(const QString &title) {
    m_groupTitle = QString(title).remove(QLatin1Char('\n'));
    m_groupNameLabel->setText(m_groupTitle);
}
