#pragma once

#include "Platform/UI/TableViewCell.h"

// The option screen's row: its image and label start 20 points in, the label running from
// the image's right edge (or from there without one) to the content's right edge, the full
// height of the row.
class OffsetTableViewCell : public platform::TableViewCell {
    Q_OBJECT

public:
    static constexpr int offset = 20;

    explicit OffsetTableViewCell(const QString &reuseIdentifier = {}, QWidget *parent = nullptr);

protected:
    void layoutSubviews() override;
};
