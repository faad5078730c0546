/*
 * Follows the main window from loading to its end and checks which events are raised, in what
 * order, and when the site is opened. A trace callback collects events in a global list while a
 * recording shell notes each call along with the window's state at that moment. The tests cover
 * loading, closing, logging off, the message loop and presses on the banner. The last one runs in
 * a separate process, because a fatal start must end it.
 */
#include "app/control_ids.h"
#include "app/message_loop.h"
#include "app/site_address.h"
#include "main_window_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane::testing {
namespace {

// Events in the order raised, whether a handler ran or not.
struct TracedEvent {
    std::uint32_t control;
    std::int32_t event;
    bool delivered;
    // Lets whole sequences be compared at once, so a missing, extra or reordered event fails the
    // test.
    bool operator==(const TracedEvent&) const = default;
};

std::vector<TracedEvent> g_trace;

void trace(const EventRecord& record, bool delivered) {
    g_trace.push_back({record.control, record.event, delivered});
}

// Traces for as long as the object lives. It empties the list before installing the callback, and
// removes the callback at the end so that later tests add nothing to the list.
class Tracing {
  public:
    Tracing() {
        g_trace.clear();
        set_event_trace(trace);
    }
    ~Tracing() { set_event_trace(nullptr); }
};

// False marks an event that was raised but ran no handler; of these four only created is
// delivered.
const std::vector<TracedEvent> kLoadSequence = {
    {kMainWindowId, event::created, true},
    {kMainWindowId, event::moved, false},
    {kMainWindowId, event::resized, false},
    {kButton1Id, event::got_focus, false},
};

const std::vector<TracedEvent> kCloseSequence = {
    {kMainWindowId, event::close_requested, false},
    {kMainWindowId, event::may_close, false},
    {kMainWindowId, event::will_be_destroyed, true},
};

TEST(LoadTest, CreatedRunsWhileHiddenAndOpensTheSiteOnceBeforeShowing) {
    RecordingShell shell;
    const Tracing tracing;
    ASSERT_TRUE(load_window(main_window_description()));
    HWND window = FindWindowW(kMainWindowClass, L"Vorlane");

    EXPECT_EQ(g_trace, kLoadSequence);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].kind, RecordingShell::Kind::WebAddress);
    EXPECT_EQ(shell.calls[0].text, kSiteAddress);
    // The shell noted these flags during the call. Together with the visible window below they
    // prove that the site opened before the window was shown.
    EXPECT_TRUE(shell.calls[0].window_exists);
    EXPECT_FALSE(shell.calls[0].window_visible);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(hold_count(), 0);

    DestroyWindow(window);
    drain_queue();
}

// Loading opens the site once. Dropping that record lets each test count only the openings it
// causes.
class LifecycleTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        shell.calls.clear();
    }
};

TEST_F(LifecycleTest, CloseAsksNothingAndOpensTheSiteWhileHidden) {
    const Tracing tracing;
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(g_trace, kCloseSequence);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].text, kSiteAddress);
    EXPECT_TRUE(shell.calls[0].window_exists);
    EXPECT_FALSE(shell.calls[0].window_visible);
}

// Ending the session raises may_close alone. Neither close_requested nor will_be_destroyed
// follows, so the site, which opens on destruction, stays closed.
TEST_F(LifecycleTest, LogOffAgreesWithoutDestroyingOrOpening) {
    const Tracing tracing;
    EXPECT_TRUE(SendMessageW(window, WM_QUERYENDSESSION, 0, 0));
    SendMessageW(window, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(g_trace, (std::vector<TracedEvent>{{kMainWindowId, event::may_close, false}}));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(LifecycleTest, MessageLoopEndsWithExitCodeZeroOnceTheWindowIsGone) {
    // Posted rather than sent, so that the loop itself has to fetch the message, close the window
    // and then end.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(run_message_loop(), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(shell.count(RecordingShell::Kind::WebAddress), 1);
}

struct PressCase {
    const char* name;
    int control;
    UINT message;
    int site_openings;
};

// Control 0 stands for the window itself. The double-click row expects no opening because its
// second press arrives as a different message, so a double-click opens the site once in all.
constexpr PressCase kPressCases[] = {
    {"left press on the banner", kBannerId, WM_LBUTTONDOWN, 1},
    {"second press of a double-click", kBannerId, WM_LBUTTONDBLCLK, 0},
    {"right press on the banner", kBannerId, WM_RBUTTONDOWN, 0},
    {"release on the banner", kBannerId, WM_LBUTTONUP, 0},
    {"left press on the note", kNoteId, WM_LBUTTONDOWN, 0},
    {"left press on the window", 0, WM_LBUTTONDOWN, 0},
};

TEST_F(LifecycleTest, OnlyALeftPressOnTheBannerOpensTheSiteAndItGoesOn) {
    for (const PressCase& c : kPressCases) {
        SCOPED_TRACE(c.name);
        shell.calls.clear();
        HWND target = c.control ? control(c.control) : window;
        // Never consumed: the press still reaches the control afterwards.
        EXPECT_FALSE(pre_translate(message_for(target, c.message, 0, MAKELPARAM(10, 10))));
        EXPECT_EQ(shell.count(RecordingShell::Kind::WebAddress), c.site_openings);
        // Also rules out calls of other kinds, such as a message box.
        EXPECT_EQ(shell.calls.size(), static_cast<std::size_t>(c.site_openings));
    }
}

// A shell for a process that must end through the fatal error report: any
// other way out gives an exit code that tells what went wrong.
class FatalPathShell final : public Shell {
  public:
    int message_box(const wchar_t* text, const wchar_t*, UINT style) override {
        if (style != (MB_ICONERROR | MB_OK) || !wcsstr(text, L"加载启动窗口失败")) ExitProcess(8);
        return IDOK;
    }
    INT_PTR open_document(const wchar_t*) override { ExitProcess(9); }
    INT_PTR open_web_address(const wchar_t*) override { ExitProcess(7); }
};

void start_with_impossible_window() {
    FatalPathShell shell;
    // The shell is a local object, but the pointer stays valid because this function ends the
    // process and never returns.
    use_shell(&shell);
    // The main window's description, but a top-level window that cannot
    // exist: a child window with no parent.
    const WindowDescription& real = main_window_description();
    // A copy, so the real description keeps its style; the controls and bindings are shared with
    // it.
    WindowRecord window = real.window;
    window.style = WS_CHILD | WS_CAPTION;
    const WindowDescription impossible = {window, real.controls, real.bindings};
    start(impossible);
    ExitProcess(6); // start returned instead of ending the process
}

TEST(FatalErrorDeathTest, WindowThatCannotBeMadeEndsWithMinusOneAndNeverOpensTheSite) {
    // The threadsafe style starts the test program afresh for the child process, so it does not
    // inherit windows or state from earlier tests. The empty pattern accepts whatever is written
    // to stderr.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(start_with_impossible_window(), ::testing::ExitedWithCode(-1), "");
}

} // namespace
} // namespace vorlane::testing
