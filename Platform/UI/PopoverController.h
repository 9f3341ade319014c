#pragma once

#include "ViewController.h"

#include <QPointer>
#include <QRect>
#include <QSize>

#include <memory>

namespace platform {

class PopoverControllerDelegate;

// A screen shown in a bordered panel beside a rectangle of another view, over a window that
// stays visible; a touch anywhere outside the panel closes it and tells the delegate. The
// panel sits below the rectangle when it fits there, else above, right or left of it, and
// always inside the window. Whoever presents it keeps it, and may let it go at any time, even
// while it fades out. Main thread.
class PopoverController : public ViewController {
    Q_OBJECT

public:
    enum ArrowDirection {
        ArrowUp = 1,
        ArrowDown = 2,
        ArrowLeft = 4,
        ArrowRight = 8,
        ArrowAny = 15
    };

    static constexpr int defaultWidth = 320;
    static constexpr int defaultHeight = 480;
    // The gap between the rectangle and the panel, and the least between panel and window edge.
    static constexpr int arrowLength = 13;
    static constexpr int windowMargin = 10;

    explicit PopoverController(std::shared_ptr<ViewController> content);
    ~PopoverController() override;

    ViewController *contentViewController() const { return m_content.get(); }
    QSize popoverContentSize() const { return m_contentSize; }
    void setPopoverContentSize(const QSize &size) { m_contentSize = size; }
    PopoverControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(PopoverControllerDelegate *delegate) { m_delegate = delegate; }

    // `rect` in `view`'s coordinates; refused (with a warning) while shown or without a view
    // in a window.
    void presentPopoverFromRect(const QRect &rect, QWidget *view, int arrowDirections,
                                bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return !m_overlay.isNull(); }
    // The panel's frame in the window; empty while not shown.
    QRect panelFrame() const;

protected:
    void loadView() override;
    ViewController *childForAppearance() const override { return m_content.get(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the panel goes in a window of that size, beside `target` (window coordinates).
    QRect placePanel(const QRect &target, const QSize &window) const;
    void close(bool animated, bool byUser);

    std::shared_ptr<ViewController> m_content;
    QSize m_contentSize{defaultWidth, defaultHeight};
    PopoverControllerDelegate *m_delegate = nullptr;
    int m_arrowDirections = ArrowAny;
    QRect m_target;
    // Covers the window while shown and catches the touches outside the panel.
    QPointer<QWidget> m_overlay;
    // The window the overlay covers.
    QPointer<QWidget> m_host;
};

} // namespace platform
