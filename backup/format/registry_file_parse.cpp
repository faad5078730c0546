#include "backup/format/registry_file.h"

#include <string_view>

namespace vorlane::backup {
namespace {

constexpr std::wstring_view kHeader = L"Windows Registry Editor Version 5.00";
constexpr std::wstring_view kRoot = L"HKEY_CURRENT_USER\\";
constexpr std::wstring_view kNoteStart = L"; vorlane-backup ";
constexpr std::wstring_view kHistoryStart = L"; vorlane-history ";

struct ReasonWord {
    Reason reason;
    const wchar_t* word;
};
constexpr ReasonWord kReasonWords[] = {
    {Reason::Backup, L"backup"},
    {Reason::BeforeRestore, L"before-restore"},
    {Reason::BeforePutBack, L"before-put-back"},
};

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

int hex_digit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

bool take(std::wstring_view& s, std::wstring_view start) {
    if (!s.starts_with(start)) return false;
    s.remove_prefix(start.size());
    return true;
}

// The text of a file's lines, each without its line end: CR LF or LF after
// every line, the last one included (a file cut short ends without one).
// A NUL or a CR that ends no line is no text of a script.
class Lines {
  public:
    // Returns the 1-based number of the faulty line, or 0.
    std::size_t split(std::span<const std::uint8_t> bytes) {
        units_ = HeapArray<wchar_t>((bytes.size() - 2) / 2);
        for (std::size_t i = 0; i < units_.size(); ++i)
            units_[i] = static_cast<wchar_t>(bytes[2 + 2 * i] | bytes[3 + 2 * i] << 8);
        std::size_t start = 0;
        for (std::size_t i = 0; i < units_.size(); ++i) {
            const wchar_t c = units_[i];
            if (c == L'\0') return lines_.size() + 1;
            if (c == L'\r' && (i + 1 == units_.size() || units_[i + 1] != L'\n'))
                return lines_.size() + 1;
            if (c != L'\n') continue;
            std::size_t end = i;
            if (end > start && units_[end - 1] == L'\r') --end;
            lines_.push_back(std::wstring_view(units_.data() + start, end - start));
            start = i + 1;
        }
        if (start != units_.size()) return lines_.size() + 1;
        return 0;
    }
    std::size_t size() const { return lines_.size(); }
    std::wstring_view operator[](std::size_t i) const { return lines_[i]; }

