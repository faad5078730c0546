/*
 * Checks what the keyboard does before a key reaches the focused control: Tab moves between tab
 * stops, Escape closes the window, and other keys or modifier combinations pass through. Most
 * tests set the focus and simulated modifiers, hand a built message to pre_translate, and compare
 * its answer with the focus, the window and the recorded shell calls. Space is the exception, sent
 * straight to the button. A second window with three stops settles the Tab direction, which two
 * buttons cannot show.
 */
#include "app/control_ids.h"
#include "app/message_loop.h"
#include "app/site_address.h"
#include "main_window_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace vorlane::testing {
namespace {

// One key press and its outcome. The consumed flag is the answer expected from pre_translate;
// focus_after is not looked at in rows that close the window, which therefore give 0.
struct KeyCase {
    const char* name;
    std::initializer_list<int> modifiers;
    UINT message;
    int key;
    int focus_before;
    bool consumed;
    bool closes;
    int focus_after; // when the window stays
};

// With two buttons, Tab and Shift+Tab from button 1 both end on button 2, so these rows prove
// wrapping and modifiers but not direction.
const KeyCase kKeyCases[] = {
    {"Tab moves to the other button", {}, WM_KEYDOWN, VK_TAB, kButton1Id, true, false, kButton2Id},
    {"Tab wraps back", {}, WM_KEYDOWN, VK_TAB, kButton2Id, true, false, kButton1Id},
    {"Shift+Tab goes backwards",
     {VK_SHIFT},
     WM_KEYDOWN,
     VK_TAB,
     kButton1Id,
     true,
     false,
     kButton2Id},
    {"Ctrl+Tab is not Tab", {VK_CONTROL}, WM_KEYDOWN, VK_TAB, kButton1Id, false, false, kButton1Id},
    {"Escape closes", {}, WM_KEYDOWN, VK_ESCAPE, kButton1Id, true, true, 0},
    {"Escape closes from either button", {}, WM_KEYDOWN, VK_ESCAPE, kButton2Id, true, true, 0},
    {"Shift+Escape does nothing",
     {VK_SHIFT},
     WM_KEYDOWN,
     VK_ESCAPE,
     kButton1Id,
     false,
     false,
     kButton1Id},
    {"Ctrl+Escape does nothing",
     {VK_CONTROL},
     WM_KEYDOWN,
     VK_ESCAPE,
     kButton1Id,
     false,
     false,
     kButton1Id},
    // With no focus in the active window (minimised while active, say),
    // keys arrive as WM_SYSKEYDOWN even without Alt: the key state decides.
    {"Tab as a system key moves on",
     {},
     WM_SYSKEYDOWN,
     VK_TAB,
     kButton1Id,
     true,
     false,
     kButton2Id},
    {"Shift+Tab as a system key goes backwards",
     {VK_SHIFT},
     WM_SYSKEYDOWN,
     VK_TAB,
     kButton2Id,
     true,
     false,
     kButton1Id},
    {"Escape as a system key closes", {}, WM_SYSKEYDOWN, VK_ESCAPE, kButton2Id, true, true, 0},
    {"Alt+Escape does nothing",
     {VK_MENU},
     WM_SYSKEYDOWN,
     VK_ESCAPE,
     kButton1Id,
     false,
     false,
     kButton1Id},
    {"Alt+Tab does nothing",
     {VK_MENU},
     WM_SYSKEYDOWN,
     VK_TAB,
     kButton1Id,
     false,
     false,
     kButton1Id},
    {"Alt+Shift+Tab does nothing",
     {VK_MENU, VK_SHIFT},
     WM_SYSKEYDOWN,
     VK_TAB,
     kButton2Id,
     false,
     false,
     kButton2Id},
    {"Enter neither clicks nor moves",
     {},
     WM_KEYDOWN,
     VK_RETURN,
     kButton1Id,
     false,
     false,
     kButton1Id},
    {"F1 does nothing", {}, WM_KEYDOWN, VK_F1, kButton2Id, false, false, kButton2Id},
};

class KeyboardTest : public MainWindowTest {};

TEST_F(KeyboardTest, FirstFocusIsButton1) { EXPECT_EQ(GetFocus(), control(kButton1Id)); }

TEST_F(KeyboardTest, KeysBeforeTheFocusedControl) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        // A row that closes the window leaves nothing for the next one, so the fixture's SetUp is
        // run again by hand.
        if (!IsWindow(window)) SetUp();
        // Must come after SetUp, since loading the window may itself record shell calls that do
        // not belong to this row.
        shell.calls.clear();
        SetFocus(control(c.focus_before));
        ASSERT_EQ(GetFocus(), control(c.focus_before));

