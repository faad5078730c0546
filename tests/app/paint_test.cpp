#include "app/control_ids.h"
#include "app/main_window.h"
#include "app/picture_box.h"
#include "main_window_fixture.h"
#include "platform/handle.h"
#include "platform/png_image.h"
#include "tests/support/banner_pixels.h"
#include "tests/support/palette_png.h"
#include "tests/support/screenshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane::testing {
namespace {

COLORREF image_pixel(const BgraImage& image, int x, int y) {
    const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return RGB(p[2], p[1], p[0]);
}

class PaintTest : public MainWindowTest {};

TEST_F(PaintTest, WindowIsWhiteAndTheNoteSitsOnButtonFace) {
    const Screenshot shot(window);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The client area's corners, below and right of every control: its size
    // is the fixed outer size less the frame and title bar that this
    // Windows' metrics give.
    EXPECT_EQ(shot.at(3, 3), RGB(255, 255, 255));
    EXPECT_EQ(shot.at(shot.width() - 4, shot.height() - 4), RGB(255, 255, 255))
        << "client area " << shot.width() << " x " << shot.height();
    // The label's lower right corner holds no text.
    EXPECT_EQ(shot.at(kNoteAt.x + 330, kNoteAt.y + 42), face);
    EXPECT_EQ(shot.at(kNoteAt.x, kNoteAt.y + 44), face);
    // The text starts at the label's top left.
    EXPECT_GT(dark_pixels_at_note_start(shot), 10);
}

TEST_F(PaintTest, BannerShowsTheArtworksOwnColours) {
    const Screenshot shot(window);
    for (const BannerPixel& p : kBannerPixels) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(shot.at(kBannerAt.x + p.x, kBannerAt.y + p.y), p.colour);
    }
}

// A fixture in the banner's place, 200 x 66 like it, with four bands: fully
// transparent, partly transparent, opaque, and a last column of its own.
constexpr int kClear = 0, kPartly = 1, kOpaque = 2, kLast = 3;
const std::vector<PaletteEntry> kFixturePalette = {
    {255, 0, 0, 0},      // transparent: its colour must not show
    {0, 0, 255, 64},     // a quarter opaque
    {200, 100, 50, 255}, // opaque, red and blue apart
    {0, 255, 0, 255},    // the last column, unlike anything near it
};

int fixture_band(int x, int) {
    return x < 50 ? kClear : x < 100 ? kPartly : x < 199 ? kOpaque : kLast;
}

class FixtureBannerTest : public PaintTest {
  protected:
    void SetUp() override {
        PaintTest::SetUp();
        auto* box =
            reinterpret_cast<PictureBox*>(GetWindowLongPtrW(control(kBannerId), GWLP_USERDATA));
        ASSERT_NE(box, nullptr);
        const std::vector<std::uint8_t> png = palette_png(200, 66, kFixturePalette, fixture_band);
        box->image = decode_png(png);
        ASSERT_EQ(box->image.width, 200);
    }
};

TEST_F(FixtureBannerTest, TransparencyBlendsWithTheButtonFace) {
    // The system's button face in the test prefix; the half-transparent
    // colour is worked out from it below, truncating.
    ASSERT_EQ(GetSysColor(COLOR_BTNFACE), RGB(245, 245, 245));
    const Screenshot shot(window);
    for (int y : {0, 33, 65}) {
        SCOPED_TRACE(y);
        const int top = kBannerAt.y + y;
        EXPECT_EQ(shot.at(kBannerAt.x, top), RGB(245, 245, 245));
        EXPECT_EQ(shot.at(kBannerAt.x + 49, top), RGB(245, 245, 245));
        // (64 * 0 + 191 * 245) / 255 = 183.5, (64 * 255 + 191 * 245) / 255 = 247.5
        EXPECT_EQ(shot.at(kBannerAt.x + 50, top), RGB(183, 183, 247));
        EXPECT_EQ(shot.at(kBannerAt.x + 99, top), RGB(183, 183, 247));
        EXPECT_EQ(shot.at(kBannerAt.x + 100, top), RGB(200, 100, 50));
    }
}

TEST_F(FixtureBannerTest, TheImagesLastColumnIsCutOff) {
    // The box is 199 pixels wide; the image's 200th column would fall on the
    // window's white background beside it.
    const Screenshot shot(window);
    for (int y = 0; y < 66; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(shot.at(kBannerAt.x + 198, kBannerAt.y + y), RGB(200, 100, 50));
        EXPECT_EQ(shot.at(kBannerAt.x + 199, kBannerAt.y + y), RGB(255, 255, 255));
    }
}

TEST_F(PaintTest, RepaintsMakeNoLastingObjects) {
    constexpr int kRepaints = 200;
    const long before = live_gui_objects();
    const long made_before = gui_objects_made();
    for (int i = 0; i < kRepaints; ++i)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Each repaint makes the note's font and the banner's bitmap and memory
    // DC: a count that did not see them is no count.
    ASSERT_GE(gui_objects_made() - made_before, 3L * kRepaints);
    EXPECT_EQ(live_gui_objects(), before);
}

