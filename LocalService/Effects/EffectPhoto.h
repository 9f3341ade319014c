#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace kelvoservice {

// One photo of a task, decoded, with the crop and turn the task gives it.
struct EffectPhoto {
    QImage image;
    // "(left,top,right,bottom)" in fractions of the photo as stored; empty for the whole photo.
    QString cropRect;
    // Clockwise turn in degrees, a multiple of 90.
    double rotation = 0.0;
    // The ratios (width / height) of the photo's slot: a photo sent with the zero rectangle,
    // never framed by the user, is cut around its middle to the one the crop screen would
    // frame it with; none keeps such a photo whole.
    QList<double> coverRatios{};
};

} // namespace kelvoservice
