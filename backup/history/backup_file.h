#pragma once

// The backup file in the player's profile folder, judged by what it holds,
// never by its name; and the files the program writes beside it, each of
// which counts only once it has been read back and found to hold exactly
// what was meant.

#include "backup/actions/outcome.h"
#include "backup/format/registry_file.h"
#include "backup/key/key_access.h"
#include "platform/heap_text.h"

#include <windows.h>

namespace vorlane::backup {

// Where the backup lives: the folder, and the backup's full path in it.
struct Place {
    HeapText folder;
    HeapText backup;
};

// The player's profile folder (USERPROFILE), where earlier releases put the
// backup too. Absent when the variable is not set.
Place profile_place();
Place place_in(const wchar_t* folder);

enum class BackupState {
    None,      // nothing has the backup's name
    Saved,     // a backup of the game's settings
    Empty,     // a backup made while the game had no settings
    Ambiguous, // an old bare file while the game has settings now
    NotBackup, // a folder, an empty, unreadable or foreign file
};

struct Judgement {
    BackupState state = BackupState::None;
    DWORD error = ERROR_SUCCESS; // why the file could not be read (NotBackup)
    bool holds_preset = false;   // an opt value equal to one of the presets'
    SYSTEMTIME made{};           // Saved and Empty: when, local time
    bool made_known = false;
    RegistryTree tree; // Saved: what the backup holds
};

// Judges the file at `path` against the game's key as it is now (`current`,
// read without error).
Judgement judge_backup(const wchar_t* path, const TreeRead& current);

// Some opt value of `tree` holds exactly what one of the presets writes.
bool holds_preset_opt(const RegistryTree& tree);

struct Written {
    Step step = Step::None; // None: proven
    DWORD error = ERROR_SUCCESS;
    HeapText path;
};

// Writes `tree` with its note as a new file in `folder`, named
// STEM + YYYYMMDD-HHMMSS (+ "-N" where the name is taken) + MARK + ".reg",
// then reads it back and parses it whole: it counts only when it holds the
// same keys and values and the same note. A file that is not proven is
// removed; nothing that existed is ever replaced.
Written write_proven(const wchar_t* folder, const wchar_t* stem, const wchar_t* mark,
                     const RegistryTree& tree, const BackupNote& note);

// Renames `path` to a new name in `folder` made as write_proven makes them
// (no mark), never replacing anything. The new path in `moved`.
DWORD rename_unique(const wchar_t* path, const wchar_t* folder, const wchar_t* stem,
                    HeapText& moved);

// `path` with the in-progress mark taken out of its name, or absent when its
// name does not carry it.
HeapText without_mark(const wchar_t* path);

// The note for a file written now about a key as `read` found it.
BackupNote note_now(const TreeRead& read);

} // namespace vorlane::backup
