#pragma once

#include "Platform/Services/CameraFactory.h"

#include <QObject>

namespace platform {

// The multimedia plugin: the machine's camera over Qt Multimedia, loaded when the camera is
// first asked for.
class MultimediaPlugin : public QObject, public CameraFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvoCameraFactory_iid)
    Q_INTERFACES(platform::CameraFactory)

public:
    std::shared_ptr<Camera> makeCamera() override;
};

} // namespace platform
