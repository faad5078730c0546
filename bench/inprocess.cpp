// Paint and install costs measured inside the program's own code, the way
// the tests run it: the real main window, loaded as start-up loads it, with
// the shell replaced by a stand-in that starts nothing.
//
//   bench_inprocess paint REPAINTS ROUNDS
//       REPAINTS forced repaints of the whole window (the window and all four
//       controls, painted before RedrawWindow returns), in ROUNDS rounds, and
//       as many of a floor window with the same controls painted by default,
//       the two taking turns. Prints per window "paint window=vorlane|floor
//       repaints=N rounds=R median_us=... min_us=... max_us=...
//       objects_per_repaint=..." (time per repaint, median over the rounds;
//       the last figure is how many GDI objects the program made per repaint,
//       which shows that its painting really ran).
//   bench_inprocess install INSTALLS
//       INSTALLS installs, alternating the two presets, into a scratch
//       temporary folder: each timed from the notice being dismissed to the
//       shell being handed the file's path. Prints "install installs=N
//       median_us=... min_us=... max_us=... files_exact=0|1".
#include "app/startup.h"
#include "app/window_classes.h"
#include "app/window_description.h"
#include "platform/handle.h"
#include "platform/shell.h"
#include "presets/install.h"
#include "presets/preset.h"
#include "tests/support/message_queue.h"
#include "tests/support/scoped_temp_folder.h"
#include "tests/support/test_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vorlane;
using testing::drain_queue;

double now_us() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart * 1e6 / frequency;
}

// Answers every box with OK at once and starts nothing. Notes when the last
// box was dismissed and when a document was handed over.
class StandInShell final : public Shell {
  public:
    int message_box(const wchar_t*, const wchar_t*, UINT) override {
        box_dismissed_us = now_us();
        return IDOK;
    }
    INT_PTR open_document(const wchar_t* path) override {
        document_us = now_us();
        last_document = path;
        ++documents;
        return 42;
    }
    INT_PTR open_web_address(const wchar_t*) override { return 42; }

    double box_dismissed_us = 0;
    double document_us = 0;
    std::wstring last_document;
    int documents = 0;
};

struct Summary {
    double median, min, max;
};

Summary summarise(std::vector<double> values) {
    if (values.empty()) return {-1, -1, -1};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double middle = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {middle, values.front(), values.back()};
}

