#pragma once

#include "Platform/UI/Image.h"

#include <QUrl>
#include <QVariantMap>

namespace platform {

// What the image picker hands over for one chosen photo. From the library: the chosen
// file, and its asset URL when the file is a photo of the photo library. From the camera:
// the photo taken and its metadata.
struct ImagePickerInfo {
    Image originalImage;
    QVariantMap mediaMetadata;
    // The photo library's URL of the photo; empty for a file outside the library.
    QUrl referenceUrl;
    // The chosen file; empty for the camera.
    QUrl fileUrl;
};

} // namespace platform
