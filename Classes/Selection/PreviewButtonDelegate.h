#pragma once

#include "Catalogue/Image.h"

class PreviewButton;

// Hears the gestures of thumbnail buttons. Every operation is optional: the default does
// nothing. The index is the button's number minus 1.
class PreviewButtonDelegate {
public:
    virtual ~PreviewButtonDelegate() = default;

    // A vertical drag of more than a third of the button's height ended on it.
    virtual void deleteImage(const Image &image, PreviewButton *button, qint64 index);
    // A tap.
    virtual void selectImage(const Image &image, PreviewButton *button, qint64 index);
    // A press held on it while the edit menu is not shown.
    virtual void longPressActionForButton(PreviewButton *button, const Image &image, qint64 index);
    // A finger came down on a button; it left again.
    virtual void startActing();
    virtual void finishActing();
};
