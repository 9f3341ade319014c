#pragma once

#include "Platform/UI/Image.h"

// Hears the crop screen in its Instagram mode. Both calls are optional: the default does
// nothing. The delegate closes the screen.
class InstagraCropViewDelegate {
public:
    virtual ~InstagraCropViewDelegate();

    // The part of the canvas under the square frame, cut out at the canvas's pixels.
    virtual void instagramCropApply(const platform::Image &image);
    // The back button.
    virtual void instagramCropCancel();
};
