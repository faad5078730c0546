/*
 * Holds the loaded main window to literal expectations: frame, window classes, controls, fonts and
 * icons. Each layout test gets a real window of its own from MainWindowTest, which loads it before
 * the body and destroys it afterwards, so a test may send it messages without disturbing the next.
 * The controls are compared with one table whose row order is itself an expectation. The preset
 * test creates no window: it joins the preset table to the window description through button
 * names, control ids and bindings.
 */
#include "app/control_ids.h"
#include "app/handlers.h"
#include "main_window_fixture.h"
#include "presets/preset.h"
#include "tests/support/gbk.h"
#include "tests/support/window_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane::testing {
namespace {

// The call writes at most 63 characters and a NUL; if it fails, the zeroed buffer yields an empty
// string, which matches no expected class.
std::wstring class_name_of(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

struct ControlCase {
    const char* name;
    int id;
    const wchar_t* class_name;
    DWORD style; // once shown
    // In the parent's client coordinates, right and bottom exclusive: {16, 139, 355, 171} is 339
    // wide and 32 high.
    RECT client_rect;
    const wchar_t* text;
    std::size_t gbk_bytes; // the text's length in GBK, every character having a GBK form
};

constexpr DWORD kChild = WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE;

// In form order, which is also the stacking order from the top.
const ControlCase kControls[] = {
    {"note label",
     kNoteId,
     kNoteLabelClass,
     kChild,
     {20, 184, 354, 229},
     L"#说明：管理员运行此程序，先关闭游戏，然后设置，之后进入游戏查看或者修改其他键位保存即可。",
     89},
    {"button 2",
     kButton2Id,
     L"Button",
     0x44012F00 | WS_VISIBLE,
     {16, 139, 355, 171},
     L"设置滚轮下为蹲 滚轮上为跳 + 游戏默认配置",
     40},
    {"button 1",
     kButton1Id,
     L"Button",
     0x44012F00 | WS_VISIBLE,
     {16, 96, 355, 128},
     L"设置滚轮上为蹲 滚轮下为跳 + 高配视频模式 ", // one blank at the end
     41},
    {"banner", kBannerId, kPictureBoxClass, kChild, {78, 12, 277, 78}, L"", 0},
};

class MainWindowLayoutTest : public MainWindowTest {};

TEST_F(MainWindowLayoutTest, WindowIsCentredFixedAndStyledAsDescribed) {
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 382);
    EXPECT_EQ(outer.bottom - outer.top, 267);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 382) / 2);
    // Integer division drops a half pixel: on a screen 1080 high, (1080 - 267) / 2 gives 406.
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 267) / 2);
    // Windows adds WS_CLIPSIBLINGS to every top-level window.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & ~WS_CLIPSIBLINGS,
              0x02CA0000u | WS_VISIBLE);
    EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
    EXPECT_EQ(GetParent(window), nullptr);
    // Asked separately because GetParent reports an owner only for a WS_POPUP window.
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_EQ(GetMenu(window), nullptr);
    EXPECT_EQ(text_of(window), L"Vorlane");
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)),
              GetStockObject(DEFAULT_GUI_FONT));
}

TEST_F(MainWindowLayoutTest, PrivateClassesDrawTheirOwnBackgroundAndTakeDoubleClicks) {
    for (const wchar_t* name : {kMainWindowClass, kNoteLabelClass, kPictureBoxClass}) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc));
        EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
        EXPECT_EQ(wc.hbrBackground, GetStockObject(NULL_BRUSH));
        // The class supplies no icon, so the window must hold its own, which the icon test asks
        // for with WM_GETICON.
        EXPECT_EQ(wc.hIcon, nullptr);
        EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    }
}

