#pragma once

#include "UI/CollectionReusableView.h"

#include <QString>

class QLabel;

// The tablet template grid's header for every group but the premium one: the group's title
// on one line.
class GroupCollectionReusableView : public platform::CollectionReusableView {
    Q_OBJECT

public:
    static const QString reuseIdentifier;

    explicit GroupCollectionReusableView(QWidget *parent = nullptr);

    QString groupTitle() const { return m_groupTitle; }
    // Kept and shown without its line feeds.
    void setGroupTitle(const QString &title);
    QLabel *groupNameLabel() const { return m_groupNameLabel; }

private:
    QString m_groupTitle;
    QLabel *m_groupNameLabel = nullptr;
};
