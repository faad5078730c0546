/*
 * Parses the command line once and hands over to the window or to a single command; either one's
 * result is the process's exit code.
 */
#include "backup/ui/backup_window.h"
#include "backup/ui/command_line.h"
#include "platform/dll_search.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    vorlane::restrict_dll_search_to_system_folder(); // before anything loads a DLL
    using vorlane::backup::Command;
    // WinMain's own command line is ANSI, which can lose characters outside the code page; this
    // one is UTF-16.
    const vorlane::backup::CommandLine command = vorlane::backup::parse_command(GetCommandLineW());
    if (command.command == Command::Window) return vorlane::backup::run_window(instance);
    return vorlane::backup::run_command(command);
}
