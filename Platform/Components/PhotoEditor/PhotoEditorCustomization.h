#pragma once

#include "Platform/UI/Application.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// Settings for every photo editor opened afterwards: the tools it offers, in order, and the
// interface orientations it may be shown in on the tablet. An editor takes the values last
// set when it is made; until something is set, every tool and every orientation. Any thread.
class PhotoEditorCustomization {
public:
    PhotoEditorCustomization() = delete;

    static QStringList toolOrder();
    // False, with *error and the order kept, for an empty list or one that names a tool
    // there is not or names one twice.
    static bool setToolOrder(const QStringList &tools, QString *error = nullptr);

    static QList<Application::Orientation> supportedOrientations();
    // False, with *error and the list kept, for an empty list or one with a value that is no
    // orientation or comes twice.
    static bool setSupportedOrientations(const QList<Application::Orientation> &orientations,
                                         QString *error = nullptr);
};

} // namespace platform
