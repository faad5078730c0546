#pragma once

#include <windows.h>

namespace vorlane::bench {

// The performance counter's ticks per second, read once: it is fixed at boot.
inline double counter_frequency() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return frequency;
}

// The performance counter in `units` per second (1e3: milliseconds).
inline double counter_now(double units) {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart * units / counter_frequency();
}

inline double now_ms() { return counter_now(1e3); }
inline double now_us() { return counter_now(1e6); }

} // namespace vorlane::bench
