#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

// Taps on a view (or any of its children but buttons, which take their own taps): a press
// and a release with at most allowableMovement between them, numberOfTaps times, each press
// within doubleTapIntervalMs of the release before it (on the events' own clock). A gesture
// told to wait for another (requireToFail) reports only once that one has failed: when the
// other's next tap does not come in time; when the other is recognised, the waiting one is
// dropped. The press still reaches the widgets under it. Main thread only.
class TapGesture : public QObject {
    Q_OBJECT

public:
    static constexpr int allowableMovement = 10;
    static constexpr int doubleTapIntervalMs = 300;

    TapGesture(QWidget *view, int numberOfTaps = 1);
    ~TapGesture() override;

    QWidget *view() const { return m_view; }
    int numberOfTaps() const { return m_numberOfTaps; }
    // Where the last recognised tap was, in `widget`'s coordinates (the view's by default).
    QPointF location(const QWidget *widget = nullptr) const;

    // Not owned; null waits for nothing.
    void requireToFail(TapGesture *other);
    // A tap of the right count is waiting for the other gesture to fail.
    bool isWaiting() const { return m_pending; }

signals:
    void recognized();
    // A tap sequence that came to nothing: too far, too slow or a drag.
    void failed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reset();
    void fail();
    void tapped(const QPointF &global);
    void otherRecognized();
    void otherFailed();

    QPointer<QWidget> m_view;
    int m_numberOfTaps;
    QPointer<TapGesture> m_waitFor;
    bool m_pending = false;
    // The other gesture was recognised on the press under way: its release is no tap here.
    bool m_swallow = false;

    bool m_tracking = false;
    int m_taps = 0;
    QPointF m_start;
    qint64 m_lastRelease = 0;
    QPointF m_location;
    // Ends a sequence that waits for its next tap.
    QTimer m_nextTap;
};

} // namespace platform