// The floor for painting: the same window and controls at the same places,
// with the same texts and fonts, painted by default (class brushes, system
// buttons).
class FloorWindow {
  public:
    FloorWindow() {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        const auto register_class = [&](const wchar_t* name, int colour) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = instance;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.hbrBackground = GetSysColorBrush(colour);
            wc.lpszClassName = name;
            RegisterClassExW(&wc);
        };
        register_class(L"BenchFloorWindow", COLOR_WINDOW);
        register_class(L"BenchFloorNote", COLOR_BTNFACE);
        register_class(L"BenchFloorPicture", COLOR_BTNFACE);
        window_ = CreateWindowExW(0, L"BenchFloorWindow", L"Floor",
                                  WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                  (GetSystemMetrics(SM_CXSCREEN) - 382) / 2,
                                  (GetSystemMetrics(SM_CYSCREEN) - 267) / 2, 382, 267, nullptr,
                                  nullptr, instance, nullptr);
        const auto font = [](int height) {
            return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                               DEFAULT_PITCH, L"微软雅黑");
        };
        note_font_ = font(-14);
        button_font_ = font(-16);
        const DWORD button = WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER;
        child(L"BenchFloorNote",
              L"#说明：管理员运行此程序，先关闭游戏，然后设置，之后进入游戏查看或者修改其他"
              L"键位保存即可。",
              0, {20, 184, 334, 45}, note_font_);
        child(L"BUTTON", L"设置滚轮下为蹲 滚轮上为跳 + 游戏默认配置", button, {16, 139, 339, 32},
              button_font_);
        child(L"BUTTON", L"设置滚轮上为蹲 滚轮下为跳 + 高配视频模式 ", button, {16, 96, 339, 32},
              button_font_);
        child(L"BenchFloorPicture", nullptr, 0, {78, 12, 199, 66}, nullptr);
    }
    ~FloorWindow() {
        DestroyWindow(window_);
        DeleteObject(note_font_);
        DeleteObject(button_font_);
    }
    FloorWindow(const FloorWindow&) = delete;
    FloorWindow& operator=(const FloorWindow&) = delete;

    HWND window() const { return window_; }

  private:
    void child(const wchar_t* type, const wchar_t* text, DWORD style, RECT at, HFONT font) {
        HWND control =
            CreateWindowExW(0, type, text, WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.right,
                            at.bottom, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    HWND window_ = nullptr;
    HFONT note_font_ = nullptr;
    HFONT button_font_ = nullptr;
};

// Only the window being measured is on the screen: a window covered by
// another would paint less.
void show_only(HWND shown, HWND hidden) {
    ShowWindow(hidden, SW_HIDE);
    ShowWindow(shown, SW_SHOW);
    drain_queue();
}

double time_repaints(HWND window, int repaints) {
    const double start = now_us();
    for (int i = 0; i < repaints; ++i)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return (now_us() - start) / repaints;
}

// REPAINTS repaints of each window in ROUNDS rounds, the two windows taking
// turns, so that both see the same conditions.
int bench_paint(int repaints, int rounds) {
    StandInShell shell;
    use_shell(&shell);
    if (!load_window(main_window_description())) {
        std::fprintf(stderr, "bench_inprocess: the window cannot be made\n");
        return 1;
    }
    HWND window = FindWindowW(kMainWindowClass, L"Vorlane");
    FloorWindow floor;

    const int per_round = repaints / rounds;
    std::vector<double> vorlane_times, floor_times;
    long made = 0;
    for (int round = 0; round < rounds; ++round) {
        show_only(window, floor.window());
        const long made_before = gui_objects_made();
        vorlane_times.push_back(time_repaints(window, per_round));
        made += gui_objects_made() - made_before;
        show_only(floor.window(), window);
        floor_times.push_back(time_repaints(floor.window(), per_round));
    }

    DestroyWindow(window);
    drain_queue();
    use_shell(nullptr);
    const auto print = [&](const char* name, const std::vector<double>& times, double objects) {
        const Summary s = summarise(times);
        std::printf("paint window=%s repaints=%d rounds=%d median_us=%.1f min_us=%.1f max_us=%.1f "
                    "objects_per_repaint=%.2f\n",
                    name, per_round * rounds, rounds, s.median, s.min, s.max, objects);
    };
    print("vorlane", vorlane_times, static_cast<double>(made) / (per_round * rounds));
    print("floor", floor_times, 0);
    return 0;
}

int bench_install(int installs) {
    const testing::ScopedTempFolder folder(L"vorlane-bench-install");

    StandInShell shell;
    use_shell(&shell);
    std::vector<double> times;
    const std::span<const Preset> presets = preset_table();
    for (int i = 0; i < installs; ++i) {
        const Preset& preset = presets[i % presets.size()];
        const int documents = shell.documents;
        install_preset(preset);
        if (shell.documents != documents + 1) {
            std::fprintf(stderr, "bench_inprocess: install %d handed the shell no file\n", i);
            return 1;
        }
        times.push_back(shell.document_us - shell.box_dismissed_us);
    }
    use_shell(nullptr);

    bool exact = true;
    for (const Preset& preset : presets) {
        const std::wstring path = folder.path() + L"\\" + preset.file_name;
        exact = exact && testing::read_file(path) ==
                             std::vector<std::uint8_t>(preset.script.begin(), preset.script.end());
    }
    // Nothing else was left behind.
    exact = exact && testing::listing(folder.path()).size() == presets.size();

    const Summary s = summarise(times);
    std::printf("install installs=%d median_us=%.1f min_us=%.1f max_us=%.1f files_exact=%d\n",
                installs, s.median, s.min, s.max, exact ? 1 : 0);
    return exact ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: bench_inprocess paint REPAINTS ROUNDS\n"
                         "       bench_inprocess install INSTALLS\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "paint" && argc == 4) return bench_paint(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "install" && argc == 3) return bench_install(std::atoi(argv[2]));
    return usage();
}
