/*
 * Turns a crop chosen in the turned photo back into fractions of the stored photo. It also maps a
 * quarter-turn count onto the orientation codes that Utility::rotatedImage takes.
 */
#include "Result/CropData.h"

QString CropData::description() const {
    const double W = m_imageSize.width();
    const double H = m_imageSize.height();
    double left = 0, top = 0, right = 0, bottom = 0;
    // Without a positive size, all four fractions stay 0.
    if (W > 0 && H > 0) {
        const double x = m_cropRect.x();
        const double y = m_cropRect.y();
        const double R = x + m_cropRect.width();
        const double B = y + m_cropRect.height();
        switch (m_rotationAngle) {
        case 1:
            // With one clockwise turn, shown y runs along the stored width and shown x runs back
            // along the stored height. For W=400, H=300 and crop (0,100,150,200), this gives
            // (0.25,0.5,0.75,1.0).
            left = y / W;
            top = (H - R) / H;
            right = B / W;
            bottom = (H - x) / H;
            break;
        case 2:
            left = (W - R) / W;
            top = (H - B) / H;
            right = (W - x) / W;
            bottom = (H - y) / H;
            break;
        case 3:
            left = (W - B) / W;
            top = x / H;
            right = (W - y) / W;
            bottom = R / H;
            break;
        default:
            left = x / W;
            top = y / H;
            right = R / W;
            bottom = B / H;
            break;
        }
    }
    return QString::asprintf("(%f,%f,%f,%f)", left, top, right, bottom);
}

qint64 CropData::drawingOrientation(qint32 quarterTurns) {
    // Utility::rotatedImage counts 1 as a half turn, 2 as counter-clockwise and 3 as
    // clockwise.
    switch (quarterTurns) {
    case 1:
        return 3;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}
