#pragma once

class QWidget;

namespace platform {

class ScrollView;
class ZoomScrollView;

// What a scroll view tells its delegate as it moves. Every call has an empty default, so a
// delegate overrides only what it follows. A drag gives willBeginDragging, didScroll for
// each step, didEndDragging and, when the content goes on moving after the release,
// willBeginDecelerating, more didScroll and didEndDecelerating.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate();

    // The content offset changed, by the user or by code.
    virtual void scrollViewDidScroll(ScrollView *scrollView);
    virtual void scrollViewWillBeginDragging(ScrollView *scrollView);
    // The finger left; willDecelerate tells whether the content goes on moving.
    virtual void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate);
    virtual void scrollViewWillBeginDecelerating(ScrollView *scrollView);
    // The content came to rest after a drag, or a touch stopped it.
    virtual void scrollViewDidEndDecelerating(ScrollView *scrollView);
    // An animated change of the offset made by code reached its end.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView *scrollView);

    // Zooming (ZoomScrollView): the user starts to zoom `view`; the scale changed, by the
    // user or by code; the user's zoom ended at `scale`.
    virtual void scrollViewWillBeginZooming(ZoomScrollView *scrollView, QWidget *view);
    virtual void scrollViewDidZoom(ZoomScrollView *scrollView);
    virtual void scrollViewDidEndZooming(ZoomScrollView *scrollView, QWidget *view, double scale);
};

} // namespace platform
