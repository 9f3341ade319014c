#include "TableViewCell.h"

namespace platform {

TableViewCell::TableViewCell(QWidget *parent) : QWidget(parent) {}

void TableViewCell::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    selectionChanged();
}

void TableViewCell::selectionChanged() {
    update();
}

} // namespace platform