  private:
    HeapArray<wchar_t> units_;
    HeapVector<std::wstring_view> lines_;
};

// A quoted name or string from just after its opening quote: up to the
// closing quote, with regedit's escapes undone (\\ and \", and the \r and \n
// that reg export writes for line breaks). False for any other escape or a
// missing closing quote.
bool quoted(std::wstring_view& s, HeapVector<wchar_t>& text) {
    while (!s.empty()) {
        wchar_t c = s.front();
        s.remove_prefix(1);
        if (c == L'"') return true;
        if (c == L'\\') {
            if (s.empty()) return false;
            switch (s.front()) {
            case L'\\':
                c = L'\\';
                break;
            case L'"':
                c = L'"';
                break;
            case L'r':
                c = L'\r';
                break;
            case L'n':
                c = L'\n';
                break;
            default:
                return false;
            }
            s.remove_prefix(1);
        }
        text.push_back(c);
    }
    return false;
}

bool digits(std::wstring_view& s, std::size_t count, unsigned& value) {
    if (s.size() < count) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (s[i] < L'0' || s[i] > L'9') return false;
        value = value * 10 + (s[i] - L'0');
    }
    s.remove_prefix(count);
    return true;
}

// "YYYY-MM-DD HH:MM:SS", a date the calendar has. (Wine's
// SystemTimeToFileTime takes February 29th of any year, so the days are
// counted here.)
bool parse_time(std::wstring_view& s, SYSTEMTIME& time) {
    unsigned year, month, day, hour, minute, second;
    if (!digits(s, 4, year) || !take(s, L"-") || !digits(s, 2, month) || !take(s, L"-") ||
        !digits(s, 2, day) || !take(s, L" ") || !digits(s, 2, hour) || !take(s, L":") ||
        !digits(s, 2, minute) || !take(s, L":") || !digits(s, 2, second))
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const unsigned days[] = {31, leap ? 29u : 28u, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > days[month - 1] || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    // There and back again gives the day of the week.
    FILETIME file_time;
    return SystemTimeToFileTime(&t, &file_time) && FileTimeToSystemTime(&file_time, &time);
}

// "; vorlane-backup YYYY-MM-DD HH:MM:SS key-present" (or key-absent).
bool parse_note(std::wstring_view s, BackupNote& note) {
    if (!take(s, kNoteStart) || !parse_time(s, note.made)) return false;
    if (s == L" key-present") {
        note.key_absent = false;
    } else if (s == L" key-absent") {
        note.key_absent = true;
    } else {
        return false;
    }
    note.present = true;
    return true;
}

// "; vorlane-history NNNNNN YYYY-MM-DD HH:MM:SSZ REASON".
bool parse_history(std::wstring_view s, BackupNote& note) {
    unsigned sequence = 0;
    if (!take(s, kHistoryStart) || !digits(s, kSequenceDigits, sequence) || !take(s, L" ") ||
        !parse_time(s, note.made_utc) || !take(s, L"Z "))
        return false;
    for (const ReasonWord& entry : kReasonWords) {
        if (s == entry.word) {
            note.sequence = sequence;
            note.reason = entry.reason;
            note.history = true;
            return true;
        }
    }
    return false;
}

// A key's path: the full one below HKEY_CURRENT_USER, no empty name in it.
bool key_path(std::wstring_view path) {
    if (path.size() <= kRoot.size()) return false;
    if (CompareStringOrdinal(path.data(), static_cast<int>(kRoot.size()), kRoot.data(),
                             static_cast<int>(kRoot.size()), TRUE) != CSTR_EQUAL)
        return false;
    if (path.back() == L'\\') return false;
    return path.find(L"\\\\") == std::wstring_view::npos;
}

HeapText to_text(std::wstring_view s) {
    HeapText text = HeapText::with_length(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        text.data()[i] = s[i];
    return text;
}

class Parser {
  public:
    explicit Parser(const Lines& lines) : lines_(lines) {}

    ParsedFile run() {
        if (lines_.size() == 0 || lines_[0] != kHeader) return fail(1);
        for (line_ = 1; line_ < lines_.size(); ++line_) {
            const std::wstring_view line = lines_[line_];
            bool ok = true;
            if (line.find_first_not_of(L" \t") == std::wstring_view::npos) {
                // a blank line
            } else if (line.front() == L';') {
                ok = comment(line);
            } else if (line.front() == L'[') {
                ok = key(line);
            } else if (line.front() == L'"' || line.front() == L'@') {
                ok = value(line);
            } else {
                ok = false;
            }
            if (!ok) return fail(line_ + 1);
        }
        // The note and the file agree: a key that was absent left no keys.
        if (result_.note.present && result_.note.key_absent != result_.tree.keys.empty())
            return fail(3);
        result_.form = FileForm::Script;
        return std::move(result_);
    }

  private:
    ParsedFile fail(std::size_t line) {
        ParsedFile failed;
        failed.error_line = line;
        return failed;
    }

    // The program writes its note right after the version line and its
    // blank line, and nowhere else: a note line anywhere else is a fault.
    bool comment(std::wstring_view line) {
        if (line.starts_with(kHistoryStart))
            return line_ == 3 && result_.note.present && parse_history(line, result_.note);
        if (!line.starts_with(kNoteStart)) return true;
        return line_ == 2 && lines_[1].empty() && parse_note(line, result_.note);
    }

    bool key(std::wstring_view line) {
        if (line.back() != L']') return false;
        // (Not substr: its range check would bring in the exception machinery.)
        const std::wstring_view path(line.data() + 1, line.size() - 2);
        // [-...] deletes a key: no part of a backup.
        if (!key_path(path)) return false;
        HeapText text = to_text(path);
        for (std::size_t i = 0; i < result_.tree.keys.size(); ++i) {
            if (same_name(result_.tree.keys[i].path.get(), text.get())) {
                key_ = i;
                return true;
            }
        }
        RegistryKey& added = result_.tree.keys.push_back({});
        added.path = std::move(text);
        key_ = result_.tree.keys.size() - 1;
        return true;
    }

    bool value(std::wstring_view line) {
        if (key_ == kNoKey) return false;
        HeapVector<wchar_t> name;
        const bool default_value = take(line, L"@");
        if (!default_value && (!take(line, L"\"") || !quoted(line, name))) return false;
        name.push_back(L'\0');
        if (!take(line, L"=")) return false;
        RegistryValue parsed;
        parsed.name = join_texts({name.data()});
        if (take(line, L"\"")) {
            HeapVector<wchar_t> text;
            if (!quoted(line, text) || !line.empty()) return false;
            text.push_back(L'\0');
            parsed.type = REG_SZ;
            for (wchar_t c : text) {
                parsed.data.push_back(static_cast<std::uint8_t>(c & 0xff));
                parsed.data.push_back(static_cast<std::uint8_t>(c >> 8));
            }
        } else if (take(line, L"dword:")) {
            if (line.size() != 8) return false;
            std::uint32_t number = 0;
            for (wchar_t c : line) {
                const int digit = hex_digit(c);
                if (digit < 0) return false;
                number = number << 4 | static_cast<std::uint32_t>(digit);
            }
            parsed.type = REG_DWORD;
            for (int i = 0; i < 4; ++i)
                parsed.data.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
        } else if (take(line, L"hex:")) {
            parsed.type = REG_BINARY;
            if (!hex_bytes(line, parsed.data)) return false;
        } else if (take(line, L"hex(")) {
            // hex(N): with N the type in 1 to 8 hex digits.
            std::uint32_t type = 0;
            std::size_t count = 0;
            for (; count < line.size() && hex_digit(line[count]) >= 0; ++count)
                type = type << 4 | static_cast<std::uint32_t>(hex_digit(line[count]));
            if (count == 0 || count > 8) return false;
            line.remove_prefix(count);
            if (!take(line, L"):")) return false;
            parsed.type = type;
            if (!hex_bytes(line, parsed.data)) return false;
        } else {
            // "name"=- deletes a value: no part of a backup.
            return false;
        }
        RegistryKey& key = result_.tree.keys[key_];
        for (RegistryValue& existing : key.values) {
            if (same_name(existing.name.get(), parsed.name.get())) {
                // Named twice, the later one is what an import leaves.
                existing = std::move(parsed);
                return true;
            }
        }
        key.values.push_back(std::move(parsed));
        return true;
    }

    // Two-digit bytes separated by commas; after a comma a backslash may end
    // the line, and the next line, after blanks, goes on. Nothing at all is
    // a value of no bytes.
    bool hex_bytes(std::wstring_view line, HeapVector<std::uint8_t>& data) {
        if (line.empty()) return true;
        for (;;) {
            if (line.size() < 2) return false;
            const int high = hex_digit(line[0]), low = hex_digit(line[1]);
            if (high < 0 || low < 0) return false;
            data.push_back(static_cast<std::uint8_t>(high << 4 | low));
            line.remove_prefix(2);
            if (line.empty()) return true;
            if (!take(line, L",")) return false;
            if (line == L"\\") {
                // The fault of a continuation that never comes is its own line's.
                if (line_ + 1 == lines_.size()) return false;
                line = lines_[++line_];
                while (!line.empty() && is_blank(line.front()))
                    line.remove_prefix(1);
            }
        }
    }

    static constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);
    const Lines& lines_;
    ParsedFile result_;
    std::size_t line_ = 0;
    std::size_t key_ = kNoKey;
};

bool same_bytes(std::span<const std::uint8_t> bytes, std::string_view form) {
    if (bytes.size() != form.size()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != static_cast<std::uint8_t>(form[i])) return false;
    return true;
}

} // namespace

const wchar_t* reason_word(Reason reason) {
    for (const ReasonWord& entry : kReasonWords)
        if (entry.reason == reason) return entry.word;
    return L"";
}

ParsedFile parse_registry_file(std::span<const std::uint8_t> bytes) {
    for (std::string_view form : kBareRegedit4Forms) {
        if (same_bytes(bytes, form)) {
            ParsedFile bare;
            bare.form = FileForm::BareRegedit4;
            return bare;
        }
    }
    ParsedFile invalid;
    invalid.error_line = 1;
    // UTF-16LE with its mark, whole characters only.
    if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes[0] != 0xff || bytes[1] != 0xfe)
        return invalid;
    Lines lines;
    if (const std::size_t fault = lines.split(bytes)) {
        invalid.error_line = fault;
        return invalid;
    }
    return Parser(lines).run();
}

} // namespace vorlane::backup
