#include "backup/history/backup_file.h"

#include "backup/key/game_key.h"
#include "platform/file_system.h"

#include <algorithm>

namespace vorlane::backup {
namespace {

// `value` as `width` decimal digits at `out`.
wchar_t* put_digits(wchar_t* out, unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// YYYYMMDD-HHMMSS, and "-N" after it from the second try on.
struct Stamp {
    wchar_t text[32] = {};
    Stamp(const SYSTEMTIME& time, unsigned attempt) {
        wchar_t* out = text;
        out = put_digits(out, time.wYear, 4);
        out = put_digits(out, time.wMonth, 2);
        out = put_digits(out, time.wDay, 2);
        *out++ = L'-';
        out = put_digits(out, time.wHour, 2);
        out = put_digits(out, time.wMinute, 2);
        out = put_digits(out, time.wSecond, 2);
        if (attempt > 1) {
            *out++ = L'-';
            int width = attempt < 10 ? 1 : attempt < 100 ? 2 : 3;
            out = put_digits(out, attempt, width);
        }
        *out = L'\0';
    }
};

// Two files made in one second get -2, -3... A folder where even that many
// names are taken is not one to fill further.
constexpr unsigned kNameTries = 200;

HeapText name_in(const wchar_t* folder, const wchar_t* stem, const SYSTEMTIME& time,
                 unsigned attempt, const wchar_t* mark) {
    const Stamp stamp(time, attempt);
    return join_texts({folder, L"\\", stem, stamp.text, mark, kRegExtension});
}

bool taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

bool same_note(const BackupNote& a, const BackupNote& b) {
    return a.present == b.present && a.key_absent == b.key_absent && a.made.wYear == b.made.wYear &&
           a.made.wMonth == b.made.wMonth && a.made.wDay == b.made.wDay &&
           a.made.wHour == b.made.wHour && a.made.wMinute == b.made.wMinute &&
           a.made.wSecond == b.made.wSecond;
}

bool ends_with(const wchar_t* text, const wchar_t* tail) {
    const int length = lstrlenW(text), tail_length = lstrlenW(tail);
    return length >= tail_length && CompareStringOrdinal(text + length - tail_length, tail_length,
                                                         tail, tail_length, TRUE) == CSTR_EQUAL;
}

// Every key is the game's key or below it, and a backup that holds keys
// holds the game's key itself, as an export of it does.
bool of_game_key(const RegistryTree& tree) {
    bool root = false;
    for (const RegistryKey& key : tree.keys) {
        if (!within_key(key.path.get(), kGameKey)) return false;
        if (same_name(key.path.get(), kGameKey)) root = true;
    }
    return root || tree.keys.empty();
}

bool local_time_of(const FILETIME& file_time, SYSTEMTIME& local) {
    SYSTEMTIME utc{};
    return FileTimeToSystemTime(&file_time, &utc) &&
           SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
}

} // namespace

Place place_in(const wchar_t* folder) {
    Place place;
    place.folder = join_texts({folder});
    place.backup = join_texts({folder, L"\\", kBackupFileName});
    return place;
}

Place profile_place() {
    const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
    if (length == 0) return {};
    HeapText folder = HeapText::with_length(length);
    const DWORD got = GetEnvironmentVariableW(L"USERPROFILE", folder.data(), length);
    if (got == 0 || got >= length) return {};
    // A trailing backslash would double in the joined names.
    if (got > 3 && folder.data()[got - 1] == L'\\') folder.data()[got - 1] = L'\0';
    return place_in(folder.get());
}

bool holds_preset_opt(const RegistryTree& tree) {
    const std::span<const std::uint8_t> presets_opt[] = {presets::kHighSpecOpt,
                                                         presets::kDefaultOpt};
    for (const RegistryKey& key : tree.keys) {
        for (const RegistryValue& value : key.values) {
            if (value.type != REG_BINARY || !same_name(value.name.get(), L"opt")) continue;
            for (std::span<const std::uint8_t> opt : presets_opt) {
                if (value.data.size() == opt.size() &&
                    std::equal(opt.begin(), opt.end(), value.data.begin()))
                    return true;
            }
        }
    }
    return false;
}

Judgement judge_backup(const wchar_t* path, const TreeRead& current) {
    Judgement judgement;
    const FileFacts facts = file_system().facts(path);
    if (facts.error == ERROR_FILE_NOT_FOUND) {
        judgement.state = BackupState::None;
        return judgement;
    }
    judgement.state = BackupState::NotBackup;
    if (facts.error != ERROR_SUCCESS) {
        judgement.error = facts.error;
        return judgement;
    }
    if (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        judgement.error = ERROR_DIRECTORY;
        return judgement;
    }
    FileRead read = file_system().read(path, kLargestScript);
    if (read.error != ERROR_SUCCESS) {
        judgement.error = read.error;
        return judgement;
    }
    ParsedFile parsed = parse_registry_file({read.bytes.data(), read.bytes.size()});
    if (parsed.form == FileForm::Invalid || !of_game_key(parsed.tree)) return judgement;

    const bool empty = parsed.tree.keys.empty();
    if (parsed.note.present) {
        // The program's own files say whether the key was there; a note
        // that disagrees with the content is no file of the program's.
        if (parsed.note.key_absent != empty) return judgement;
        judgement.made = parsed.note.made;
        judgement.made_known = true;
    } else {
        judgement.made_known = local_time_of(facts.last_write, judgement.made);
    }
    if (!empty) {
        judgement.state = BackupState::Saved;
        judgement.holds_preset = holds_preset_opt(parsed.tree);
        judgement.tree = static_cast<RegistryTree&&>(parsed.tree);
    } else if (parsed.note.present || !current.present) {
        // An empty file without a note (the bare forms, or a header alone)
        // tells nothing of when: while the game has no settings now either,
        // it stands for what there is.
        judgement.state = BackupState::Empty;
    } else {
        judgement.state = BackupState::Ambiguous;
    }
    return judgement;
}

BackupNote note_now(const TreeRead& read) {
    BackupNote note;
    note.present = true;
    note.key_absent = !read.present;
    GetLocalTime(&note.made);
    note.made.wMilliseconds = 0;
    note.made.wDayOfWeek = 0;
    return note;
}

Written write_proven(const wchar_t* folder, const wchar_t* stem, const wchar_t* mark,
                     const RegistryTree& tree, const BackupNote& note) {
    Written written;
    const HeapVector<std::uint8_t> bytes = write_registry_file(tree, note);
    const std::span<const std::uint8_t> content{bytes.data(), bytes.size()};
    SYSTEMTIME now{};
    GetLocalTime(&now);
    DWORD error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 1; attempt <= kNameTries && taken(error); ++attempt) {
        // A marked file loses its mark by a rename that never replaces: its
        // name without the mark must be free too (an earlier copy made in
        // the same second has it), or the mark could never go.
        if (*mark && file_system().facts(name_in(folder, stem, now, attempt, L"").get()).error !=
                         ERROR_FILE_NOT_FOUND)
            continue;
        written.path = name_in(folder, stem, now, attempt, mark);
        error = file_system().create_new(written.path.get(), content).error;
    }
    if (error != ERROR_SUCCESS) {
        written.step = Step::WriteFile;
        written.error = error;
        written.path = {};
        return written;
    }
    // What the disk gives back is what counts: a file cut short or changed
    // on its way is found here, not when it is needed.
    FileRead back = file_system().read(written.path.get(), bytes.size());
    if (back.error == ERROR_SUCCESS) {
        ParsedFile parsed = parse_registry_file({back.bytes.data(), back.bytes.size()});
        if (parsed.form == FileForm::Script && same_tree(parsed.tree, tree) &&
            same_note(parsed.note, note))
            return written;
        back.error = ERROR_FILE_CORRUPT;
    }
    file_system().remove(written.path.get());
    written.step = Step::VerifyFile;
    written.error = back.error;
    written.path = {};
    return written;
}

DWORD rename_unique(const wchar_t* path, const wchar_t* folder, const wchar_t* stem,
                    HeapText& moved) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    DWORD error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 1; attempt <= kNameTries && taken(error); ++attempt) {
        moved = name_in(folder, stem, now, attempt, L"");
        error = file_system().move(path, moved.get());
    }
    if (error != ERROR_SUCCESS) moved = {};
    return error;
}

HeapText without_mark(const wchar_t* path) {
    const HeapText tail = join_texts({kInProgressMark, kRegExtension});
    if (!ends_with(path, tail.get())) return {};
    const int keep = lstrlenW(path) - lstrlenW(tail.get());
    HeapText result = HeapText::with_length(static_cast<std::size_t>(keep));
    for (int i = 0; i < keep; ++i)
        result.data()[i] = path[i];
    return join_texts({result.get(), kRegExtension});
}

} // namespace vorlane::backup
