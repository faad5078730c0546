#include "app/shutdown.h"
#include "app/startup.h"
#include "platform/dll_search.h"

#include <windows.h>

// Arguments are accepted and ignored.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    vorlane::restrict_dll_search_to_system_folder(); // before anything loads a DLL
    const int exit_code = vorlane::start(vorlane::main_window_description());
    vorlane::shut_down();
    return exit_code;
}
