#pragma once

#include "Effects/EffectRequest.h"

#include <QStringList>

// Everything a checked task needs to be rendered: the effect request (its photos carry the
// crop and turn; their images are read from photoFiles, one per photo, when the work runs)
// and how to encode the result and its thumbnail.
struct TaskWork {
    kelvoservice::EffectRequest request;
    QStringList photoFiles;
    // JPEG quality in percent; 0 leaves it to the encoder.
    int resultQuality = 0;
    // Longer side of the thumbnail; 0: the result's own size.
    int thumbnailSize = 0;
    int thumbnailQuality = 0;
};
