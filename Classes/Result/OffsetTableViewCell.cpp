/*
 * Places the option row's image and label at a fixed inset after the base layout has run.
 */
#include "Result/OffsetTableViewCell.h"

#include <QLabel>

OffsetTableViewCell::OffsetTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(reuseIdentifier, parent) {}

void OffsetTableViewCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    QLabel *image = imageView();
    int left = offset;
    // With an image 30 wide, moved to x 20, its right edge is 49, so the label starts at 50.
    if (!image->pixmap().isNull()) {
        image->move(offset, image->y());
        left = image->geometry().right() + 1;
    }
    textLabel()->setGeometry(left, 0, std::max(0, contentView()->width() - left),
                             contentView()->height());
}
