#pragma once

#include "Platform/UI/Image.h"

#include <QString>

// Helpers shared by the processing road and the image code.
class Utility {
public:
    enum Event { Upload = 0, Preview = 1, Download = 2 };

    // The settings key of the network the device is on now: "EDGE+3G", "WiFi", or empty
    // without a network.
    static QString networkType();
    // The size and JPEG quality of the current network's profile for an event; 0 without a
    // profile, -1 for an unknown event. Any thread.
    static qint32 imageSizeForEvent(qint32 event);
    static qint32 imageQualityForEvent(qint32 event);

    // Drawing. A null image gives a null image. Canvases have scale 1 unless said
    // otherwise, so their points are pixels.

    // The image itself when it is shown up; else its pixels redrawn as shown, at its point
    // size, in the same pixel format and colour space, with orientation up and scale 1.
    static platform::Image fixOrientationOfImage(const platform::Image &image);
    // 0 the image itself; 1 turned 180 degrees; 2 a quarter turn counter-clockwise; 3 a
    // quarter turn clockwise. Any other value gives the image itself.
    static platform::Image rotatedImage(const platform::Image &image, qint64 orientation);
    // The image with the bundle logo for its longer side ("1000.png" to "2500.png") in its
    // bottom-right corner, scaled to that side; redrawn without a logo when it is missing.
    static platform::Image addLogoToImage(const platform::Image &image);
    // The logo size nearest to a longer side, from 1000 to 2500 by 150; a tie takes the
    // larger.
    static int logoSizeForSide(qint64 side);
    // A transparent canvas of the big image's size and scale: the big image whole, the small
    // one at its own size in the top-left corner.
    static platform::Image drawSmallImageInCornerOfBigImage(const platform::Image &small,
                                                            const platform::Image &big);
    // A transparent square of `side` points at the image's scale, the image centred at its
    // own size and cut at the edges. Null for no image or no side.
    static platform::Image prepeareImageForSideSize(const platform::Image &image, qreal side);
    // A black square as large as the image's longer side, the image centred on it.
    static platform::Image prepeareForInstagramImage(const platform::Image &image);

    // Digests and encodings of the processing road's signed requests.

    // Standard base64 ("=" padding, no line breaks); empty for no bytes or a length below 1.
    static QString base64(const void *bytes, qint64 length);
    // Two lowercase hexadecimal digits per byte, in order; empty for a length below 1.
    static QString stringWithHexBytes(const void *bytes, qint64 length);
    // HMAC-SHA1 of the message keyed with the key, as 40 lowercase hexadecimal digits. Both
    // texts are taken as UTF-8, which is their ASCII bytes when they are ASCII: a task that
    // carries other characters is sent as UTF-8 and so is signed as the service reads it.
    static QString hMAC_SHA1FromString(const QString &message, const QString &key);
};