TEST_F(MainWindowLayoutTest, ControlsHaveTheirIdsClassesStylesPlacesAndTexts) {
    // GW_CHILD gives the topmost child, and GW_HWNDNEXT then steps down the stacking order, one
    // table row at a time.
    HWND child = GetWindow(window, GW_CHILD);
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        // Fatal, because after one mismatch the remaining checks would compare the wrong control,
        // or a null handle.
        ASSERT_EQ(child, control(c.id)) << "stacking follows form order";
        EXPECT_EQ(GetDlgCtrlID(child), c.id);
        EXPECT_EQ(class_name_of(child), c.class_name);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)), c.style);
        EXPECT_EQ(GetWindowLongW(child, GWL_EXSTYLE), 0);
        EXPECT_TRUE(IsWindowUnicode(child));
        RECT at;
        GetWindowRect(child, &at);
        // Passing two points converts the rectangle's two corners together from screen to client
        // coordinates.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&at), 2);
        EXPECT_EQ(at.left, c.client_rect.left);
        EXPECT_EQ(at.top, c.client_rect.top);
        EXPECT_EQ(at.right, c.client_rect.right);
        EXPECT_EQ(at.bottom, c.client_rect.bottom);
        EXPECT_EQ(text_of(child), c.text);
        // A Chinese character takes two bytes and an ASCII one takes one: button 2 has 18 and 4,
        // so 18 * 2 + 4 = 40.
        EXPECT_EQ(gbk(text_of(child).c_str()).size(), c.gbk_bytes);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr) << "no other child windows";
    EXPECT_TRUE(IsWindowUnicode(window));
}

TEST_F(MainWindowLayoutTest, ButtonsUseTheirOwnFont) {
    for (int id : {kButton1Id, kButton2Id}) {
        SCOPED_TRACE(id);
        auto font = reinterpret_cast<HFONT>(SendMessageW(control(id), WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTW described{};
        ASSERT_EQ(GetObjectW(font, sizeof described, &described),
                  static_cast<int>(sizeof described));
        EXPECT_STREQ(described.lfFaceName, L"微软雅黑");
        // A negative height measures the characters themselves, not the line cell that includes
        // internal leading.
        EXPECT_EQ(described.lfHeight, -16);
        EXPECT_EQ(described.lfWidth, 0);
        EXPECT_EQ(described.lfWeight, FW_NORMAL);
        EXPECT_EQ(described.lfItalic | described.lfUnderline | described.lfStrikeOut, 0);
        EXPECT_EQ(described.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(described.lfQuality, PROOF_QUALITY);
        EXPECT_EQ(described.lfPitchAndFamily, DEFAULT_PITCH);
    }
}

TEST_F(MainWindowLayoutTest, IconsAreTheBigAndSmallImagesOfTheGroupIcon) {
    struct IconCase {
        WPARAM which;
        LONG size;
    };
    for (const IconCase c : {IconCase{ICON_BIG, 32}, IconCase{ICON_SMALL, 16}}) {
        auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, c.which, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        // The mask is measured because every icon has one, while a monochrome icon has no colour
        // bitmap. GetIconInfo hands out copies of both, which the caller must delete; the icon
        // itself stays the window's.
        BITMAP mask{};
        GetObjectW(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(mask.bmWidth, c.size);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
}

TEST_F(MainWindowLayoutTest, CannotBeResizedOrMaximised) {
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    // On a window that can be maximised, a double click on the caption does so. SendMessageW
    // returns after it is handled, so IsZoomed sees the result.
    SendMessageW(window, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_FALSE(IsZoomed(window));
}

// One handler serves every preset button: it finds the preset by the name of
// the button that was clicked. A preset whose button is not in the window,
// or whose button's click is not bound, could never be installed.
TEST(PresetButtonsTest, EachPresetNamesAButtonWhoseClickInstallsIt) {
    const WindowDescription& description = main_window_description();
    for (const Preset& preset : preset_table()) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(preset.button)));
        // Compares addresses, so the lookup must return the table's own entry. Two presets naming
        // the same button could not both pass.
        EXPECT_EQ(preset_for_button(preset.button), &preset);
        const ControlRecord* button = nullptr;
        for (const ControlRecord& control : description.controls)
            if (std::wstring(control.name) == preset.button) button = &control;
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->kind, ControlKind::PushButton);
        int bound = 0;
        // A row counts only if control, event and handler all match: 0 means the click is not
        // bound to the handler, 2 that it is bound twice.
        for (const Binding& binding : description.bindings)
            bound += binding.control == button->id && binding.event == event::clicked &&
                     binding.handler == on_preset_clicked;
        EXPECT_EQ(bound, 1);
    }
    // A name that belongs to no preset, and no name at all, must give null and not some fallback
    // preset.
    EXPECT_EQ(preset_for_button(L"标签1"), nullptr);
    EXPECT_EQ(preset_for_button(nullptr), nullptr);
}

} // namespace
} // namespace vorlane::testing
