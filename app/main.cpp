#include "app/startup.h"

#include <windows.h>

// Arguments are accepted and ignored.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const int exit_code = vorlane::start(vorlane::main_window_description());
    vorlane::shut_down();
    return exit_code;
}
