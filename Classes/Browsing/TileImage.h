#pragma once

#include <QString>

namespace platform {
class Image;
class ImageView;
} // namespace platform

// Puts images into the tiles' image views and remembers, in the view's "imageName"
// property, which bundle file is on display (empty for none or a loaded preview). Main thread
// only.
class TileImage {
public:
    static constexpr const char *nameProperty = "imageName";

    // The bundle image "name" (with its extension); a missing file leaves the view empty
    // but still records the name asked for.
    static void setBundleImage(platform::ImageView *view, const QString &name);
    static void setImage(platform::ImageView *view, const platform::Image &image);
    static void clear(platform::ImageView *view);
};
