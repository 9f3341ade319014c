#pragma once

#include <QAbstractAnimation>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QVariant>

#include <functional>

class QWidget;

namespace platform {

// Animated changes of widget properties. A new change of a property that is still animating
// takes over from where it is; the older run goes on with its other properties. With the
// instant switch on (tests), every change lands at once and completions run before
// animate() returns.
class Animation {
public:
    // One property of one object and the value it ends at.
    struct Change {
        QPointer<QObject> target;
        QByteArray property;
        QVariant value;
    };
    using Completion = std::function<void()>;

    // The frame of a widget in its parent's coordinates. It moves by its origin and its size,
    // so a frame that only slides keeps its size all the way.
    static Change geometry(QWidget *widget, const QRect &frame);
    static Change position(QWidget *widget, const QPoint &topLeft);
    // Scales the widget about its centre: it is shrunk now to `fromScale` of its frame, and
    // the change grows it back to that frame.
    static Change scaleFrom(QWidget *widget, qreal fromScale);
    // The widget's opacity from 0 to 1, drawn through an opacity effect made on first use.
    static Change alpha(QWidget *widget, qreal alpha);

    // Moves every change to its value over `seconds`, then runs the completion once, also
    // when the run is finished early or its last property is taken over. Answers the run,
    // or null when it completed at once.
    static QPointer<QAbstractAnimation> animate(double seconds, const QList<Change> &changes,
                                                Completion completion = {});
    // Sets the end values of a running run and completes it now.
    static void finish(QAbstractAnimation *run);

    static void setInstant(bool instant);
    static bool isInstant();

    static void setAlpha(QWidget *widget, qreal alpha);
    static qreal alpha(const QWidget *widget);
};

} // namespace platform
