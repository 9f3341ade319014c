#pragma once

#include <QString>

class PhotoIntake;
class QAbstractButton;

namespace platform {
class NavigationController;
} // namespace platform

// A user's pick from the photo library on a photo screen: the gallery button tapped, the file
// chosen in the picker that the navigation controller presents, and the pick waited for to end.
class GalleryPick {
public:
    GalleryPick() = delete;

    // False when the picker did not come, the file could not be chosen, or the pick did not
    // end in time.
    static bool pick(QAbstractButton *galleryButton, platform::NavigationController *navigation,
                     PhotoIntake *intake, const QString &path);
};
