#pragma once

// A virus scanner or an indexer opens a file the moment it is written and
// holds it for a while: a rename or a delete then fails with a sharing
// violation or access denied, and works a moment later. Such calls are tried
// again with a growing pause, for at most kLongestRetry in all.

#include <windows.h>

namespace vorlane::backup {

inline constexpr DWORD kLongestRetry = 5000; // milliseconds, all pauses together

// The errors a file held open for a moment gives.
bool passing(DWORD error);

// Calls `attempt` until it gives anything but a passing error, or the pauses
// reach kLongestRetry; returns its last result.
template <typename Attempt> DWORD retried(Attempt attempt);

// How a pause is spent: Sleep by default; the window pumps its messages
// meanwhile, so that it repaints; tests count the pauses.
using Pause = void (*)(DWORD milliseconds);
void use_pause(Pause pause); // nullptr: Sleep
void pause_for(DWORD milliseconds);

// The pauses between tries: 10 ms, doubling, each at most 1 s.
DWORD retry_pause(int attempt);

template <typename Attempt> DWORD retried(Attempt attempt) {
    DWORD waited = 0;
    for (int tries = 0;; ++tries) {
        const DWORD error = attempt();
        if (!passing(error) || waited >= kLongestRetry) return error;
        DWORD pause = retry_pause(tries);
        if (waited + pause > kLongestRetry) pause = kLongestRetry - waited;
        pause_for(pause);
        waited += pause;
    }
}

} // namespace vorlane::backup
