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
};

} // namespace kelvoservice
