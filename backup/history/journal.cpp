/*
 * Keeps a small text file that records a restore under way: whether it is full or an import, and
 * the two file names, before and target, that go with it. write_journal creates the file, reads it
 * back and has it removed if the proof fails; read_journal later tells a readable journal from an
 * unreadable one or none; remove_journal deletes it. journal_bytes builds the form and
 * parse_journal takes it apart with no leeway, so the two must change together.
 */
#include "backup/history/journal.h"

#include "backup/history/retry.h"
#include "platform/file_system.h"

#include <cstdint>
#include <string_view>

namespace vorlane::backup {
namespace {

// These texts are compared byte for byte on reading, so changing one makes journals already on
// disk unreadable.
constexpr std::string_view kFirstLine = "vorlane-backup restore journal 1";
constexpr std::string_view kFull = "kind full";
constexpr std::string_view kImport = "kind import";
constexpr std::string_view kBefore = "before ";
constexpr std::string_view kTarget = "target ";
// Four short lines; anything longer is no journal of the program's.
constexpr std::size_t kLargestJournal = 4096;

HeapText journal_path(const History& history) {
    return join_texts({history.folder.get(), L"\\", kJournalName});
}

void put(HeapVector<std::uint8_t>& out, std::string_view text) {
    out.append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The cast keeps only the low byte of a character, so the name must have passed plain_reg_name
// first, as write_journal sees to.
void put_line(HeapVector<std::uint8_t>& out, std::string_view start, const wchar_t* name) {
    put(out, start);
    // A plain name is ASCII (plain_reg_name).
    for (const wchar_t* c = name; *c; ++c)
        out.push_back(static_cast<std::uint8_t>(*c));
    put(out, "\r\n");
}

HeapVector<std::uint8_t> journal_bytes(bool full, const wchar_t* before, const wchar_t* target) {
    HeapVector<std::uint8_t> out;
    put(out, kFirstLine);
    put(out, "\r\n");
    put(out, full ? kFull : kImport);
    put(out, "\r\n");
    put_line(out, kBefore, before);
    put_line(out, kTarget, target);
    return out;
}

// The next line of `rest`, which must end in CR LF; false where it does not.
bool take_line(std::string_view& rest, std::string_view& line) {
    const std::size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) return false;
    line = std::string_view(rest.data(), end);
    // Steps past the line and its two end bytes: for "kind full" `end` is 9 and 11 bytes go.
    // `line` still points into the caller's bytes and is good only as long as they are.
    rest.remove_prefix(end + 2);
    return true;
}

// A line `start` + a plain file name, the name in `name`.
bool name_line(std::string_view line, std::string_view start, HeapText& name) {
    if (!line.starts_with(start)) return false;
    const std::string_view text(line.data() + start.size(), line.size() - start.size());
    // Going through unsigned char turns a byte E9 into U+00E9, where a signed char would give
    // U+FFE9. `name` is left alone unless plain_reg_name accepts the result.
    HeapText wide = HeapText::with_length(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        wide.data()[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    if (!plain_reg_name(wide.get())) return false;
    name = static_cast<HeapText&&>(wide);
    return true;
}

// Exactly the form write_journal writes, or nothing: a journal cut short
// anywhere lacks its last CR LF.
bool parse_journal(const HeapVector<std::uint8_t>& bytes, Journal& journal) {
    std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string_view first, kind, before, target;
    // Four lines and nothing after them: a file that stops within its target line has no fourth CR
    // LF, and extra bytes leave `rest` not empty. Both are refused.
    if (!take_line(rest, first) || !take_line(rest, kind) || !take_line(rest, before) ||
        !take_line(rest, target) || !rest.empty())
        return false;
    if (first != kFirstLine || (kind != kFull && kind != kImport)) return false;
    // When the target line is refused, journal.before is already filled, so the names count only
    // where this function returns true.
    if (!name_line(before, kBefore, journal.before) || !name_line(target, kTarget, journal.target))
        return false;
    journal.full = kind == kFull;
    return true;
}

bool same_bytes(const HeapVector<std::uint8_t>& a, const HeapVector<std::uint8_t>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

} // namespace

Journal read_journal(const History& history) {
    Journal journal;
    if (history.folder.absent()) return journal;
    journal.path = journal_path(history);
    const FileFacts facts = file_system().facts(journal.path.get());
    if (facts.error == ERROR_FILE_NOT_FOUND) return journal;
    // Set ahead, so that the returns below report Unreadable unless the parse succeeds. Unreadable
    // with error ERROR_SUCCESS means that the bytes were read but do not have the journal's form.
    journal.state = JournalState::Unreadable;
    if (facts.error != ERROR_SUCCESS) {
        journal.error = facts.error;
        return journal;
    }
    if (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        journal.error = ERROR_DIRECTORY;
        return journal;
    }
    FileRead read;
    journal.error = retried([&] {
        read = file_system().read(journal.path.get(), kLargestJournal);
        return read.error;
    });
    if (journal.error != ERROR_SUCCESS) return journal;
    if (parse_journal(read.bytes, journal)) journal.state = JournalState::Readable;
    return journal;
}

DWORD write_journal(const History& history, bool full, const wchar_t* before,
                    const wchar_t* target) {
    if (history.folder.absent()) return ERROR_PATH_NOT_FOUND;
    // Tested before the folder or file is made, so a refused name leaves nothing behind. name_line
    // applies the same test on reading.
    if (!plain_reg_name(before) || !plain_reg_name(target)) return ERROR_INVALID_NAME;
    const DWORD folder_error = make_history_folder(history);
    if (folder_error != ERROR_SUCCESS) return folder_error;
    const HeapText path = journal_path(history);
    const HeapVector<std::uint8_t> bytes = journal_bytes(full, before, target);
    // CREATE_NEW: a journal that is there is one of a restore not finished,
    // and is judged before anything else happens.
    const WriteOutcome made = file_system().create_new(path.get(), {bytes.data(), bytes.size()});
    // Returns without remove_journal: the file under this name may be the journal of an earlier
    // restore, which must stay.
    if (!made.ok) return made.error;
    FileRead back;
    DWORD error = retried([&] {
        back = file_system().read(path.get(), kLargestJournal);
        return back.error;
    });
    if (error == ERROR_SUCCESS && !same_bytes(back.bytes, bytes)) error = ERROR_FILE_CORRUPT;
    if (error == ERROR_SUCCESS) {
        Journal journal;
        // Equal bytes show that the disk kept what was written; parsing them shows that
        // read_journal will accept them and yield the same kind and names, compared here with
        // case.
        if (!parse_journal(back.bytes, journal) || journal.full != full ||
            CompareStringOrdinal(journal.before.get(), -1, before, -1, FALSE) != CSTR_EQUAL ||
            CompareStringOrdinal(journal.target.get(), -1, target, -1, FALSE) != CSTR_EQUAL)
            error = ERROR_FILE_CORRUPT;
    }
    // A journal not proven must not stand: the key is not touched without one.
    if (error != ERROR_SUCCESS) remove_journal(history);
    // The caller gets the reason the proof failed, not the outcome of the removal.
    return error;
}

DWORD remove_journal(const History& history) {
    if (history.folder.absent()) return ERROR_SUCCESS;
    const HeapText path = journal_path(history);
    const DWORD error = retried([&] { return file_system().remove(path.get()); });
    // A journal already gone is the result wanted, so calling this twice, or with no journal
    // written, succeeds.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return ERROR_SUCCESS;
    return error;
}

} // namespace vorlane::backup
