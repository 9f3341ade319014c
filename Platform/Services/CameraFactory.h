#pragma once

#include "Camera.h"

#include <QtPlugin>

#include <memory>

namespace platform {

// What the multimedia plugin provides: the machine's camera.
class CameraFactory {
public:
    virtual ~CameraFactory() = default;

    virtual std::shared_ptr<Camera> makeCamera() = 0;
};

} // namespace platform

#define KelvoCameraFactory_iid "org.kelvo.platform.CameraFactory/1.0"
Q_DECLARE_INTERFACE(platform::CameraFactory, KelvoCameraFactory_iid)
