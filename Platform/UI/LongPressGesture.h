#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

// A press held still on a view (or any of its children) for minimumPressDuration. The
// press still reaches the widgets under it; the gesture is reported once per press, while
// the finger is still down. A move farther than allowableMovement or a release before the
// time ends it unreported. Main thread.
class LongPressGesture : public QObject {
    Q_OBJECT

public:
    static constexpr int minimumPressDurationMs = 500;
    static constexpr int allowableMovement = 10;

    explicit LongPressGesture(QWidget *view);
    ~LongPressGesture() override;

    QWidget *view() const { return m_view; }
    // Whether the current press has been reported.
    bool hasBegun() const { return m_began; }

signals:
    void recognized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fire();

    QPointer<QWidget> m_view;
    QTimer m_timer;
    bool m_tracking = false;
    bool m_began = false;
    QPoint m_start;
};

} // namespace platform
