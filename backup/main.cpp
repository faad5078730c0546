#include "platform/dll_search.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    vorlane::restrict_dll_search_to_system_folder(); // before anything loads a DLL
    return 0;
}
