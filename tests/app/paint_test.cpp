#include "app/picture_box.h"
#include "main_window_fixture.h"
#include "platform/embedded_data.h"
#include "platform/handle.h"
#include "platform/png_image.h"
#include "tests/support/screenshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane::testing {
namespace {

constexpr POINT kBannerAt = {78, 12};
constexpr POINT kNoteAt = {20, 184};

COLORREF image_pixel(const BgraImage& image, int x, int y) {
    const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return RGB(p[2], p[1], p[0]);
}

class PaintTest : public MainWindowTest {};

TEST_F(PaintTest, WindowIsWhiteAndTheNoteSitsOnButtonFace) {
    const Screenshot shot(window);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(shot.at(3, 3), RGB(255, 255, 255));
    EXPECT_EQ(shot.at(370, 235), RGB(255, 255, 255));
    // The label's lower right corner holds no text.
    EXPECT_EQ(shot.at(kNoteAt.x + 330, kNoteAt.y + 42), face);
    EXPECT_EQ(shot.at(kNoteAt.x, kNoteAt.y + 44), face);
    // The text starts at the label's top left: dark pixels in its first
    // line, near the left edge.
    int dark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            if (GetGValue(shot.at(kNoteAt.x + x, kNoteAt.y + y)) < 0x60) ++dark;
    EXPECT_GT(dark, 10);
}

TEST_F(PaintTest, BannerIsDrawnAtItsOwnSizeAndItsLastColumnIsCutOff) {
    const BgraImage banner = decode_png(embedded_data(L"BANNER"));
    ASSERT_EQ(banner.width, 200);
    ASSERT_EQ(banner.height, 66);
    const Screenshot shot(window);
    int mismatches = 0;
    for (int y = 0; y < 66; ++y)
        for (int x = 0; x < 199; ++x)
            mismatches += shot.at(kBannerAt.x + x, kBannerAt.y + y) != image_pixel(banner, x, y);
    EXPECT_EQ(mismatches, 0);
    // Column 200 of the image would fall outside the 199-pixel box.
    for (int y = 0; y < 66; ++y)
        EXPECT_EQ(shot.at(kBannerAt.x + 199, kBannerAt.y + y), RGB(255, 255, 255)) << y;
}

TEST_F(PaintTest, RepaintsMakeNoLastingObjects) {
    const long before = live_gui_objects();
    for (int i = 0; i < 200; ++i)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(live_gui_objects(), before);
}

struct BlendCase {
    const char* name;
    std::uint8_t b, g, r, a;
    COLORREF background;
    COLORREF expected;
};

constexpr BlendCase kBlendCases[] = {
    {"opaque stays as it is", 10, 20, 30, 255, RGB(200, 100, 50), RGB(30, 20, 10)},
    {"transparent shows the background", 10, 20, 30, 0, RGB(200, 100, 50), RGB(200, 100, 50)},
    // (128 * 30 + 127 * 200) / 255 = 114.7 -> 114, and so on: truncated.
    {"half mixes, truncating", 10, 20, 30, 128, RGB(200, 100, 50), RGB(114, 59, 29)},
    {"nearly opaque still mixes", 0, 0, 0, 254, RGB(255, 255, 255), RGB(1, 1, 1)},
};

TEST(BlendTest, BlendsWithTheBoxBackgroundWhereNotOpaque) {
    for (const BlendCase& c : kBlendCases) {
        SCOPED_TRACE(c.name);
        BgraImage image{1, 1, {c.b, c.g, c.r, c.a}};
        blend_with_background(image, c.background);
        EXPECT_EQ(image_pixel(image, 0, 0), c.expected);
    }
}

} // namespace
} // namespace vorlane::testing
