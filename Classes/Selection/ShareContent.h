#pragma once

#include "Platform/UI/Image.h"

#include <QByteArray>
#include <QtGlobal>

// What a screen hands to the save-and-share screen: the finished image and how it may
// leave the application.
struct ShareContent {
    platform::Image image;
    // The GIF bytes of an animated result; empty for a still.
    QByteArray gifData;
    // The shown image has more than one frame.
    bool animatedImage = false;
    // Stills get the logo stamped before they leave.
    bool logoRequired = false;
    // A successful save counts towards the rating prompt.
    bool rateUsAllowed = false;
    // Where the image comes from: -1 editor group, -2 stickers group, -3 processed result,
    // -4 result edited in the photo editor.
    qint64 quilleryType = -3;
};
