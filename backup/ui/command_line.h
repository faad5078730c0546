#pragma once

// The command line, for scripts that set up many PCs: one switch (and, for
// the restores, the name of a snapshot), no window and no message box, the
// outcome printed where the output is redirected, and an exit code for each
// outcome (outcome.h).

#include "platform/heap_text.h"

namespace vorlane::backup {

enum class Command { Window, BackUp, Restore, FullRestore, List, Help, Unknown };

struct CommandLine {
    Command command = Command::Unknown;
    HeapText name; // Restore, FullRestore: the snapshot named after the switch, or absent
};

// The switch after the program's name in `command_line` (as
// GetCommandLineW gives it); no switch at all opens the window.
CommandLine parse_command(const wchar_t* command_line);

// Runs the command and returns the process's exit code.
int run_command(const CommandLine& command);

} // namespace vorlane::backup
