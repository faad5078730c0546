#pragma once

// The registry editor's file format, read and written by the program itself
// so that what a backup holds never depends on reg.exe or regedit.exe, which
// differ between Windows versions and Wine.
//
// Written: version 5.00, UTF-16LE with the FF FE mark, CR LF line ends, the
// layout regedit's own export uses. Read: the same, with CR LF or LF line
// ends, comments, continuation lines and escapes, as reg export and regedit
// write them; and the bare REGEDIT4 files (kBareRegedit4Forms) that older
// releases left where the game had no settings yet.

#include "backup/format/registry_tree.h"
#include "backup/format/tree_limits.h"

#include <windows.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace vorlane::backup {

// Why the program wrote a snapshot of the game's key.
enum class Reason : std::uint8_t {
    Unknown,       // no history line (earlier releases' files)
    Backup,        // the player's 备份
    BeforeRestore, // the key as it was before a restore changed it
    BeforePutBack, // the key as it was before a put-back or a decision
};
// The word the history line uses for each reason, and back.
const wchar_t* reason_word(Reason reason);

// What the program notes in a file of its own, as comment lines after the
// version line: when the file was made (local time), and whether the game's
// key existed then; then, on a line of its own that earlier releases did not
// write, the history's sequence number (its order, whatever the clock did),
// the time in UTC and why it was made. A file without the note (an export by
// reg.exe) has none.
//
//   ; vorlane-backup 2027-01-04 13:30:12 key-present
//   ; vorlane-history 000012 2027-01-04 05:30:12Z backup
struct BackupNote {
    bool present = false; // the file holds a note
    bool key_absent = false;
    SYSTEMTIME made{};
    bool history = false; // the history line follows the note
    std::uint32_t sequence = 0;
    SYSTEMTIME made_utc{};
    Reason reason = Reason::Unknown;
};
inline constexpr int kSequenceDigits = 6;
inline constexpr std::uint32_t kLargestSequence = 999999;

// No snapshot of the game's key comes near this: a larger file is not one,
// and the program writes none that it would not read back.
inline constexpr std::size_t kLargestScript = 16 * 1024 * 1024;

enum class FileForm {
    Script,       // a version 5.00 script (keys and values, or none)
    BareRegedit4, // one of kBareRegedit4Forms: nothing but the old header
    Invalid,      // anything else
};

struct ParsedFile {
    FileForm form = FileForm::Invalid;
    // Keys in file order, a key named twice merged. The parents of a key
    // that the file does not name count as keys (an import creates them),
    // from the level of its shallowest key down: empty, each before its
    // first subkey.
    RegistryTree tree;
    BackupNote note;
    std::size_t error_line = 0; // 1-based line of the first fault, when Invalid
    // Invalid because the file holds what the registry cannot (tree_limits.h),
    // and the key (or "key\value") it is about.
    Refusal refusal = Refusal::None;
    HeapText where;
};

// The bare files that earlier releases wrote, byte for byte: cmd's
// `echo REGEDIT4>file` and `>file echo REGEDIT4` (CR LF after it), and the
// same line typed with a blank before the redirection.
inline constexpr std::string_view kBareRegedit4Forms[] = {"REGEDIT4\r\n", "REGEDIT4 \r\n"};

// Strict: a file that deletes a key or a value, sets a value before any
// key, names a key outside HKEY_CURRENT_USER, or ends inside a line or a
// continuation is Invalid, as is any other text, and a tree that fails
// check_tree (with its refusal). The note counts only as the first line
// after the version line and its blank line, its history line only right
// after it. Time linear in the file.
ParsedFile parse_registry_file(std::span<const std::uint8_t> bytes);

// The tree (keys in the tree's order) as a version 5.00 script, with the
// note's comment line when it is present.
HeapVector<std::uint8_t> write_registry_file(const RegistryTree& tree, const BackupNote& note);

} // namespace vorlane::backup
