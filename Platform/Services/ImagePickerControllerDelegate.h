#pragma once

namespace platform {

class ImagePickerController;
struct ImagePickerInfo;

// Hears the end of an image picker: a photo chosen or the picker cancelled. The picker does
// not close itself; the delegate dismisses it.
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;

    virtual void didFinishPickingMedia(ImagePickerController *picker,
                                       const ImagePickerInfo &info) = 0;
    virtual void didCancel(ImagePickerController *picker) = 0;
};

} // namespace platform
