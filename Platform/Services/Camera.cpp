#include "Camera.h"

#include "CameraFactory.h"
#include "Platform/Core/Plugins.h"
#include "UnavailableCamera.h"

namespace platform {

namespace {

std::shared_ptr<Camera> &sharedCamera() {
    static std::shared_ptr<Camera> camera;
    return camera;
}

} // namespace

std::shared_ptr<Camera> Camera::shared() {
    std::shared_ptr<Camera> &camera = sharedCamera();
    if (!camera) {
        // Qt Multimedia is loaded with the plugin, when the camera is first asked for.
        QString error;
        if (CameraFactory *factory =
                Plugins::instance<CameraFactory>(QStringLiteral("kelvo_multimedia"), &error))
            camera = factory->makeCamera();
        else
            camera = std::make_shared<UnavailableCamera>(error);
    }
    return camera;
}

void Camera::setShared(std::shared_ptr<Camera> camera) {
    sharedCamera() = std::move(camera);
}

} // namespace platform
