/*
 * Each call makes a new camera, owned by the shared pointer handed back.
 */
#include "MultimediaPlugin.h"

#include "MultimediaCamera.h"

namespace platform {

std::shared_ptr<Camera> MultimediaPlugin::makeCamera() {
    return std::make_shared<MultimediaCamera>();
}

} // namespace platform
