#pragma once

#include "Platform/UI/CollectionReusableView.h"

#include <QString>

class QLabel;

// The header of the tablet's template grid for an ordinary group: the group's title on one
// line.
class GroupCollectionReusableView : public platform::CollectionReusableView {
    Q_OBJECT

public:
    static const QString reuseIdentifier;
    static constexpr int headerHeight = 50;

    explicit GroupCollectionReusableView(QWidget *parent = nullptr);

    QString groupTitle() const { return m_groupTitle; }
    // Kept and shown without its line breaks.
    void setGroupTitle(const QString &title);

    QLabel *groupNameLabel() const { return m_groupNameLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_groupTitle;
    QLabel *m_groupNameLabel;
};
