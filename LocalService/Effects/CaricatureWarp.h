#pragma once

#include <QImage>

namespace kelvoservice {

// Caricatures: geometric warps of a portrait whose face is taken to sit in the upper middle
// of the photo (no face detection), types 0 to 14:
// 0 Random Combination, 1 Smile, 2 Sad, 3 Oops, 4 Squint Eyed, 5 Troll, 6 Wink, 7 Flirt,
// 8 Offended, 9 Alien, 10 Martian, 11 Bulb Head, 12 Tough Guy, 13 Grotesque, 14 Fat-Cheeked.
class CaricatureWarp {
public:
    static constexpr int kTypeCount = 15;

    static bool isValidType(int type) { return type >= 0 && type < kTypeCount; }

    // The caricature of `photo`; `amount` runs from 0 (the photo as it is) to 1 (the full
    // caricature), for morphing. Type 0 mixes three other types, chosen from the photo's
    // content so the same photo always gets the same mix. An invalid type or a null photo
    // gives a null image.
    static QImage apply(const QImage &photo, int type, double amount = 1.0);

    // The face region: a centred square in the upper middle of the photo.
    static QRect portraitRect(const QSize &size);
    static QImage portraitCrop(const QImage &photo);
};

} // namespace kelvoservice