        // The simulated key state lasts as long as this object, so it has to be alive during
        // pre_translate and is gone before the next row.
        const HeldKeys keys(c.modifiers);
        EXPECT_EQ(pre_translate(message_for(GetFocus(), c.message, c.key)), c.consumed);

        EXPECT_EQ(IsWindow(window) == FALSE, c.closes);
        if (c.closes) {
            // The destroying handler opened the site once; nothing else ran.
            ASSERT_EQ(shell.calls.size(), 1u);
            EXPECT_EQ(shell.calls[0].text, kSiteAddress);
        } else {
            EXPECT_TRUE(shell.calls.empty());
            EXPECT_EQ(GetFocus(), control(c.focus_after));
        }
    }
}

// The same Escape sent to the enabled window would close it, so a surviving window shows that the
// disabled state was respected. It is enabled again so that teardown finds it as it was.
TEST_F(KeyboardTest, KeysToADisabledWindowAreLeftAlone) {
    // As while a task-modal box is open.
    EnableWindow(window, FALSE);
    EXPECT_FALSE(pre_translate(message_for(window, WM_KEYDOWN, VK_ESCAPE)));
    EXPECT_TRUE(IsWindow(window));
    EnableWindow(window, TRUE);
}

// The rows sit right at both ends of the range: 0x00FF and 0x0109 are just outside, 0x0100 and
// 0x0108 just inside.
TEST(KeyboardMessageTest, RangeIsWmKeydownTo0x0108) {
    struct RangeCase {
        UINT message;
        bool keyboard;
    };
    constexpr RangeCase kCases[] = {
        {0x00FF, false}, // WM_INPUT
        {0x0100, true},  // WM_KEYDOWN
        {0x0104, true},  // WM_SYSKEYDOWN
        {0x0107, true},  // WM_SYSDEADCHAR
        {0x0108, true},  // the old WM_KEYLAST
        {0x0109, false}, // WM_UNICHAR
        {0x0200, false}, // WM_MOUSEMOVE
    };
    for (const RangeCase& c : kCases)
        EXPECT_EQ(is_keyboard_message(c.message), c.keyboard) << std::hex << c.message;
}

// For a WS_POPUP window the parent argument names the owner, so the popup belongs to the main
// window without being its child.
TEST_F(KeyboardTest, KeysOfAWindowItOwnsAreNotItsOwn) {
    // An owned popup is no control of the window: its Escape closes nothing.
    HWND popup = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, window, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(pre_translate(message_for(popup, WM_KEYDOWN, VK_ESCAPE)));
    EXPECT_TRUE(IsWindow(window));
    DestroyWindow(popup);
}

// The keys bypass pre_translate. The button control itself turns Space down and up into a click,
// so this covers the path from click to install action.
TEST_F(KeyboardTest, SpaceClicksTheFocusedButton) {
    struct SpaceCase {
        int button;
        const wchar_t* file_name; // of the preset the button installs
    };
    const SpaceCase cases[] = {
        {kButton1Id, L"高配上蹲下跳.reg"},
        {kButton2Id, L"默认上跳下蹲.reg"},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.button);
        SetFocus(control(c.button));
        shell.calls.clear();
        SendMessageW(control(c.button), WM_KEYDOWN, VK_SPACE, 0);
        // Bits 30 and 31 say the key was down before and is now being released, with a repeat
        // count of 1, as in a real key release.
        SendMessageW(control(c.button), WM_KEYUP, VK_SPACE, 0xC0000001);
        // The button's install action ran: the notice, then its own file.
        ASSERT_EQ(shell.calls.size(), 2u);
        EXPECT_EQ(shell.calls[0].kind, RecordingShell::Kind::Box);
        ASSERT_EQ(shell.calls[1].kind, RecordingShell::Kind::Document);
        const std::wstring& path = shell.calls[1].text;
        const std::wstring name = c.file_name;
        // Guards the subtraction below: a path no longer than the name would wrap round. For a
        // 10-character name and a 30-character path, substr starts at 19 and yields the backslash
        // and the name.
        ASSERT_GT(path.size(), name.size());
        EXPECT_EQ(path.substr(path.size() - name.size() - 1), L"\\" + name);
    }
}

