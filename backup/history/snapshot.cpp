/*
 * Turns registry files on disk into an ordered list of states the game's key has had, and writes
 * new ones. judge reads and classifies a single file; earlier_files and history_files call it for
 * the profile and the history folder, and list_history joins their results, earlier releases'
 * files first, then the numbered ones. default_target and equal_to_key search that list from its
 * end and rely on this order. write_snapshot works under a temporary name, reads the file back and
 * only then renames it. The replaceable clock is the one piece of state kept between calls.
 */
#include "backup/history/snapshot.h"

#include "backup/history/retry.h"
#include "backup/key/game_key.h"
#include "platform/file_system.h"
#include "presets/preset_scripts.h"

#include <algorithm>
#include <initializer_list>

namespace vorlane::backup {
namespace {

constexpr wchar_t kSnapshotStem[] = L"CSO2-";
// Added after ".reg", so names_in, which wants ".reg" at the end, passes over a file that is still
// being written.
constexpr wchar_t kPartialExtension[] = L".partial";
constexpr wchar_t kAnsweredStem[] = L"answered-";
constexpr wchar_t kAnsweredExtension[] = L".txt";
constexpr wchar_t kSettingsKey[] = L"\\Settings";
// A taken name moves a new snapshot on to the next number; a folder where
// this many in a row are taken is not one to fill further.
constexpr std::uint32_t kNumberTries = 100;

// Windows has two codes for a name in use: CreateFile with CREATE_NEW gives the first, MoveFileEx
// the second.
bool taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// Ignores case. The length is checked first because the comparison reads head_length characters of
// text, which a shorter text does not have.
bool starts_with(const wchar_t* text, const wchar_t* head) {
    const int length = lstrlenW(text), head_length = lstrlenW(head);
    return length >= head_length &&
           CompareStringOrdinal(text, head_length, head, head_length, TRUE) == CSTR_EQUAL;
}

bool ends_with(const wchar_t* text, const wchar_t* tail) {
    const int length = lstrlenW(text), tail_length = lstrlenW(tail);
    return length >= tail_length && CompareStringOrdinal(text + length - tail_length, tail_length,
                                                         tail, tail_length, TRUE) == CSTR_EQUAL;
}

// Every key is the game's key or below it, and a file that holds keys holds
// the game's key itself, as an export of it does.
bool of_game_key(const RegistryTree& tree) {
    bool root = false;
    for (const RegistryKey& key : tree.keys) {
        if (!within_key(key.path.get(), kGameKey)) return false;
        if (same_name(key.path.get(), kGameKey)) root = true;
    }
    // A tree with subkeys but without the game's key itself is turned down; one with no keys
    // passes, and judge decides what it stands for.
    return root || tree.keys.empty();
}

// Only the high-spec preset's opt counts: the default preset writes its opt
// below CSO2Launcher\Temp, which a restore by import never removes, so it
// would stay in every later snapshot.
bool holds_high_spec_opt(const RegistryTree& tree) {
    const HeapText settings = join_texts({kGameKey, kSettingsKey});
    const RegistryKey* key = find_key(tree, settings.get());
    if (!key) return false;
    // The sizes must agree before std::equal runs, since it reads as many bytes from the value as
    // the preset has.
    const RegistryValue* opt = find_value(*key, L"opt");
    return opt && opt->type == REG_BINARY && opt->data.size() == presets::kHighSpecOpt.size() &&
           std::equal(presets::kHighSpecOpt.begin(), presets::kHighSpecOpt.end(),
                      opt->data.begin());
}

// Converts through the time zone rules for the date itself, so a file written in summer shows
// summer time when listed in winter too.
bool local_time_of(const FILETIME& file_time, SYSTEMTIME& local) {
    SYSTEMTIME utc{};
    return FileTimeToSystemTime(&file_time, &utc) &&
           SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
}

// Milliseconds and weekday are left out; write_snapshot clears both in the notes it makes.
bool same_time(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// Compares each field that write_snapshot fills in. A field added to the note has to be added here
// too, or prove will not notice when it reads back changed.
bool same_note(const BackupNote& a, const BackupNote& b) {
    return a.present == b.present && a.key_absent == b.key_absent && same_time(a.made, b.made) &&
           a.history == b.history && a.sequence == b.sequence &&
           same_time(a.made_utc, b.made_utc) && a.reason == b.reason;
}

bool same_bytes(const HeapVector<std::uint8_t>& a, const HeapVector<std::uint8_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Year, month, day, hour, minute, second and millisecond as one number that
// sorts as the times do (each part below 100, the milliseconds below 1000).
unsigned long long time_key(const SYSTEMTIME& t) {
    // 2027-01-04 13:35:00.000 becomes 20270104133500000, which fits easily in 64 bits.
    unsigned long long key = t.wYear;
    for (const WORD part : {t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond})
        key = key * 100 + part;
    return key * 1000 + t.wMilliseconds;
}

int compare_times(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    const unsigned long long x = time_key(a), y = time_key(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Folds only A to Z; other letters are compared as they are.
wchar_t folded(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

// File names in the order they were made: without ".reg", runs of digits
// compared as numbers, so that "-100000" comes before "-100000-2" and
// "-999999" before "-1000000" (a plain comparison puts '-' before '.', and
// '1' before '9').
int compare_names(const wchar_t* a, const wchar_t* b) {
    // The extension is recognised in either case and left out, so that a name's end is where its
    // last number or word ends.
    const int a_end = lstrlenW(a) - (ends_with(a, kRegExtension) ? 4 : 0);
    const int b_end = lstrlenW(b) - (ends_with(b, kRegExtension) ? 4 : 0);
    int i = 0, j = 0;
    while (i < a_end && j < b_end) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            // With leading zeros skipped, the count of digits left decides first, and no number is
            // built that a long run could overflow.
            while (i < a_end && a[i] == L'0')
                ++i;
            while (j < b_end && b[j] == L'0')
                ++j;
            int a_digits = 0, b_digits = 0;
            while (i + a_digits < a_end && is_digit(a[i + a_digits]))
                ++a_digits;
            while (j + b_digits < b_end && is_digit(b[j + b_digits]))
                ++b_digits;
            // 999999 has six digits and 1000000 seven, so the first is the smaller without a look
            // at the digits themselves.
            if (a_digits != b_digits) return a_digits < b_digits ? -1 : 1;
            // With equally many digits, the first that differs decides, as it has the highest
            // place value.
            for (int k = 0; k < a_digits; ++k)
                if (a[i + k] != b[j + k]) return a[i + k] < b[j + k] ? -1 : 1;
            // A run of zeros alone leaves no digits to skip here, but the loop has still moved on
            // past the zeros.
            i += a_digits;
            j += b_digits;
            continue;
        }
        const wchar_t x = folded(a[i]), y = folded(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is the beginning of the other, and the shorter comes first: "-100000" before
    // "-100000-2".
    if (i < a_end || j < b_end) return i < a_end ? 1 : -1;
    // Names that differ only in leading zeros or case still get one order.
    return CompareStringOrdinal(a, -1, b, -1, FALSE) - CSTR_EQUAL;
}

// Files without a known time come first, so searches that start at the end of the list reach them
// after the dated ones. Equal times fall back to the names, which keeps the order the same from
// one listing to the next.
bool earlier_before(const Snapshot& a, const Snapshot& b) {
    if (a.made_known != b.made_known) return !a.made_known;
    if (a.made_known) {
        const int by_time = compare_times(a.made, b.made);
        if (by_time != 0) return by_time < 0;
    }
    return compare_names(a.name.get(), b.name.get()) < 0;
}

// Files without a number carry 0 and so come before the numbered ones. Where two share a number,
// the names decide, and in a snapshot's name the date and time follow the number.
bool history_before(const Snapshot& a, const Snapshot& b) {
    if (a.sequence != b.sequence) return a.sequence < b.sequence;
    return compare_names(a.name.get(), b.name.get()) < 0;
}

// The number in a name CSO2-NNNNNN-...; false where the name has none.
bool number_in_name(const wchar_t* name, std::uint32_t& number) {
    if (!starts_with(name, kSnapshotStem)) return false;
    const wchar_t* digits = name + lstrlenW(kSnapshotStem);
    number = 0;
    // A name that is too short stops the loop at its terminating zero, which is no digit, so
    // nothing beyond it is read. CSO2-000013-20270104-133500.reg gives 13. After a false result
    // the number may be half built and must not be used.
    for (int i = 0; i < kSequenceDigits; ++i) {
        if (!is_digit(digits[i])) return false;
        number = number * 10 + static_cast<std::uint32_t>(digits[i] - L'0');
    }
    return digits[kSequenceDigits] == L'-';
}

// Reason::Unknown counts as a plain backup too, so such a file can be chosen by default_target.
Origin origin_of(Reason reason) {
    switch (reason) {
    case Reason::BeforeRestore:
        return Origin::BeforeRestore;
    case Reason::BeforePutBack:
        return Origin::BeforePutBack;
    case Reason::Backup:
    case Reason::Unknown:
        break;
    }
    return Origin::Backup;
}

// Decides what state of the key one file stands for. Each early return hands back what is known so
// far, with the caller's note untouched; the note is filled in only at the very end, so
// history_files sees an empty one for a file that was turned down or has a bare header.
Snapshot judge(const wchar_t* path, const wchar_t* name, Origin origin, const TreeRead& current,
               BackupNote& note) {
    Snapshot s;
    s.path = join_texts({path});
    s.name = join_texts({name});
    s.origin = origin;
    const FileFacts facts = file_system().facts(path);
    if (facts.error != ERROR_SUCCESS) {
        s.error = facts.error;
        return s;
    }
    // The file's last write time is a first answer, so that files which cannot be read or parsed
    // still have a date to be sorted by. A note's own time replaces it below.
    s.made_known = local_time_of(facts.last_write, s.made);
    if (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        s.error = ERROR_DIRECTORY;
        return s;
    }
    // write_snapshot holds its files to the same limit, so what it writes stays within what is
    // read here.
    FileRead read = file_system().read(path, kLargestScript);
    if (read.error != ERROR_SUCCESS) {
        s.error = read.error;
        return s;
    }
    ParsedFile parsed = parse_registry_file({read.bytes.data(), read.bytes.size()});
    if (parsed.form == FileForm::Invalid) {
        s.refusal = parsed.refusal;
        return s;
    }
    if (parsed.form == FileForm::BareRegedit4) {
        // Earlier releases wrote it where the game had no settings; while it
        // has some now, only the player knows which history it has.
        s.holds = current.present ? Holds::Ambiguous : Holds::NoSettings;
        s.key_absent = !current.present;
        return s;
    }
    if (!of_game_key(parsed.tree)) return s;
    const bool empty = parsed.tree.keys.empty();
    if (parsed.note.present) {
        // The program's own files say whether the key was there; a note
        // that disagrees with the content is no file of the program's.
        if (parsed.note.key_absent != empty) return s;
        // The time in the note is when the snapshot was made; the last write time would move with
        // a later change to the file.
        s.made = parsed.note.made;
        s.made_known = true;
        if (parsed.note.history) s.sequence = parsed.note.sequence;
    }
    if (!empty) {
        s.holds = holds_high_spec_opt(parsed.tree) ? Holds::Preset : Holds::PlayersOwn;
        s.regedit_exact = regedit_exact(parsed.tree);
        // Moved out last, because the two checks above still read the parsed tree.
        s.tree = static_cast<RegistryTree&&>(parsed.tree);
    } else if (parsed.note.present || !current.present) {
        // A header without a note tells nothing of when: while the game has
        // no settings now either, it stands for what there is.
        s.holds = Holds::NoSettings;
        s.key_absent = true;
    } else {
        // No keys, no note, and the game has settings now: the file may mean that there were none,
        // but nothing in it says so.
        s.holds = Holds::Ambiguous;
    }
    note = parsed.note;
    return s;
}

struct Names {
    HeapVector<HeapText> names;
};

// The context is the Names that names_in hands to the listing.
void collect_name(const wchar_t* name, void* context) {
    static_cast<Names*>(context)->names.push_back(join_texts({name}));
}

// The names of the files in `folder` that match `pattern` and really begin
// with `stem` and end in ".reg" (a wildcard also matches short 8.3 names).
DWORD names_in(const wchar_t* folder, const wchar_t* pattern, const wchar_t* stem, Names& names) {
    Names found;
    // Names found before an error are still filtered and handed on, so a listing that fails
    // halfway shows what it did find, along with the error.
    const DWORD error = file_system().list(folder, pattern, collect_name, &found);
    for (HeapText& name : found.names)
        if (starts_with(name.get(), stem) && ends_with(name.get(), kRegExtension))
            names.names.push_back(static_cast<HeapText&&>(name));
    return error;
}

void add_earlier(const History& history, const wchar_t* name, Origin origin,
                 const TreeRead& current, HeapVector<Snapshot>& snapshots) {
    const HeapText path = join_texts({history.profile.get(), L"\\", name});
    // Only the checks in history_files need the note; here it is dropped, and a number that judge
    // took from it is cleared below.
    BackupNote note;
    snapshots.push_back(judge(path.get(), name, origin, current, note));
    // Earlier releases numbered nothing.
    snapshots.back().sequence = 0;
}

HeapVector<Snapshot> earlier_files(const History& history, const TreeRead& current, DWORD& error) {
    HeapVector<Snapshot> earlier;
    // The backup's own name is judged whatever has it: a folder there is told.
    const HeapText backup = join_texts({history.profile.get(), L"\\", kBackupFileName});
    // Anything but "not found" goes to judge, so a backup that exists but cannot be reached
    // appears in the list with its error.
    const DWORD there = file_system().facts(backup.get()).error;
    if (there != ERROR_FILE_NOT_FOUND)
        add_earlier(history, kBackupFileName, Origin::EarlierBackup, current, earlier);
    const struct {
        const wchar_t* stem;
        Origin origin;
    } kinds[] = {
        {kSetAsideStem, Origin::EarlierBackup},
        {kNewBackupStem, Origin::EarlierBackup},
        {kSavedStem, Origin::EarlierBeforeRestore},
    };
    // Among the files saved before a restore, those whose names end in this mark belong to a
    // restore that did not finish, and get an origin of their own.
    const HeapText unfinished_tail = join_texts({kInProgressMark, kRegExtension});
    for (const auto& kind : kinds) {
        Names names;
        const HeapText pattern = join_texts({kind.stem, L"*", kRegExtension});
        const DWORD listed = names_in(history.profile.get(), pattern.get(), kind.stem, names);
        // Only the first error is kept, and the other kinds are still listed.
        if (listed != ERROR_SUCCESS && error == ERROR_SUCCESS) error = listed;
        for (const HeapText& name : names.names) {
            Origin origin = kind.origin;
            if (origin == Origin::EarlierBeforeRestore &&
                ends_with(name.get(), unfinished_tail.get()))
                origin = Origin::EarlierUnfinished;
            add_earlier(history, name.get(), origin, current, earlier);
        }
    }
    // The kinds were gathered one after another; sorting puts them into one sequence by time.
    std::sort(earlier.begin(), earlier.end(), earlier_before);
    return earlier;
}

HeapVector<Snapshot> history_files(const History& history, const TreeRead& current, DWORD& error) {
    HeapVector<Snapshot> own;
    Names names;
    const HeapText pattern = join_texts({L"*", kRegExtension});
    const DWORD listed = names_in(history.folder.get(), pattern.get(), L"", names);
    // No folder yet: no history yet.
    if (listed != ERROR_SUCCESS && listed != ERROR_PATH_NOT_FOUND && error == ERROR_SUCCESS)
        error = listed;
    for (const HeapText& name : names.names) {
        const HeapText path = join_texts({history.folder.get(), L"\\", name.get()});
        BackupNote note;
        // The reference holds only until the next push_back, which may move the elements, so it is
        // used within this round alone.
        Snapshot& s = own.push_back(judge(path.get(), name.get(), Origin::Backup, current, note));
        std::uint32_t number = 0;
        const bool numbered = number_in_name(name.get(), number);
        // Without a history note the file keeps the origin passed to judge.
        if (note.history) s.origin = origin_of(note.reason);
        // The name and the note must give the same number: a snapshot whose note says 13, renamed
        // to carry 14, is turned down here. So is a file with a bare header, which has no note at
        // all.
        if (s.holds != Holds::NotBackup &&
            (!note.history || !numbered || number != note.sequence)) {
            // Not the program's snapshot under its own name: kept and
            // shown, never taken for a state the history knows.
            s.holds = Holds::NotBackup;
            // Cleared along with holds, so that no later step finds a state in a file that does
            // not count as one.
            s.key_absent = false;
            s.tree = {};
        }
        // The number in the name counts even for a file just turned down, so next_sequence goes
        // past it: a stray CSO2-000020-x.reg makes the next number at least 21.
        s.sequence = numbered ? number : 0;
    }
    std::sort(own.begin(), own.end(), history_before);
    return own;
}

// Local time is worked out from the one UTC reading, so both name the same moment; two separate
// readings could fall on either side of a second. Only if the conversion fails is the local clock
// read by itself.
void system_clock(SYSTEMTIME& local, SYSTEMTIME& utc) {
    GetSystemTime(&utc);
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) GetLocalTime(&local);
}

Clock g_clock = system_clock;

// Fills the width from the right with leading zeros and returns the place after it: 13 in six
// places gives 000013. Digits that do not fit are dropped, and no terminating zero is written.
wchar_t* put_digits(wchar_t* out, unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// CSO2-NNNNNN-YYYYMMDD-HHMMSS.reg
HeapText snapshot_name(std::uint32_t sequence, const SYSTEMTIME& local) {
    // Six digits, eight for the date, six for the time and two dashes make 22 characters; the
    // zeros after them end the text. Number 13 at 13:35:00 on 2027-01-04 gives
    // CSO2-000013-20270104-133500.reg.
    wchar_t text[32] = {};
    wchar_t* out = text;
    out = put_digits(out, sequence, kSequenceDigits);
    *out++ = L'-';
    out = put_digits(out, local.wYear, 4);
    out = put_digits(out, local.wMonth, 2);
    out = put_digits(out, local.wDay, 2);
    *out++ = L'-';
    out = put_digits(out, local.wHour, 2);
    out = put_digits(out, local.wMinute, 2);
    put_digits(out, local.wSecond, 2);
    return join_texts({kSnapshotStem, text, kRegExtension});
}

// A file already gone counts as removed. One that will not go is reported in the leftover fields,
// apart from the error that led here, so neither hides the other.
void discard(const wchar_t* partial, SnapshotWritten& written) {
    const DWORD error = retried([partial] { return file_system().remove(partial); });
    if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND) return;
    written.leftover = join_texts({partial});
    written.leftover_error = error;
}

// Clears path and name, so a failed result names no snapshot, but keeps the refusal, its place and
// any leftover that were set before.
SnapshotWritten failed(SnapshotWritten written, Step step, DWORD error) {
    written.step = step;
    written.error = error;
    written.path = {};
    written.name = {};
    return written;
}

// The bytes at `partial` are `bytes`, and they read as `tree` with `note`.
DWORD prove(const wchar_t* partial, const HeapVector<std::uint8_t>& bytes, const RegistryTree& tree,
            const BackupNote& note) {
    FileRead back;
    // The file was written a moment ago and may still be held open by a scanner, so the read is
    // tried again like a rename.
    const DWORD error = retried([&] {
        back = file_system().read(partial, bytes.size());
        return back.error;
    });
    if (error != ERROR_SUCCESS) return error;
    if (!same_bytes(back.bytes, bytes)) return ERROR_FILE_CORRUPT;
    // Equal bytes show that the disk kept what was written; parsing them shows that what was
    // written says the same as the tree and the note.
    const ParsedFile parsed = parse_registry_file({back.bytes.data(), back.bytes.size()});
    if (parsed.form != FileForm::Script || !same_tree(parsed.tree, tree) ||
        !same_note(parsed.note, note))
        return ERROR_FILE_CORRUPT;
    return ERROR_SUCCESS;
}

} // namespace

// Only puts the paths together; the folder is made by the first write that needs it.
History history_in(const wchar_t* profile) {
    History history;
    history.profile = join_texts({profile});
    history.folder = join_texts({profile, L"\\", kHistoryFolder});
    return history;
}

// Gives a History without paths when the profile cannot be found; list_history then reports
// ERROR_PATH_NOT_FOUND, and write_snapshot refuses to write.
History profile_history() {
    const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
    if (length == 0) return {};
    HeapText folder = HeapText::with_length(length);
    const DWORD got = GetEnvironmentVariableW(L"USERPROFILE", folder.data(), length);
    // The first call counts the terminating zero and the second does not, so a result as large as
    // the buffer means that the variable grew in between.
    if (got == 0 || got >= length) return {};
    // A trailing backslash would double in the joined names.
    if (got > 3 && folder.data()[got - 1] == L'\\') folder.data()[got - 1] = L'\0';
    return history_in(folder.get());
}

DWORD make_history_folder(const History& history) {
    // Makes only the last folder of the path; the profile itself must exist. A folder already
    // there is success, while a file of that name gives ERROR_DIRECTORY.
    if (CreateDirectoryW(history.folder.get(), nullptr)) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) return error;
    const DWORD attributes = GetFileAttributesW(history.folder.get());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? ERROR_SUCCESS : ERROR_DIRECTORY;
}

// Unlike history_files, this does not compare the name with the note: the sequence is the one the
// note gives.
Snapshot judge_snapshot(const wchar_t* path, const wchar_t* name, Origin origin,
                        const TreeRead& current) {
    BackupNote note;
    return judge(path, name, origin, current, note);
}

HeapVector<Snapshot> list_history(const History& history, const TreeRead& current, DWORD* error) {
    HeapVector<Snapshot> snapshots;
    DWORD first_error = ERROR_SUCCESS;
    if (history.profile.absent()) {
        first_error = ERROR_PATH_NOT_FOUND;
    } else {
        // Both parts share first_error, and an error in one does not keep the other from being
        // listed.
        HeapVector<Snapshot> earlier = earlier_files(history, current, first_error);
        HeapVector<Snapshot> own = history_files(history, current, first_error);
        snapshots.reserve(earlier.size() + own.size());
        for (Snapshot& s : earlier)
            snapshots.push_back(static_cast<Snapshot&&>(s));
        for (Snapshot& s : own)
            snapshots.push_back(static_cast<Snapshot&&>(s));
    }
    if (error) *error = first_error;
    return snapshots;
}

// The last suitable entry wins. Presets and the snapshots taken before a restore or a put-back are
// passed over. The pointer leads into the vector and holds only while that is unchanged; nullptr
// means that nothing suits.
const Snapshot* default_target(const HeapVector<Snapshot>& snapshots) {
    for (std::size_t i = snapshots.size(); i > 0; --i) {
        const Snapshot& s = snapshots[i - 1];
        if ((s.origin == Origin::Backup || s.origin == Origin::EarlierBackup) &&
            (s.holds == Holds::PlayersOwn || s.holds == Holds::NoSettings))
            return &s;
    }
    return nullptr;
}

// Ignores case, as Windows does with file names. The first match wins, so in a list from
// list_history a file from the profile folder comes before one of the same name in the history.
const Snapshot* named(const HeapVector<Snapshot>& snapshots, const wchar_t* name) {
    for (const Snapshot& s : snapshots)
        if (CompareStringOrdinal(s.name.get(), -1, name, -1, TRUE) == CSTR_EQUAL) return &s;
    return nullptr;
}

const Snapshot* equal_to_key(const HeapVector<Snapshot>& snapshots, const TreeRead& current,
                             bool backups_only) {
    // A key that could not be read is equal to nothing; otherwise a failed read could pass for a
    // key that is absent.
    if (current.error != ERROR_SUCCESS) return nullptr;
    for (std::size_t i = snapshots.size(); i > 0; --i) {
        const Snapshot& s = snapshots[i - 1];
        if (backups_only && s.origin != Origin::Backup && s.origin != Origin::EarlierBackup)
            continue;
        // A key that is there is compared by its whole tree, an absent one only with files that
        // stand for no settings. Ambiguous files match neither.
        if (current.present) {
            if ((s.holds == Holds::PlayersOwn || s.holds == Holds::Preset) &&
                same_tree(s.tree, current.tree))
                return &s;
        } else if (s.holds == Holds::NoSettings) {
            return &s;
        }
    }
    return nullptr;
}

// An empty list gives 1, since 0 stands for no number. The result can lie above kLargestSequence,
// which write_snapshot then refuses.
std::uint32_t next_sequence(const HeapVector<Snapshot>& snapshots) {
    std::uint32_t highest = 0;
    for (const Snapshot& s : snapshots)
        highest = std::max(highest, s.sequence);
    return highest + 1;
}

void use_clock(Clock clock) { g_clock = clock ? clock : system_clock; }

// The steps run from checks that touch no disk, through the temporary file and its proof, to the
// rename; the final name thus appears only on content already proven. The number passed in is
// where the search for a free name begins, so the name in the result tells which one was used.
SnapshotWritten write_snapshot(const History& history, const TreeRead& key, Reason why,
                               std::uint32_t sequence) {
    SnapshotWritten written;
    // Looked at before the plain error because a refusal also carries the place in the key that
    // caused it.
    if (key.refusal != Refusal::None) {
        written.refusal = key.refusal;
        written.where = join_texts({key.refused_at.get()});
        return failed(static_cast<SnapshotWritten&&>(written), Step::ReadKey, key.error);
    }
    if (key.error != ERROR_SUCCESS)
        return failed(static_cast<SnapshotWritten&&>(written), Step::ReadKey, key.error);
    if (why == Reason::Unknown || history.folder.absent() || sequence == 0 ||
        sequence > kLargestSequence)
        return failed(static_cast<SnapshotWritten&&>(written), Step::WriteFile,
                      ERROR_INVALID_PARAMETER);
    // An absent key is written as an empty tree with key_absent in its note; judge accepts a note
    // only where these two agree.
    const RegistryTree none;
    const RegistryTree& tree = key.present ? key.tree : none;
    TreeCheck check = check_tree(tree);
    if (check.refusal != Refusal::None) {
        written.refusal = check.refusal;
        written.where = static_cast<HeapText&&>(check.where);
        return failed(static_cast<SnapshotWritten&&>(written), Step::WriteFile, ERROR_INVALID_DATA);
    }

    BackupNote note;
    note.present = true;
    note.key_absent = !key.present;
    note.history = true;
    note.reason = why;
    g_clock(note.made, note.made_utc);
    note.made.wMilliseconds = note.made_utc.wMilliseconds = 0;
    note.made.wDayOfWeek = note.made_utc.wDayOfWeek = 0;
    note.sequence = sequence;
    // Every number has as many digits: one size stands for all.
    HeapVector<std::uint8_t> bytes = write_registry_file(tree, note);
    if (bytes.size() > kLargestScript) {
        written.refusal = Refusal::TooLarge;
        written.where = join_texts({kGameKey});
        return failed(static_cast<SnapshotWritten&&>(written), Step::WriteFile,
                      ERROR_FILE_TOO_LARGE);
    }
    // Made only after the checks above, so a refused key leaves no empty folder behind.
    const DWORD folder_error = make_history_folder(history);
    if (folder_error != ERROR_SUCCESS)
        return failed(static_cast<SnapshotWritten&&>(written), Step::WriteFile, folder_error);

    // The time stays the same from try to try and only the number moves on: if the name with 13 is
    // taken, the next one has 14 and the same date.
    for (std::uint32_t tries = 0; tries < kNumberTries && note.sequence <= kLargestSequence;
         ++tries, ++note.sequence) {
        HeapText name = snapshot_name(note.sequence, note.made);
        HeapText path = join_texts({history.folder.get(), L"\\", name.get()});
        const HeapText partial = join_texts({path.get(), kPartialExtension});
        const DWORD there = file_system().facts(path.get()).error;
        if (there == ERROR_SUCCESS) continue;
        if (there != ERROR_FILE_NOT_FOUND)
            return failed(static_cast<SnapshotWritten&&>(written), Step::WriteFile, there);

        // The note inside the file holds the number, so a new number needs new bytes; with the old
        // ones history_files would find name and note at odds.
        if (tries > 0) bytes = write_registry_file(tree, note);
        const WriteOutcome made =
            file_system().create_new(partial.get(), {bytes.data(), bytes.size()});
        // A .partial a power cut left behind is no snapshot, and stays.
        if (!made.ok && taken(made.error)) continue;
        if (!made.ok)
            return failed(static_cast<SnapshotWritten&&>(written), Step::WriteFile, made.error);

        // What the disk gives back is what counts: a file cut short or
        // changed on its way is found here, before it has a name.
        const DWORD proven = prove(partial.get(), bytes, tree, note);
        if (proven != ERROR_SUCCESS) {
            discard(partial.get(), written);
            return failed(static_cast<SnapshotWritten&&>(written), Step::VerifyFile, proven);
        }
        // MoveFileEx without MOVEFILE_REPLACE_EXISTING never replaces.
        const DWORD moved = retried([&] { return file_system().move(partial.get(), path.get()); });
        // Another process can take the name between the check above and the rename. The temporary
        // file carries the old number, so it is discarded in either case.
        if (moved != ERROR_SUCCESS) {
            discard(partial.get(), written);
            if (taken(moved)) continue;
            return failed(static_cast<SnapshotWritten&&>(written), Step::NameFile, moved);
        }
        // A rename that said yes and did nothing is not taken on its word.
        const FileFacts named_facts = file_system().facts(path.get());
        if (named_facts.error != ERROR_SUCCESS || named_facts.size != bytes.size())
            return failed(static_cast<SnapshotWritten&&>(written), Step::NameFile,
                          named_facts.error != ERROR_SUCCESS ? named_facts.error
                                                             : ERROR_FILE_CORRUPT);
        // A success can still report a leftover, from an earlier try whose temporary file could
        // not be removed.
        written.path = static_cast<HeapText&&>(path);
        written.name = static_cast<HeapText&&>(name);
        return written;
    }
    // Reached when the tries or the numbers ran out with the names still taken.
    return failed(static_cast<SnapshotWritten&&>(written), Step::WriteFile, ERROR_FILE_EXISTS);
}

bool plain_reg_name(const wchar_t* name) {
    if (!name) return false;
    const int length = lstrlenW(name);
    // More than four characters means that something stands before ".reg"; the upper limit, 240,
    // leaves room for what is added around the name.
    if (length <= 4 || length > MAX_PATH - 20 || !ends_with(name, kRegExtension)) return false;
    if (name[0] == L' ' || name[0] == L'.') return false;
    for (int i = 0; i < length; ++i) {
        const wchar_t c = name[i];
        if (c < 0x20 || c > 0x7e) return false;
        // Without separators and colons the name cannot lead out of the folder it is joined to,
        // and without wildcards it stands for one file.
        for (const wchar_t* bad = L"<>:\"/\\|?*"; *bad; ++bad)
            if (c == *bad) return false;
        if (c == L'.' && i + 1 < length && name[i + 1] == L'.') return false;
    }
    return true;
}

bool earlier_unfinished_answered(const History& history, const wchar_t* name) {
    if (!plain_reg_name(name) || history.folder.absent()) return false;
    const HeapText record =
        join_texts({history.folder.get(), L"\\", kAnsweredStem, name, kAnsweredExtension});
    // Only the record's existence counts, not its content. An error of whatever kind reads as not
    // answered.
    return file_system().facts(record.get()).error == ERROR_SUCCESS;
}

DWORD record_earlier_unfinished_answered(const History& history, const wchar_t* name) {
    if (!plain_reg_name(name) || history.folder.absent()) return ERROR_INVALID_NAME;
    const DWORD folder_error = make_history_folder(history);
    if (folder_error != ERROR_SUCCESS) return folder_error;
    const HeapText record =
        join_texts({history.folder.get(), L"\\", kAnsweredStem, name, kAnsweredExtension});
    // The file is empty because its name says it all: for X.reg it is answered-X.reg.txt, which
    // does not end in ".reg" and so stays out of the history's list.
    const WriteOutcome made = file_system().create_new(record.get(), {});
    // Answered before: the record that is there says the same.
    if (!made.ok && taken(made.error)) return ERROR_SUCCESS;
    return made.ok ? ERROR_SUCCESS : made.error;
}

} // namespace vorlane::backup
