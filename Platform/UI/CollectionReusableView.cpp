/*
 * Base of the collection view's pooled views, holding the reuse identifier and element kind the
 * collection view sets.
 */
#include "CollectionReusableView.h"

namespace platform {

CollectionReusableView::CollectionReusableView(QWidget *parent) : QWidget(parent) {}

CollectionReusableView::~CollectionReusableView() = default;

void CollectionReusableView::prepareForReuse() {}

} // namespace platform
