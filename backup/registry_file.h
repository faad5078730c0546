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

#include "backup/registry_tree.h"

#include <windows.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace vorlane::backup {

// What the program notes in a file of its own, as a comment line after the
// version line: when the backup was made, and whether the game's key
// existed then. A file without the note (an export by reg.exe) has none.
struct BackupNote {
    bool present = false; // the file holds a note
    bool key_absent = false;
    SYSTEMTIME made{};
};

enum class FileForm {
    Script,       // a version 5.00 script (keys and values, or none)
    BareRegedit4, // one of kBareRegedit4Forms: nothing but the old header
    Invalid,      // anything else
};

struct ParsedFile {
    FileForm form = FileForm::Invalid;
    RegistryTree tree; // keys in file order; a key named twice is merged
    BackupNote note;
    std::size_t error_line = 0; // 1-based line of the first fault, when Invalid
};

// The bare files that earlier releases wrote, byte for byte: cmd's
// `echo REGEDIT4>file` and `>file echo REGEDIT4` (CR LF after it), and the
// same line typed with a blank before the redirection.
inline constexpr std::string_view kBareRegedit4Forms[] = {"REGEDIT4\r\n", "REGEDIT4 \r\n"};

// Strict: a file that deletes a key or a value, sets a value before any
// key, names a key outside HKEY_CURRENT_USER, or ends inside a line or a
// continuation is Invalid, as is any other text. The note counts only as
// the first line after the version line and its blank line.
ParsedFile parse_registry_file(std::span<const std::uint8_t> bytes);

// The tree (keys in the tree's order) as a version 5.00 script, with the
// note's comment line when it is present.
HeapVector<std::uint8_t> write_registry_file(const RegistryTree& tree, const BackupNote& note);

} // namespace vorlane::backup
