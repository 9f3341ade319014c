#pragma once

#include <QtGlobal>

// The markers of a JPEG file that its readers here look for.
namespace platform::JpegMarker {

// The byte in front of every marker.
constexpr uchar prefix = 0xFF;
constexpr uchar startOfImage = 0xD8;
constexpr uchar endOfImage = 0xD9;
constexpr uchar startOfScan = 0xDA;

constexpr bool isRestart(uchar marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

} // namespace platform::JpegMarker
