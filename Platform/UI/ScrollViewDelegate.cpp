#include "ScrollViewDelegate.h"

namespace platform {

ScrollViewDelegate::~ScrollViewDelegate() = default;

void ScrollViewDelegate::scrollViewDidScroll(ScrollView *) {}

void ScrollViewDelegate::scrollViewWillBeginDragging(ScrollView *) {}

void ScrollViewDelegate::scrollViewDidEndDragging(ScrollView *, bool) {}

void ScrollViewDelegate::scrollViewWillBeginDecelerating(ScrollView *) {}

void ScrollViewDelegate::scrollViewDidEndDecelerating(ScrollView *) {}

void ScrollViewDelegate::scrollViewDidEndScrollingAnimation(ScrollView *) {}

} // namespace platform