inline void delete_enh_metafile(HENHMETAFILE metafile) { DeleteEnhMetaFile(metafile); }
using UniqueEnhMetaFile = Unique<HENHMETAFILE, delete_enh_metafile>;

// What painting a window into an enhanced metafile recorded: the fonts made,
// and each piece of text drawn with where and how.
struct Recording {
    struct Text {
        std::wstring text;
        POINTL at;
        DWORD options; // ExtTextOut's ETO_ flags
    };
    std::vector<LOGFONTW> fonts;
    std::vector<Text> texts;
};

Recording record_painting(HWND window) {
    HDC screen = GetDC(window);
    HDC metafile_dc = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
    ReleaseDC(window, screen);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(metafile_dc), PRF_CLIENT);
    const UniqueEnhMetaFile metafile(CloseEnhMetaFile(metafile_dc));
    std::vector<std::uint32_t> words(GetEnhMetaFileBits(metafile.get(), 0, nullptr) / 4);
    GetEnhMetaFileBits(metafile.get(), static_cast<UINT>(words.size() * 4),
                       reinterpret_cast<BYTE*>(words.data()));

    Recording recording;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.data());
    for (std::size_t at = 0; at + sizeof(EMR) <= words.size() * 4;) {
        const auto* record = reinterpret_cast<const EMR*>(bytes + at);
        if (record->nSize < sizeof(EMR)) break;
        if (record->iType == EMR_EXTCREATEFONTINDIRECTW) {
            recording.fonts.push_back(
                reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(record)->elfw.elfLogFont);
        } else if (record->iType == EMR_EXTTEXTOUTW) {
            const EMRTEXT& text = reinterpret_cast<const EMREXTTEXTOUTW*>(record)->emrtext;
            const auto* chars = reinterpret_cast<const wchar_t*>(bytes + at + text.offString);
            recording.texts.push_back(
                {std::wstring(chars, text.nChars), text.ptlReference, text.fOptions});
        }
        at += record->nSize;
    }
    return recording;
}

TEST_F(PaintTest, NoteIsDrawnInItsOwnFontFromTheTopLeftWrappedAndUnclipped) {
    HWND note = control(kNoteId);
    const Recording recording = record_painting(note);

    ASSERT_EQ(recording.fonts.size(), 1u);
    const LOGFONTW& font = recording.fonts[0];
    EXPECT_EQ(font.lfHeight, -14);
    EXPECT_STREQ(font.lfFaceName, L"微软雅黑");
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(font.lfQuality, PROOF_QUALITY);

    // The text runs over more than one line of the 334-pixel label, each
    // from its left edge, none clipped to the label.
    ASSERT_GE(recording.texts.size(), 2u);
    std::wstring drawn;
    for (std::size_t i = 0; i < recording.texts.size(); ++i) {
        const Recording::Text& line = recording.texts[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(line.at.x, 0);
        if (i > 0) {
            EXPECT_GT(line.at.y, recording.texts[i - 1].at.y);
        }
        EXPECT_EQ(line.options & ETO_CLIPPED, 0u);
        drawn += line.text;
    }
    wchar_t text[256] = {};
    GetWindowTextW(note, text, 256);
    EXPECT_EQ(drawn, text);
    // The first line stands at the label's top: DT_VCENTER centres nothing
    // that is wrapped, and nothing moves the text down.
    EXPECT_EQ(recording.texts[0].at.y, 0);
}

TEST_F(PaintTest, NoteTakesAmpersandsAsPrefixes) {
    HWND note = control(kNoteId);
    SetWindowTextW(note, L"A&&B &C");
    std::wstring drawn;
    for (const Recording::Text& piece : record_painting(note).texts)
        drawn += piece.text;
    EXPECT_EQ(drawn, L"A&B C");
}

// A label whose row names no font paints in DEFAULT_GUI_FONT.
TEST(NoteWithoutFontTest, PaintsItsTextInTheDefaultFont) {
    constexpr WindowRecord kWindow = {.id = 8, .title = L"no font", .width = 300, .height = 200};
    constexpr ControlRecord kControls[] = {{.name = L"标签1",
                                            .kind = ControlKind::NoteLabel,
                                            .id = kNoteId,
                                            .placement = {0, 0, 200, 40},
                                            .text = L"A note"}};
    const WindowDescription description = {kWindow, kControls, {}};
    HWND window = create_window(description);
    ASSERT_NE(window, nullptr);
    std::wstring drawn;
    for (const Recording::Text& piece : record_painting(GetDlgItem(window, kNoteId)).texts)
        drawn += piece.text;
    EXPECT_EQ(drawn, L"A note");
    DestroyWindow(window);
    drain_queue();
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
