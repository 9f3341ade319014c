/*
 * Gives each delegate call an empty body, so a delegate subclass overrides only the notifications
 * it follows and every other call does nothing; the virtual destructor is defined here, out of
 * line.
 */
#include "ScrollViewDelegate.h"

namespace platform {

ScrollViewDelegate::~ScrollViewDelegate() = default;

void ScrollViewDelegate::scrollViewDidScroll(ScrollView *) {}

void ScrollViewDelegate::scrollViewWillBeginDragging(ScrollView *) {}

void ScrollViewDelegate::scrollViewDidEndDragging(ScrollView *, bool) {}

void ScrollViewDelegate::scrollViewWillBeginDecelerating(ScrollView *) {}

void ScrollViewDelegate::scrollViewDidEndDecelerating(ScrollView *) {}

void ScrollViewDelegate::scrollViewDidEndScrollingAnimation(ScrollView *) {}

void ScrollViewDelegate::scrollViewWillBeginZooming(ZoomScrollView *, QWidget *) {}

void ScrollViewDelegate::scrollViewDidZoom(ZoomScrollView *) {}

void ScrollViewDelegate::scrollViewDidEndZooming(ZoomScrollView *, QWidget *, double) {}

} // namespace platform
