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

// Where the note label sits in the main window's client area.
inline constexpr POINT kNoteAt = {20, 184};

// Dark pixels where the note's text starts, in its first line near the
// label's left edge: more than a few when the text is drawn from the top
// left. `shot.at(x, y)` gives a client-area pixel as a COLORREF.
template <typename Shot> int dark_pixels_at_note_start(const Shot& shot) {
    int dark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            dark += GetGValue(shot.at(kNoteAt.x + x, kNoteAt.y + y)) < 0x60;
    return dark;
}

} // namespace vorlane::testing
