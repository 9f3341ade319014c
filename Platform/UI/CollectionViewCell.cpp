/*
 * Gives each cell a child content view kept at the cell's full size, and records its selected and
 * highlighted flags.
 */
#include "CollectionViewCell.h"

#include <QResizeEvent>

namespace platform {

CollectionViewCell::CollectionViewCell(QWidget *parent)
    : CollectionReusableView(parent), m_contentView(new QWidget(this)) {
    m_contentView->setObjectName(QStringLiteral("contentView"));
}

CollectionViewCell::~CollectionViewCell() = default;

void CollectionViewCell::setSelected(bool selected) {
    m_selected = selected;
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
}

void CollectionViewCell::resizeEvent(QResizeEvent *event) {
    CollectionReusableView::resizeEvent(event);
    // rect() starts at the cell's own origin, so the content view covers it exactly.
    m_contentView->setGeometry(rect());
}

} // namespace platform
