#pragma once

#include <QImage>

// How alike two pictures look to a person, measured on small grey thumbnails so that what
// counts is light and shade, not bytes, JPEG noise or a colour cast alone.
class ImageLikeness {
public:
    // Pictures closer than this look alike. Measured on previews: one render cut twice or
    // framed in another colour 0 to 5, one photo under near-neutral colour grades 4 to 7, a
    // picture against itself framed 12; distinct looks 16 and more.
    static constexpr double kAlike = 14.0;
    // Pictures of one subject whose largest local difference is below this look alike. Face
    // warps a person could not tell apart measured 7 to 10; distinct warps 14 and more.
    static constexpr double kLocallyAlike = 12.0;

    // Mean absolute difference (0 to 255) of 32x32 grey thumbnails, aspect ignored.
    static double distance(const QImage &a, const QImage &b);
    // The largest mean absolute difference among the 8x8 cells of 64x64 grey thumbnails: where
    // two pictures of one subject differ most, such as a caricature's eyes or mouth.
    static double largestLocalDistance(const QImage &a, const QImage &b);
};
