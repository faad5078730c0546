/*
 * Tells which errors are worth another try and how long to wait before it; the wait itself goes
 * through one replaceable function pointer.
 */
#include "backup/history/retry.h"

namespace vorlane::backup {
namespace {

void sleep_for(DWORD milliseconds) { Sleep(milliseconds); }

Pause g_pause = sleep_for;

} // namespace

bool passing(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION;
}

void use_pause(Pause pause) { g_pause = pause ? pause : sleep_for; }

void pause_for(DWORD milliseconds) { g_pause(milliseconds); }

DWORD retry_pause(int attempt) {
    DWORD pause = 10;
    // The doubling ends at 1280 after seven steps, so a large attempt cannot overflow.
    for (int i = 0; i < attempt && pause < 1000; ++i)
        pause *= 2;
    return pause < 1000 ? pause : 1000;
}

} // namespace vorlane::backup
