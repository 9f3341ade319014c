/*
 * Keeps process-wide editor settings behind one mutex. Each setter checks the whole new list
 * before taking the lock and then replaces the list in one step, so a failed set keeps the old
 * list. Getters copy the list out under the lock, so a reader never sees half a change.
 */
#include "PhotoEditorCustomization.h"

#include "PhotoEditTools.h"

#include <QMutex>
#include <QSet>

namespace platform {

namespace {

using Orientation = Application::Orientation;

// Defaults: every tool in PhotoEditTools::keys order and all four orientations.
struct Settings {
    QMutex mutex;
    QStringList tools = PhotoEditTools::keys();
    QList<Orientation> orientations = {Orientation::Portrait, Orientation::PortraitUpsideDown,
                                       Orientation::LandscapeLeft, Orientation::LandscapeRight};
};

Settings &settings() {
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static Settings shared;
    return shared;
}

// Fills *error when one is given and answers false, so each refusal is a single return.
bool refuse(QString *error, const QString &message) {
    if (error)
        *error = message;
    return false;
}

} // namespace

QStringList PhotoEditorCustomization::toolOrder() {
    const QMutexLocker lock(&settings().mutex);
    return settings().tools;
}

bool PhotoEditorCustomization::setToolOrder(const QStringList &tools, QString *error) {
    if (tools.isEmpty())
        return refuse(error, QStringLiteral("The photo editor needs at least one tool."));
    QSet<QString> seen;
    for (const QString &tool : tools) {
        if (!PhotoEditTools::find(tool))
            return refuse(error, QStringLiteral("The photo editor has no tool \"%1\".").arg(tool));
        // A list naming one key twice fails at the second occurrence, after the first has passed.
        if (seen.contains(tool))
            return refuse(error, QStringLiteral("The tool \"%1\" is named twice.").arg(tool));
        seen.insert(tool);
    }
    const QMutexLocker lock(&settings().mutex);
    settings().tools = tools;
    return true;
}

QList<Application::Orientation> PhotoEditorCustomization::supportedOrientations() {
    const QMutexLocker lock(&settings().mutex);
    return settings().orientations;
}

bool PhotoEditorCustomization::setSupportedOrientations(const QList<Orientation> &orientations,
                                                        QString *error) {
    if (orientations.isEmpty())
        return refuse(error, QStringLiteral("The photo editor needs at least one orientation."));
    // Orientations are compared as their numeric values.
    QSet<int> seen;
    for (const Orientation orientation : orientations) {
        const int value = int(orientation);
        if (value < int(Orientation::Portrait) || value > int(Orientation::LandscapeLeft))
            return refuse(error, QStringLiteral("%1 is no interface orientation.").arg(value));
        if (seen.contains(value))
            return refuse(error, QStringLiteral("The orientation %1 is named twice.").arg(value));
        seen.insert(value);
    }
    const QMutexLocker lock(&settings().mutex);
    settings().orientations = orientations;
    return true;
}

} // namespace platform
