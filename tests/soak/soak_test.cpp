// A long session in one process: the real window repainted 10,000 times and
// both presets installed 200 times, turn about, through the buttons' click
// handling. Afterwards nothing the program made is left over, what it keeps
// for the window's life is still valid, the window paints as it did, and the
// files are exact.
//
// Wine's GetGuiResources always answers 0 and GetProcessHandleCount reports
// nothing either, so objects are counted by the program's own handle
// wrappers, and the objects the window keeps are probed with GetObjectType
// and GetIconInfo.
#include "app/control_ids.h"
#include "app/picture_box.h"
#include "main_window_fixture.h"
#include "platform/handle.h"
#include "presets/install.h"
#include "presets/preset.h"
#include "tests/support/banner_pixels.h"
#include "tests/support/golden_scripts.h"
#include "tests/support/scoped_temp_folder.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::testing {
namespace {

using Kind = RecordingShell::Kind;

constexpr int kRepaints = 10000;
constexpr int kInstalls = 200;

void repaint(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// No handle to the file is left open anywhere in the process: it can be
// opened without sharing.
bool nobody_holds(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// What the window keeps for its whole life, by handle.
struct KeptObjects {
    HFONT button_fonts[2];
    HICON icons[2];
    HBRUSH banner_brush;

    static KeptObjects of(HWND window) {
        KeptObjects kept{};
        for (int i : {0, 1})
            kept.button_fonts[i] = reinterpret_cast<HFONT>(SendMessageW(
                GetDlgItem(window, i == 0 ? kButton1Id : kButton2Id), WM_GETFONT, 0, 0));
        for (int i : {0, 1})
            kept.icons[i] = reinterpret_cast<HICON>(
                SendMessageW(window, WM_GETICON, i == 0 ? ICON_BIG : ICON_SMALL, 0));
        const auto* box = reinterpret_cast<const PictureBox*>(
            GetWindowLongPtrW(GetDlgItem(window, kBannerId), GWLP_USERDATA));
        kept.banner_brush = box ? box->brush.get() : nullptr;
        return kept;
    }
};

bool icon_is_valid(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return false;
    // GetIconInfo hands over copies of the icon's bitmaps.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return true;
}

class SoakTest : public MainWindowTest {
  protected:
    // A click of the button as the button reports it to the window.
    void click(int id) {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(control(id)));
    }

    const ScopedTempFolder folder{L"vorlane-soak"};
    const std::wstring scratch = folder.path();
};

TEST_F(SoakTest, TenThousandRepaintsAndTwoHundredInstallsLeaveNothingBehind) {
    drain_queue();
    const Screenshot first_look(window);
    const KeptObjects kept = KeptObjects::of(window);
    const long live_before = live_gui_objects();
    const long made_before = gui_objects_made();

    constexpr int kRepaintsPerInstall = kRepaints / kInstalls;
    for (int i = 0; i < kInstalls; ++i) {
        for (int r = 0; r < kRepaintsPerInstall; ++r)
            repaint(window);
        click(i % 2 == 0 ? kButton1Id : kButton2Id);
    }
    drain_queue();

    // Each repaint makes and deletes the label's font and the banner's
    // bitmap and memory DC: a count that did not see them is no count.
    const long made = gui_objects_made() - made_before;
    ASSERT_GE(made, 3L * kRepaints)
        << "the handle wrappers did not see every paint's font, bitmap and DC";
    EXPECT_EQ(live_gui_objects(), live_before) << "objects made: " << made;

    // What the window keeps is the same and still valid.
    const KeptObjects after = KeptObjects::of(window);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after.button_fonts[i], kept.button_fonts[i]);
        EXPECT_EQ(GetObjectType(after.button_fonts[i]), static_cast<DWORD>(OBJ_FONT));
        EXPECT_EQ(after.icons[i], kept.icons[i]);
        EXPECT_TRUE(icon_is_valid(after.icons[i]));
    }
    EXPECT_EQ(after.banner_brush, kept.banner_brush);
    EXPECT_EQ(GetObjectType(after.banner_brush), static_cast<DWORD>(OBJ_BRUSH));

    // The window looks exactly as it did, and as it should: white, the
    // banner at its place, the note's text on the button face.
    const Screenshot last_look(window);
    ASSERT_EQ(last_look.pixels().size(), first_look.pixels().size());
    std::size_t changed = 0;
    for (std::size_t p = 0; p < last_look.pixels().size(); ++p)
        changed += last_look.pixels()[p] != first_look.pixels()[p];
    EXPECT_EQ(changed, 0u) << "pixels that differ from the first paint";
    const auto at = [&](int x, int y) { return last_look.at(x, y); };
    EXPECT_EQ(at(3, 3), RGB(255, 255, 255));
    EXPECT_EQ(at(kNoteAt.x + 330, kNoteAt.y + 42), GetSysColor(COLOR_BTNFACE));
    EXPECT_GT(dark_pixels_at_note_start(last_look), 10) << "the note's text";
    for (const BannerPixel& p : kBannerPixels)
        EXPECT_EQ(at(kBannerAt.x + p.x, kBannerAt.y + p.y), p.colour)
            << "banner pixel " << p.x << "," << p.y;

    // Every install showed the notice and handed the shell its own file, and
    // the files hold exactly the presets' bytes, with nothing else left over.
    EXPECT_EQ(shell.count(Kind::Box), kInstalls);
    ASSERT_EQ(shell.count(Kind::Document), kInstalls);
    int document = 0;
    for (const RecordingShell::Call& call : shell.calls) {
        if (call.kind != Kind::Document) continue;
        const Preset& preset = document++ % 2 == 0 ? high_spec_preset() : default_preset();
        ASSERT_EQ(call.text, scratch + L"\\" + preset.file_name) << "install " << document;
    }
    for (const Preset& preset : preset_table()) {
        const std::wstring path = scratch + L"\\" + preset.file_name;
        SCOPED_TRACE(::testing::PrintToString(path));
        EXPECT_EQ(read_file(path), golden_script(preset));
        EXPECT_TRUE(nobody_holds(path));
    }
    EXPECT_EQ(listing(scratch).size(), 2u) << "no partial files are left";
}

} // namespace
} // namespace vorlane::testing
