#pragma once

#include "UI/TableViewCell.h"

#include <QString>

class QLabel;

namespace platform {
class ImageView;
} // namespace platform

// A row of the tablet's group table: the group's picture at the left, its title over a
// subtitle. Unselected it is light grey with a half-point border, selected light blue with a
// one-point border. The screen fills the outlets.
class GroupTableViewCell : public platform::TableViewCell {
    Q_OBJECT

public:
    static const QString reuseIdentifier;

    explicit GroupTableViewCell(QWidget *parent = nullptr);

    QLabel *mainLabel() const { return m_mainLabel; }
    QLabel *subtitleLabel() const { return m_subtitleLabel; }
    platform::ImageView *groupImageView() const { return m_groupImageView; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void selectionChanged() override;

private:
    QLabel *m_mainLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    platform::ImageView *m_groupImageView = nullptr;
};
