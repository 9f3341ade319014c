#pragma once

#include <QString>
#include <QVariantMap>

namespace platform {

// One step of an edit: the tool that makes it and the tool's parameters. Positions and sizes
// in the parameters are fractions of the image as it is at that step, so the same step
// replays on the screen-sized copy and on the full-size image alike.
class PhotoEditOperation {
public:
    PhotoEditOperation() = default;
    PhotoEditOperation(QString tool, QVariantMap parameters);

    QString tool() const { return m_tool; }
    QVariantMap parameters() const { return m_parameters; }

private:
    QString m_tool;
    QVariantMap m_parameters;
};

} // namespace platform
