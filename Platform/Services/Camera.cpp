#include "Camera.h"

#include "MultimediaCamera.h"

namespace platform {

namespace {

std::shared_ptr<Camera> &sharedCamera() {
    static std::shared_ptr<Camera> camera;
    return camera;
}

} // namespace

std::shared_ptr<Camera> Camera::shared() {
    std::shared_ptr<Camera> &camera = sharedCamera();
    if (!camera)
        camera = std::make_shared<MultimediaCamera>();
    return camera;
}

void Camera::setShared(std::shared_ptr<Camera> camera) {
    sharedCamera() = std::move(camera);
}

} // namespace platform
