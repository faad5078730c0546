#include "app/message_loop.h"
#include "app/site_address.h"
#include "main_window_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace vorlane::testing {
namespace {

constexpr int kButton1 = 110;
constexpr int kButton2 = 120;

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

const KeyCase kKeyCases[] = {
    {"Tab moves to the other button", {}, WM_KEYDOWN, VK_TAB, kButton1, true, false, kButton2},
    {"Tab wraps back", {}, WM_KEYDOWN, VK_TAB, kButton2, true, false, kButton1},
    {"Shift+Tab goes backwards", {VK_SHIFT}, WM_KEYDOWN, VK_TAB, kButton1, true, false, kButton2},
    {"Ctrl+Tab is not Tab", {VK_CONTROL}, WM_KEYDOWN, VK_TAB, kButton1, false, false, kButton1},
    {"Escape closes", {}, WM_KEYDOWN, VK_ESCAPE, kButton1, true, true, 0},
    {"Escape closes from either button", {}, WM_KEYDOWN, VK_ESCAPE, kButton2, true, true, 0},
    {"Shift+Escape does nothing",
     {VK_SHIFT},
     WM_KEYDOWN,
     VK_ESCAPE,
     kButton1,
     false,
     false,
     kButton1},
    {"Ctrl+Escape does nothing",
     {VK_CONTROL},
     WM_KEYDOWN,
     VK_ESCAPE,
     kButton1,
     false,
     false,
     kButton1},
    // With no focus in the active window (minimised while active, say),
    // keys arrive as WM_SYSKEYDOWN even without Alt: the key state decides.
    {"Tab as a system key moves on", {}, WM_SYSKEYDOWN, VK_TAB, kButton1, true, false, kButton2},
    {"Shift+Tab as a system key goes backwards",
     {VK_SHIFT},
     WM_SYSKEYDOWN,
     VK_TAB,
     kButton2,
     true,
     false,
     kButton1},
    {"Escape as a system key closes", {}, WM_SYSKEYDOWN, VK_ESCAPE, kButton2, true, true, 0},
    {"Alt+Escape does nothing",
     {VK_MENU},
     WM_SYSKEYDOWN,
     VK_ESCAPE,
     kButton1,
     false,
     false,
     kButton1},
    {"Alt+Tab does nothing", {VK_MENU}, WM_SYSKEYDOWN, VK_TAB, kButton1, false, false, kButton1},
    {"Alt+Shift+Tab does nothing",
     {VK_MENU, VK_SHIFT},
     WM_SYSKEYDOWN,
     VK_TAB,
     kButton2,
     false,
     false,
     kButton2},
    {"Enter neither clicks nor moves", {}, WM_KEYDOWN, VK_RETURN, kButton1, false, false, kButton1},
    {"F1 does nothing", {}, WM_KEYDOWN, VK_F1, kButton2, false, false, kButton2},
};

class KeyboardTest : public MainWindowTest {};

TEST_F(KeyboardTest, FirstFocusIsButton1) { EXPECT_EQ(GetFocus(), control(kButton1)); }

TEST_F(KeyboardTest, KeysBeforeTheFocusedControl) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        if (!IsWindow(window)) SetUp();
        shell.calls.clear();
        SetFocus(control(c.focus_before));
        ASSERT_EQ(GetFocus(), control(c.focus_before));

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

TEST_F(KeyboardTest, KeysToADisabledWindowAreLeftAlone) {
    // As while a task-modal box is open.
    EnableWindow(window, FALSE);
    EXPECT_FALSE(pre_translate(message_for(window, WM_KEYDOWN, VK_ESCAPE)));
    EXPECT_TRUE(IsWindow(window));
    EnableWindow(window, TRUE);
}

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

TEST_F(KeyboardTest, KeysOfAWindowItOwnsAreNotItsOwn) {
    // An owned popup is no control of the window: its Escape closes nothing.
    HWND popup = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, window, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(pre_translate(message_for(popup, WM_KEYDOWN, VK_ESCAPE)));
    EXPECT_TRUE(IsWindow(window));
    DestroyWindow(popup);
}

TEST_F(KeyboardTest, SpaceClicksTheFocusedButton) {
    SetFocus(control(kButton2));
    shell.calls.clear();
    SendMessageW(control(kButton2), WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(control(kButton2), WM_KEYUP, VK_SPACE, 0xC0000001);
    // The default preset's install action ran: its notice, then its file.
    ASSERT_FALSE(shell.calls.empty());
    EXPECT_EQ(shell.calls[0].kind, RecordingShell::Kind::Box);
}

} // namespace
} // namespace vorlane::testing
