#pragma once

// The command line, for scripts that set up many PCs: one switch, no window
// and no message box, the outcome printed where the output is redirected,
// and an exit code for each outcome (outcome.h).

namespace vorlane::backup {

enum class Command { Window, BackUp, Restore, FullRestore, Help, Unknown };

// The switch after the program's name in `command_line` (as
// GetCommandLineW gives it); no switch at all opens the window.
Command parse_command(const wchar_t* command_line);

// Runs the command and returns the process's exit code.
int run_command(Command command);

} // namespace vorlane::backup
