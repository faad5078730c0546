// Starts Vorlane-like programs and measures them from outside, as a user
// would see them. Each program must show a top-level window of one of the
// classes of kClasses (the product's, its floor's, the backup program's);
// the windows are told apart by process.
//
//   bench_launch start RUNS EXE...
//       RUNS rounds, each starting every EXE in turn (after one unmeasured
//       warm-up round): the time from CreateProcess to the main window
//       being visible, then, once the program has gone idle, its peak
//       working set. Each run ends with WM_CLOSE to the window.
//   bench_launch idle SECONDS COPIES EXE...
//       COPIES copies of every EXE at once; once all are visible and have
//       settled for a second, the CPU time (user + kernel) each uses over
//       SECONDS with nothing happening.
//
// Prints one line per EXE: "start exe=NAME runs=N median_ms=... min_ms=...
// max_ms=... peak_ws_kb=..." or "idle exe=NAME copies=N seconds=S
// median_cpu_ms=... max_cpu_ms=... peak_ws_kb=...". Exit code 1 if a
// program failed to show its window or to end.
#include "bench/clock.h"
#include "bench/statistics.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vorlane::bench::median;
using vorlane::bench::now_ms;

constexpr const wchar_t* kClasses[] = {L"VorlaneWindow", L"VorlaneBackupWindow"};
constexpr DWORD kShowTimeoutMs = 15000;
constexpr DWORD kExitTimeoutMs = 15000;

struct Child {
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
    double start_ms = 0; // just before CreateProcess
    double shown_ms = 0; // when the window was first seen visible
};

HWND visible_window_of(DWORD pid) {
    for (const wchar_t* window_class : kClasses) {
        for (HWND w = FindWindowExW(nullptr, nullptr, window_class, nullptr); w;
             w = FindWindowExW(nullptr, w, window_class, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pid && IsWindowVisible(w)) return w;
        }
    }
    return nullptr;
}

bool launch(const std::wstring& exe, Child& child) {
    std::wstring command = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    child.start_ms = now_ms();
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child.process)) {
        std::fprintf(stderr, "bench_launch: cannot start %ls (error %lu)\n", exe.c_str(),
                     GetLastError());
        return false;
    }
    return true;
}

// Polls every millisecond: a poll is a few requests to the Wine server, and
// polling without a pause would compete with the program being measured
// for the server and for one of the machine's cores.
bool wait_visible(Child& child) {
    const double deadline = child.start_ms + kShowTimeoutMs;
    while (now_ms() < deadline) {
        if (HWND w = visible_window_of(child.process.dwProcessId)) {
            child.shown_ms = now_ms();
            child.window = w;
            return true;
        }
        if (WaitForSingleObject(child.process.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    std::fprintf(stderr, "bench_launch: no visible window from process %lu\n",
                 child.process.dwProcessId);
    return false;
}

double peak_working_set_kb(const Child& child) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(child.process.hProcess, &counters, sizeof counters)) return -1;
    return counters.PeakWorkingSetSize / 1024.0;
}

double cpu_ms(const Child& child) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(child.process.hProcess, &created, &exited, &kernel, &user)) return -1;
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return (ticks(kernel) + ticks(user)) / 10000.0; // 100 ns units
}

bool close_child(Child& child) {
    if (child.window) PostMessageW(child.window, WM_CLOSE, 0, 0);
    bool ended = WaitForSingleObject(child.process.hProcess, kExitTimeoutMs) == WAIT_OBJECT_0;
    if (!ended) {
        std::fprintf(stderr, "bench_launch: process %lu did not end\n", child.process.dwProcessId);
        TerminateProcess(child.process.hProcess, 1);
        WaitForSingleObject(child.process.hProcess, kExitTimeoutMs);
    }
    CloseHandle(child.process.hThread);
    CloseHandle(child.process.hProcess);
    child = Child{};
    return ended;
}

// Lets the program finish what showing the window started (the first paint)
// before its memory is read.
void settle(const Child& child) {
    WaitForInputIdle(child.process.hProcess, 2000);
    DWORD_PTR ignored;
    SendMessageTimeoutW(child.window, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &ignored);
    Sleep(100);
}

std::wstring base_name(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

int run_start(int runs, const std::vector<std::wstring>& exes) {
    std::vector<std::vector<double>> shown(exes.size()), peak(exes.size());
    bool ok = true;
    for (int round = -1; round < runs && ok; ++round) { // round -1 warms up
        for (std::size_t i = 0; i < exes.size() && ok; ++i) {
            Child child;
            if (!launch(exes[i], child)) return 1;
            ok = wait_visible(child);
            if (ok) {
                settle(child);
                if (round >= 0) {
                    shown[i].push_back(child.shown_ms - child.start_ms);
                    peak[i].push_back(peak_working_set_kb(child));
                }
            }
            ok = close_child(child) && ok;
        }
    }
    for (std::size_t i = 0; i < exes.size(); ++i) {
        const auto [lo, hi] = std::minmax_element(shown[i].begin(), shown[i].end());
        std::printf("start exe=%ls runs=%zu median_ms=%.1f min_ms=%.1f max_ms=%.1f "
                    "peak_ws_kb=%.0f\n",
                    base_name(exes[i]).c_str(), shown[i].size(), median(shown[i]),
                    shown[i].empty() ? -1 : *lo, shown[i].empty() ? -1 : *hi, median(peak[i]));
    }
    return ok ? 0 : 1;
}

int run_idle(int seconds, int copies, const std::vector<std::wstring>& exes) {
    std::vector<Child> children(exes.size() * copies);
    bool ok = true;
    for (std::size_t k = 0; k < children.size() && ok; ++k)
        ok = launch(exes[k % exes.size()], children[k]) && wait_visible(children[k]);
    std::vector<double> before(children.size()), after(children.size());
    if (ok) {
        for (const Child& child : children)
            settle(child);
        Sleep(1000);
        for (std::size_t k = 0; k < children.size(); ++k)
            before[k] = cpu_ms(children[k]);
        Sleep(static_cast<DWORD>(seconds) * 1000);
        for (std::size_t k = 0; k < children.size(); ++k)
            after[k] = cpu_ms(children[k]);
    }
    std::vector<std::vector<double>> used(exes.size()), peak(exes.size());
    for (std::size_t k = 0; k < children.size(); ++k) {
        if (ok) {
            used[k % exes.size()].push_back(after[k] - before[k]);
            peak[k % exes.size()].push_back(peak_working_set_kb(children[k]));
        }
        if (children[k].process.hProcess) ok = close_child(children[k]) && ok;
    }
    for (std::size_t i = 0; i < exes.size(); ++i)
        std::printf("idle exe=%ls copies=%zu seconds=%d median_cpu_ms=%.0f max_cpu_ms=%.0f "
                    "peak_ws_kb=%.0f\n",
                    base_name(exes[i]).c_str(), used[i].size(), seconds, median(used[i]),
                    used[i].empty() ? -1 : *std::max_element(used[i].begin(), used[i].end()),
                    median(peak[i]));
    return ok ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: bench_launch start RUNS EXE...\n"
                         "       bench_launch idle SECONDS COPIES EXE...\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return usage();
    const std::wstring mode = argv[1];
    if (mode == L"start") {
        return run_start(_wtoi(argv[2]), std::vector<std::wstring>(argv + 3, argv + argc));
    }
    if (mode == L"idle" && argc >= 5) {
        return run_idle(_wtoi(argv[2]), _wtoi(argv[3]),
                        std::vector<std::wstring>(argv + 4, argv + argc));
    }
    return usage();
}
