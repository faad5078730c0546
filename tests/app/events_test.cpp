/*
 * Checks how events raised on a hidden three-button window reach the handlers in its binding
 * table. The handlers differ only in what they report: nothing, zero or seven. They record their
 * calls in two globals, which the fixture clears after creating the window. The tests raise
 * records directly, pass mouse messages through pre_translate, or post messages that hold_events
 * and resume_events pump, and then read the globals back.
 */
#include "app/event_hold.h"
#include "app/events.h"
#include "app/main_window.h"
#include "app/message_loop.h"
#include "app/window_description.h"
#include "main_window_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane {
namespace {

int g_calls = 0;
std::vector<std::int32_t> g_args;

// Copies the arguments out because the span points into the record, which belongs to the caller.
// Returning nullopt leaves has_result at 0, whereas a returned 0 sets has_result to 1 with result
// 0.
HandlerResult reports_none(const EventRecord& record) {
    ++g_calls;
    const std::span<const std::int32_t> args = arguments(record);
    g_args.assign(args.begin(), args.end());
    return std::nullopt;
}
HandlerResult reports_false(const EventRecord&) {
    ++g_calls;
    return 0;
}
HandlerResult reports_seven(const EventRecord&) {
    ++g_calls;
    return 7;
}

constexpr std::uint32_t kWindow = 900;
constexpr WindowRecord kTestWindow = {
    .id = kWindow,
    .title = L"events under test",
    .width = 300,
    .height = 200,
    .style = WS_OVERLAPPED | WS_CAPTION,
    .ex_style = 0,
    .icon = L"DEFAULT_ICON",
    .background = RGB(255, 255, 255),
    .escape_closes = false,
    .visible = false,
};
constexpr ControlRecord kTestControls[] = {
    {.name = L"按钮1",
     .kind = ControlKind::PushButton,
     .id = 10,
     .placement = {0, 0, 60, 20},
     .text = L"a",
     .tab_stop = true},
    {.name = L"按钮2",
     .kind = ControlKind::PushButton,
     .id = 20,
     .placement = {0, 30, 60, 20},
     .text = L"b",
     .tab_stop = true},
    {.name = L"按钮3",
     .kind = ControlKind::PushButton,
     .id = 30,
     .placement = {0, 60, 60, 20},
     .text = L"c",
     .tab_stop = true},
};
// One button for each kind of report, so the control id alone picks the outcome: 10 gives false,
// 20 gives 7, 30 gives no result.
constexpr Binding kTestBindings[] = {
    {kWindow, event::created, reports_none},
    {10, event::left_button_down, reports_false},
    {20, event::left_button_down, reports_seven},
    {30, event::left_button_down, reports_none},
};
constexpr WindowDescription kTestDescription = {kTestWindow, kTestControls, kTestBindings};

class EventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = create_window(kTestDescription);
        ASSERT_NE(window, nullptr);
        // Cleared only after creation, so that a call made while the window was being created is
        // not counted in a test.
        g_calls = 0;
        g_args.clear();
    }
    void TearDown() override {
        // The hold count outlives the window. A test that stops early while holding would
        // otherwise make the next test's events drop.
        while (hold_count() > 0)
            resume_events();
        DestroyWindow(window);
        testing::drain_queue();
    }
    HWND window = nullptr;
};

struct DispatchCase {
    const char* name;
    bool held;
    std::uint32_t control;
    std::int32_t event;
    bool handled;
    std::int32_t has_result;
    std::int32_t result;
};

constexpr DispatchCase kDispatchCases[] = {
    {"bound, reports no result", false, kWindow, event::created, true, 0, 0},
    {"held events are dropped", true, kWindow, event::created, false, 0, 0},
    {"unbound event of a bound control", false, kWindow, event::may_close, false, 0, 0},
    {"event of a control with no bindings", false, 99, event::left_button_down, false, 0, 0},
    {"reports false", false, 10, event::left_button_down, true, 1, 0},
    {"reports a value", false, 20, event::left_button_down, true, 1, 7},
};

// The record is both input and output: raise_event writes has_result and result into it. Rows that
// are not handled must leave both at 0 and call nothing.
TEST_F(EventsTest, DeliversByBindingTable) {
    for (const DispatchCase& c : kDispatchCases) {
        SCOPED_TRACE(c.name);
        g_calls = 0;
        if (c.held) hold_events();
        EventRecord record = control_event(kWindow, c.control, c.event);
        EXPECT_EQ(raise_event(record), c.handled);
        EXPECT_EQ(g_calls, c.handled ? 1 : 0);
        EXPECT_EQ(record.has_result, c.has_result);
        EXPECT_EQ(record.result, c.result);
        if (c.held) resume_events();
    }
}

// The two 99s lie beyond arg_count, so they must not show up in what the handler saw.
TEST_F(EventsTest, HandlerGetsOnlyTheCountedArgumentsInOrder) {
    EventRecord record = control_event(kWindow, 30, event::left_button_down);
    record.arg_count = 3;
    record.args[0] = 5;
    record.args[1] = 6;
    record.args[2] = 7;
    record.args[3] = 99;
    record.args[4] = 99;
    ASSERT_TRUE(raise_event(record));
    EXPECT_EQ(g_args, (std::vector<std::int32_t>{5, 6, 7}));
}

struct PressCase {
    const char* name;
    int control;
    bool consumed;
};

constexpr PressCase kPressCases[] = {
    {"handler reports false: the press stops here", 10, true},
    {"handler reports true: dispatched as usual", 20, false},
    {"handler reports nothing: dispatched as usual", 30, false},
};

// Only a reported zero stops the press. The 7 from button 20 counts as true, and no result at all
// from button 30 also lets it through. The handler runs exactly once in each case.
TEST_F(EventsTest, MousePressIsConsumedOnlyWhenTheHandlerReportsFalse) {
    for (const PressCase& c : kPressCases) {
        SCOPED_TRACE(c.name);
        g_calls = 0;
        const MSG press = testing::message_for(GetDlgItem(window, c.control), WM_LBUTTONDOWN,
                                               MK_LBUTTON, MAKELPARAM(4, 5));
        EXPECT_EQ(pre_translate(press), c.consumed);
        EXPECT_EQ(g_calls, 1);
    }
}

// An x of 65535 read as a signed 16-bit number would be -1, so this tells the two readings apart.
// Ctrl and Alt held together give 1 | 4 = 5 as the third argument; MK_LBUTTON in wParam adds
// nothing to it.
TEST_F(EventsTest, MouseArgumentsAreUnsignedCoordinatesAndKeyState) {
    const testing::HeldKeys keys({VK_CONTROL, VK_MENU});
    const MSG press = testing::message_for(GetDlgItem(window, 30), WM_LBUTTONDOWN, MK_LBUTTON,
                                           MAKELPARAM(65535, 3));
    pre_translate(press);
    EXPECT_EQ(g_args, (std::vector<std::int32_t>{65535, 3, 1 | 4}));
}

TEST_F(EventsTest, HoldAndResumeFirstProcessWhatWaitsAndLeaveQuitQueued) {
    HWND button = GetDlgItem(window, 30);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    hold_events(); // pumped before the count goes up: delivered
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(hold_count(), 1);

    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    resume_events(); // pumped while still held: dropped
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(hold_count(), 0);
    resume_events(); // never below zero
    EXPECT_EQ(hold_count(), 0);

    // Both calls pump the queue, yet the quit message must still be there afterwards with its exit
    // code 3, or the message loop would never learn that it should end.
    PostQuitMessage(3);
    hold_events();
    resume_events();
    MSG quit;
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 3u);
}

} // namespace
} // namespace vorlane
