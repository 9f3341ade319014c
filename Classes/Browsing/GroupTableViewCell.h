#pragma once

#include "Platform/UI/TableViewCell.h"
#include <QString>

class QLabel;

namespace platform {
class ImageView;
} // namespace platform

// A row of the tablet's group table: the group's image, its name and subtitle, which the
// screen fills, over a light grey background, or a light blue one while selected.
class GroupTableViewCell : public platform::TableViewCell {
    Q_OBJECT

public:
    static const QString reuseIdentifier;

    explicit GroupTableViewCell(QWidget *parent = nullptr);

    QLabel *mainLabel() const { return m_mainLabel; }
    QLabel *subtitleLabel() const { return m_subtitleLabel; }
    platform::ImageView *groupImageView() const { return m_groupImageView; }
    QWidget *backgroundView() const { return m_backgroundView; }
    QWidget *selectedBackgroundView() const { return m_selectedBackgroundView; }

    // Builds the two backgrounds.
    void awakeFromNib();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The selected background shows while the table view marks the row.
    void selectionChanged() override;

private:
    QWidget *m_backgroundView = nullptr;
    QWidget *m_selectedBackgroundView = nullptr;
    platform::ImageView *m_groupImageView;
    QLabel *m_mainLabel;
    QLabel *m_subtitleLabel;
};
