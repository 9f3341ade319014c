#pragma once

#include <QString>

class QLabel;

namespace platform {
class Image;
} // namespace platform

// Puts images into the tiles' image labels and remembers, in the label's "imageName"
// property, which bundle file is on display (empty for none or a loaded preview).
class TileImage {
public:
    static constexpr const char *nameProperty = "imageName";

    // The bundle image "name" (with its extension); a missing file leaves the label empty
    // but still records the name asked for.
    static void setBundleImage(QLabel *label, const QString &name);
    static void setImage(QLabel *label, const platform::Image &image);
    static void clear(QLabel *label);
};
