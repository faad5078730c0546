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
#include "bench/clock.h"
#include "bench/floor_window.h"
#include "bench/statistics.h"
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
using bench::now_us;
using bench::summarise;
using bench::Summary;
using testing::drain_queue;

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
    // The floor for painting: the same window, painted by default.
    const bench::FloorWindow floor(GetModuleHandleW(nullptr),
                                   {L"BenchFloorWindow", L"BenchFloorNote", L"BenchFloorPicture"},
                                   L"Floor");

    const int per_round = repaints / rounds;
    std::vector<double> vorlane_times, floor_times;
    long made = 0;
    for (int round = 0; round < rounds; ++round) {
        show_only(window, floor.get());
        const long made_before = gui_objects_made();
        vorlane_times.push_back(time_repaints(window, per_round));
        made += gui_objects_made() - made_before;
        show_only(floor.get(), window);
        floor_times.push_back(time_repaints(floor.get(), per_round));
    }

    DestroyWindow(window);
    DestroyWindow(floor.get());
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
