#pragma once

#include <QImage>
#include <QString>

namespace kelvoservice {

// One photo of a task, decoded, with the crop and turn the task gives it.
struct EffectPhoto {
    QImage image;
    // "(left,top,right,bottom)" in fractions of the photo as stored; empty for the whole photo.
    QString cropRect;
    // Clockwise turn in degrees, a multiple of 90.
    double rotation = 0.0;
    // The ratio (width / height) a photo sent with the zero rectangle, never framed by the
    // user, is cut to around its middle; 0 keeps such a photo whole.
    double coverAspect = 0.0;
};

} // namespace kelvoservice
