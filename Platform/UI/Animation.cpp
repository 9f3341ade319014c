#include "Animation.h"

#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

namespace platform {

namespace {

using Key = QPair<const QObject *, QByteArray>;

bool g_instant = false;
// The property animation that moves each object's property now, and the completion of each
// run still going. Main thread only, like the widgets they move.
QHash<Key, QPointer<QPropertyAnimation>> g_running;
QHash<QAbstractAnimation *, Animation::Completion> g_runs;

void complete(QAbstractAnimation *run) {
    const auto found = g_runs.constFind(run);
    if (found == g_runs.constEnd())
        return;
    const Animation::Completion completion = *found;
    g_runs.erase(found);
    g_running.removeIf([run](const auto &entry) {
        return entry.value().isNull() || entry.value()->group() == run;
    });
    run->stop();
    run->deleteLater();
    if (completion)
        completion();
}

// A new change of the same property wins: the older run stops moving it, and completes when
// nothing is left for it to move.
void takeOver(const Key &key) {
    const QPointer<QPropertyAnimation> older = g_running.take(key);
    if (!older)
        return;
    QAnimationGroup *run = older->group();
    delete older.data();
    if (run && run->animationCount() == 0)
        complete(run);
}

QGraphicsOpacityEffect *existingOpacityEffect(const QWidget *widget) {
    return qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
}

// Once opaque again the effect goes: Qt draws no effect inside another, so one kept on a table
// row would stop a fading thumbnail in it from drawing. Not while a change of it runs.
void dropWhenOpaque(QGraphicsOpacityEffect *opacity) {
    const QPointer<QPropertyAnimation> running =
        g_running.value({opacity, QByteArrayLiteral("opacity")});
    auto *owner = qobject_cast<QWidget *>(opacity->parent());
    if (opacity->opacity() >= 1.0 && !running && owner && owner->graphicsEffect() == opacity)
        owner->setGraphicsEffect(nullptr);
}

// The widget's opacity effect, made when it has no effect at all; another kind of effect is
// left in place and the alpha is not changed.
QGraphicsOpacityEffect *opacityEffect(QWidget *widget) {
    if (QGraphicsOpacityEffect *opacity = existingOpacityEffect(widget))
        return opacity;
    if (widget->graphicsEffect()) {
        qWarning("Animation: %s has another graphics effect; its alpha stays",
                 widget->metaObject()->className());
        return nullptr;
    }
    auto *opacity = new QGraphicsOpacityEffect(widget);
    opacity->setOpacity(1.0);
    // An animated change that ends opaque drops it once the change is over, not from inside it.
    QObject::connect(
        opacity, &QGraphicsOpacityEffect::opacityChanged, opacity, [opacity](qreal value) {
            if (value >= 1.0)
                QMetaObject::invokeMethod(
                    opacity, [opacity] { dropWhenOpaque(opacity); }, Qt::QueuedConnection);
        });
    widget->setGraphicsEffect(opacity);
    return opacity;
}

// Qt moves each edge of a QRect on its own and truncates it, so a frame that only slides
// is a point shorter or narrower for part of the way. A frame moves by its origin and its
// size, each rounded.
QVariant interpolateFrame(const QRect &from, const QRect &to, qreal progress) {
    const auto along = [progress](int start, int end) {
        return qRound(start + (end - start) * progress);
    };
    return QRect(along(from.x(), to.x()), along(from.y(), to.y()), along(from.width(), to.width()),
                 along(from.height(), to.height()));
}

} // namespace

Animation::Change Animation::scaleFrom(QWidget *widget, qreal fromScale) {
    const QRect frame = widget->geometry();
    QRectF start(QPointF(), QSizeF(frame.size()) * fromScale);
    start.moveCenter(QRectF(frame).center());
    widget->setGeometry(start.toRect());
    return geometry(widget, frame);
}

Animation::Change Animation::geometry(QWidget *widget, const QRect &frame) {
    // Before the first frame run starts: an animation picks its interpolator when it starts.
    static const bool registered = [] {
        qRegisterAnimationInterpolator<QRect>(interpolateFrame);
        return true;
    }();
    Q_UNUSED(registered);
    return {widget, QByteArrayLiteral("geometry"), frame};
}

Animation::Change Animation::position(QWidget *widget, const QPoint &topLeft) {
    return {widget, QByteArrayLiteral("pos"), topLeft};
}

Animation::Change Animation::alpha(QWidget *widget, qreal alpha) {
    return {opacityEffect(widget), QByteArrayLiteral("opacity"), alpha};
}

QPointer<QAbstractAnimation> Animation::animate(double seconds, const QList<Change> &changes,
                                                Completion completion) {
    if (g_instant || seconds <= 0) {
        for (const Change &change : changes) {
            if (!change.target)
                continue;
            takeOver({change.target.data(), change.property});
            change.target->setProperty(change.property.constData(), change.value);
            if (auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(change.target.data()))
                dropWhenOpaque(opacity);
        }
        if (completion)
            completion();
        return nullptr;
    }
    auto *run = new QParallelAnimationGroup;
    for (const Change &change : changes) {
        if (!change.target)
            continue;
        const Key key{change.target.data(), change.property};
        takeOver(key);
        auto *animation = new QPropertyAnimation(change.target.data(), change.property, run);
        animation->setDuration(qRound(seconds * 1000));
        animation->setEndValue(change.value);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        g_running.insert(key, animation);
        // A gone target leaves the run; a later object at the same address is another one.
        QObject::connect(change.target.data(), &QObject::destroyed, run,
                         [key, animation = QPointer<QPropertyAnimation>(animation), run] {
                             if (g_running.value(key) == animation)
                                 g_running.remove(key);
                             delete animation.data();
                             // Not inside the target's destructor.
                             if (run->animationCount() == 0)
                                 QMetaObject::invokeMethod(
                                     run, [run] { complete(run); }, Qt::QueuedConnection);
                         });
    }
    if (run->animationCount() == 0) {
        delete run;
        if (completion)
            completion();
        return nullptr;
    }
    g_runs.insert(run, std::move(completion));
    QObject::connect(run, &QAbstractAnimation::finished, run, [run] { complete(run); });
    run->start();
    return run;
}

void Animation::finish(QAbstractAnimation *run) {
    if (!run || !g_runs.contains(run))
        return;
    if (auto *group = qobject_cast<QAnimationGroup *>(run)) {
        for (int i = 0; i < group->animationCount(); ++i) {
            auto *animation = qobject_cast<QPropertyAnimation *>(group->animationAt(i));
            if (animation && animation->targetObject())
                animation->targetObject()->setProperty(animation->propertyName().constData(),
                                                       animation->endValue());
        }
    }
    complete(run);
}

void Animation::setInstant(bool instant) {
    g_instant = instant;
}

bool Animation::isInstant() {
    return g_instant;
}

void Animation::setAlpha(QWidget *widget, qreal alpha) {
    if (alpha >= 1.0 && !widget->graphicsEffect())
        return;
    QGraphicsOpacityEffect *effect = opacityEffect(widget);
    if (!effect)
        return;
    takeOver({effect, QByteArrayLiteral("opacity")});
    effect->setOpacity(alpha);
    dropWhenOpaque(effect);
}

qreal Animation::alpha(const QWidget *widget) {
    const QGraphicsOpacityEffect *effect = existingOpacityEffect(widget);
    return effect ? effect->opacity() : 1.0;
}

} // namespace platform