// A window of three buttons whose tab order is not their form order: Tab and
// Shift+Tab each have a different next stop from every button.
constexpr int kStopA = 201, kStopB = 202, kStopC = 203, kNotAStop = 204;
constexpr FontSpec kStopFont = {L"微软雅黑", -12};
constexpr WindowRecord kStopsWindow = {
    .id = 9,
    .title = L"Three stops",
    .width = 300,
    .height = 200,
    .style = WS_CAPTION | WS_SYSMENU,
    .ex_style = 0,
    .icon = L"DEFAULT_ICON",
    .background = RGB(255, 255, 255),
    .escape_closes = true,
    .visible = true,
};
constexpr ControlRecord kStopsControls[] = {
    // Form order A, B, not-a-stop, C; tab order B (0), C (1), A (2).
    {.name = L"A",
     .kind = ControlKind::PushButton,
     .id = kStopA,
     .placement = {10, 10, 80, 24},
     .text = L"A",
     .font = &kStopFont,
     .tab_stop = true,
     .tab_order = 2},
    {.name = L"B",
     .kind = ControlKind::PushButton,
     .id = kStopB,
     .placement = {10, 40, 80, 24},
     .text = L"B",
     .font = &kStopFont,
     .tab_stop = true},
    {.name = L"N",
     .kind = ControlKind::PushButton,
     .id = kNotAStop,
     .placement = {10, 70, 80, 24},
     .text = L"N",
     .font = &kStopFont},
    {.name = L"C",
     .kind = ControlKind::PushButton,
     .id = kStopC,
     .placement = {10, 100, 80, 24},
     .text = L"C",
     .font = &kStopFont,
     .tab_stop = true,
     .tab_order = 1},
};
// No bindings are given, so Tab handling here depends on the controls' records alone.
constexpr WindowDescription kStopsDescription = {kStopsWindow, kStopsControls, {}};

struct TabStep {
    bool shift;
    int from;
    int to;
};

// The last row starts from a button that is no tab stop. Going on in form order would reach C, but
// the expected stop is B, the first in tab order.
constexpr TabStep kTabSteps[] = {
    {false, kStopB, kStopC}, {false, kStopC, kStopA}, {false, kStopA, kStopB}, // wraps
    {true, kStopB, kStopA},                                                    // wraps
    {true, kStopA, kStopC},  {true, kStopC, kStopB},  {false, kNotAStop, kStopB},
};

TEST(TabOrderTest, TabAndShiftTabGoThroughThreeStopsBothWays) {
    RecordingShell shell;
    ASSERT_TRUE(load_window(kStopsDescription));
    // load_window reports only success or failure here, so the window is looked up by its class
    // and its title.
    HWND window = FindWindowW(kMainWindowClass, L"Three stops");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(window, kStopB)) << "the first stop gets the focus";
    for (const TabStep& step : kTabSteps) {
        SCOPED_TRACE(::testing::Message()
                     << (step.shift ? "Shift+Tab from " : "Tab from ") << step.from);
        SetFocus(GetDlgItem(window, step.from));
        // Made anew for each step, so Shift from one step is not still held in the next.
        const HeldKeys keys = step.shift ? HeldKeys{VK_SHIFT} : HeldKeys{};
        EXPECT_TRUE(pre_translate(message_for(GetFocus(), WM_KEYDOWN, VK_TAB)));
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), step.to);
    }
    DestroyWindow(window);
    // Removes what destroying the window left in the thread's queue, so that it cannot reach a
    // later test.
    drain_queue();
}

} // namespace
} // namespace vorlane::testing
