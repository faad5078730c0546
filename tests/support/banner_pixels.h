#pragma once

#include <windows.h>

namespace vorlane::testing {

// Where the banner's picture box sits in the main window's client area.
inline constexpr POINT kBannerAt = {78, 12};

// A few pixels of resources/banner.png as another decoder reads them
// (ImageMagick: `convert banner.png txt:-`), so that a check of the screen
// does not rest on the program's own decoding. Red and blue differ in most.
struct BannerPixel {
    int x, y;
    COLORREF colour;
};

inline constexpr BannerPixel kBannerPixels[] = {
    {0, 0, RGB(0xFF, 0xFF, 0xFF)},    // background
    {30, 10, RGB(0x54, 0xB2, 0xE8)},  // the logo's blue disc
    {33, 33, RGB(0xFF, 0xFF, 0xFF)},  // the wheel cut out of it
    {127, 12, RGB(0x1B, 0x2B, 0x40)}, // the name's ink
    {126, 12, RGB(0x6B, 0x76, 0x83)}, // the name's anti-aliased edge
    {120, 48, RGB(0xDD, 0xDF, 0xE1)}, // the address
    {150, 50, RGB(0xC8, 0xCB, 0xCF)}, // the address
    {198, 40, RGB(0xFF, 0xFF, 0xFF)}, // the last column shown
};

} // namespace vorlane::testing
