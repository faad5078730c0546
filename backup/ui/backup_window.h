#pragma once

#include <windows.h>

namespace vorlane::backup {

// Opens the window, runs its message loop until it is closed, and returns
// the exit code. Checks first that no other copy runs and that the program
// runs as the desktop's user, and says so in a box where it does not.
int run_window(HINSTANCE instance);

} // namespace vorlane::backup
