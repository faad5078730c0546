#pragma once

// The history: every file the program writes is a snapshot of the game's
// key, kept for ever in a folder of its own in the profile folder. A
// snapshot is written under a temporary name, read back, parsed and compared,
// and only then given its name, without replacing anything: a file cut short
// by a power cut never has a snapshot's name. Nothing here deletes, replaces
// or changes a snapshot. The files earlier releases left in the profile
// folder are snapshots of the history too, older than every new one; they
// stay where they are, under their names.

#include "backup/actions/outcome.h"
#include "backup/format/registry_file.h"
#include "backup/format/tree_limits.h"
#include "backup/key/key_access.h"
#include "platform/heap.h"
#include "platform/heap_text.h"

#include <windows.h>

#include <cstdint>

namespace vorlane::backup {

// The profile folder, and the history's folder in it (kHistoryFolder).
struct History {
    HeapText profile;
    HeapText folder;
};
inline constexpr wchar_t kHistoryFolder[] = L"Vorlane-backups";

// The player's profile folder (USERPROFILE), where earlier releases put
// their backups too. Both absent where the variable is not set.
History profile_history();
History history_in(const wchar_t* profile);
// Creates the history's folder where it is not there yet.
DWORD make_history_folder(const History& history);

// Where a snapshot came from.
enum class Origin {
    Backup,               // 备份 (Reason::Backup)
    BeforeRestore,        // the key before a restore (Reason::BeforeRestore)
    BeforePutBack,        // the key before a put-back or a decision (Reason::BeforePutBack)
    EarlierBackup,        // an earlier release's CSO2-backup.reg, -set-aside-, -new-
    EarlierBeforeRestore, // an earlier release's CSO2-before-restore-*.reg
    EarlierUnfinished,    // the same, still marked -in-progress
};

// What a snapshot holds, judged by its content, never by its name.
enum class Holds {
    PlayersOwn, // the game's settings, with a Settings\opt that is no preset's
    Preset,     // the game's settings, with the high-spec preset's Settings\opt
    NoSettings, // made while the game had no settings
    Ambiguous,  // an earlier release's bare REGEDIT4 file while the game has settings
    NotBackup,  // a folder, an unreadable, too large, locked or foreign file
};

struct Snapshot {
    HeapText path; // full path
    HeapText name; // the file name, as /list prints it and a switch names it (ASCII)
    Origin origin = Origin::Backup;
    std::uint32_t sequence = 0; // the history's order; 0 for earlier releases' files
    SYSTEMTIME made{};          // local time, from the note (or the file's time)
    bool made_known = false;
    Holds holds = Holds::NotBackup;
    // NotBackup: why. A system error (too large, locked, unreadable, a
    // folder: ERROR_DIRECTORY), a refusal of tree_limits.h, or neither (not a
    // script of the game's key: another key's export, an empty file).
    DWORD error = ERROR_SUCCESS;
    Refusal refusal = Refusal::None;
    bool key_absent = false;   // NoSettings: the game's key was absent
    bool regedit_exact = true; // a double-click would import exactly what it holds
    RegistryTree tree;         // PlayersOwn and Preset: what it holds
};

// Whether a snapshot holds a state the key can be brought to.
inline bool restorable(const Snapshot& s) {
    return s.holds == Holds::PlayersOwn || s.holds == Holds::Preset || s.holds == Holds::NoSettings;
}

// Judges the file at `path` against the key as it is now (`current`, read
// without error: a bare REGEDIT4 file is NoSettings while the game has none,
// Ambiguous otherwise).
Snapshot judge_snapshot(const wchar_t* path, const wchar_t* name, Origin origin,
                        const TreeRead& current);

// Every snapshot, oldest first: the earlier releases' files in the profile
// folder (by the time they were made, then by name), then every *.reg file
// of the history's folder by sequence number (then by name, numbers in it
// compared as numbers). Files of other kinds in the history's folder (the
// lock, the journal, the answer records, a *.partial left by a power cut)
// are no snapshots. A .reg file there that lacks the history line, or whose
// name's number (CSO2-NNNNNN-) is not its note's, is listed as NotBackup
// with the name's number as its sequence: it stays, and is shown, but the
// program never takes it for a state of the key it knows.
// `error`, where given: why a folder could not be listed (a history folder
// not made yet is none); the list then holds what could be read.
HeapVector<Snapshot> list_history(const History& history, const TreeRead& current,
                                  DWORD* error = nullptr);

// The snapshot a restore takes when none is named: the newest made by 备份,
// or by an earlier release's backup, that holds the player's own settings
// (PlayersOwn or NoSettings); null where none does.
const Snapshot* default_target(const HeapVector<Snapshot>& snapshots);
// The snapshot of that file name (case-insensitive), or null.
const Snapshot* named(const HeapVector<Snapshot>& snapshots, const wchar_t* name);
// The newest snapshot whose content equals the key as `current` found it
// (only those made by 备份, Backup or EarlierBackup, where `backups_only`),
// or null. An absent key equals a NoSettings snapshot.
const Snapshot* equal_to_key(const HeapVector<Snapshot>& snapshots, const TreeRead& current,
                             bool backups_only);
// One more than the highest sequence number of the history.
std::uint32_t next_sequence(const HeapVector<Snapshot>& snapshots);

struct SnapshotWritten {
    Step step = Step::None; // None: proven and named
    DWORD error = ERROR_SUCCESS;
    Refusal refusal = Refusal::None; // nothing was written: the key holds what no script can
    HeapText where;                  // the refusal's key or value
    HeapText path;
    HeapText name;
    // A NAME.partial that could not be removed: no snapshot, but told.
    HeapText leftover;
    DWORD leftover_error = ERROR_SUCCESS;
};

// Writes the key as `key` found it as a new snapshot with that sequence
// number (a higher one where its name is taken), for `why`
// (Reason::Backup, BeforeRestore or BeforePutBack): as NAME.partial, created
// new and flushed, read back and compared whole, then renamed to NAME,
// never replacing; renames and deletes are retried (retry.h). A key read
// with a refusal, or whose script would pass kLargestScript (TooLarge), is
// refused before any file is made. A file that is not proven is removed.
//
// NAME: CSO2-NNNNNN-YYYYMMDD-HHMMSS.reg, the sequence number and the local
// time: ASCII, and sorted as the history is.
SnapshotWritten write_snapshot(const History& history, const TreeRead& key, Reason why,
                               std::uint32_t sequence);

// Where the time of a new snapshot comes from: GetSystemTime and its local
// time by default; tests set a clock of their own.
using Clock = void (*)(SYSTEMTIME& local, SYSTEMTIME& utc);
void use_clock(Clock clock); // nullptr: the system's

// A file name alone, as a snapshot's, an earlier release's file's and the
// journal's lines have them: printable ASCII that a file name may hold, no
// folder in it, no "..", ending in ".reg".
bool plain_reg_name(const wchar_t* name);

// The earlier releases' unfinished restores that were answered (put back or
// kept), recorded in the history's folder, never in the file's name: an
// empty file answered-NAME.txt per answer, made new and never changed.
bool earlier_unfinished_answered(const History& history, const wchar_t* name);
DWORD record_earlier_unfinished_answered(const History& history, const wchar_t* name);

} // namespace vorlane::backup
