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

// The first `length` units (not substr: its range check would bring in the
// exception machinery).
std::wstring_view head(std::wstring_view s, std::size_t length) {
    return std::wstring_view(s.data(), length);
}

// A key's path: the full one below HKEY_CURRENT_USER.
bool key_path(std::wstring_view path) {
    return path.size() > kRoot.size() && same_name(head(path, kRoot.size()), kRoot);
}

// The levels of a key's path below HKEY_CURRENT_USER.
std::size_t depth(std::wstring_view path) {
    std::size_t levels = 0;
    for (wchar_t c : path)
        levels += c == L'\\';
    return levels;
}

// The path of a key line ("[path]"), or an empty one.
std::wstring_view key_line_path(std::wstring_view line) {
    if (line.size() < 2 || line.front() != L'[' || line.back() != L']') return {};
    return std::wstring_view(line.data() + 1, line.size() - 2);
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
        // Parents count from the shallowest key named on: an import creates
        // those the file does not name.
        for (std::size_t i = 1; i < lines_.size(); ++i) {
            const std::wstring_view path = key_line_path(lines_[i]);
            if (key_path(path) && depth(path) < shallowest_) shallowest_ = depth(path);
        }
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
            if (!ok) return refuse(refused_, line_ + 1, std::move(refused_at_));
        }
        // The note and the file agree: a key that was absent left no keys.
        if (result_.note.present && result_.note.key_absent != result_.tree.keys.empty())
            return fail(3);
        TreeCheck check = check_tree(result_.tree);
        if (check.refusal != Refusal::None) {
            std::size_t line = key_lines_[check.key];
            if (check.value != TreeCheck::kKeyItself)
                line = value_line(check.key, result_.tree.keys[check.key].values[check.value]);
            return refuse(check.refusal, line, std::move(check.where));
        }
        result_.form = FileForm::Script;
        return std::move(result_);
    }

  private:
    ParsedFile fail(std::size_t line) {
        ParsedFile failed;
        failed.error_line = line;
        return failed;
    }
    ParsedFile refuse(Refusal refusal, std::size_t line, HeapText where) {
        ParsedFile refused = fail(line);
        refused.refusal = refusal;
        refused.where = std::move(where);
        return refused;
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
        // [-...] deletes a key: no part of a backup.
        const std::wstring_view path = key_line_path(line);
        if (!key_path(path)) return false;
        // Each parent's path (up to a backslash) and its hash, on the way
        // to the key's own: parents_[n] is the parent n levels below
        // HKEY_CURRENT_USER.
        parents_.clear();
        NameHash hash;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i] == L'\\') {
                if (i + 1 == path.size() || path[i + 1] == L'\\') {
                    refused_ = Refusal::EmptyKeyName;
                    refused_at_ = to_text(path);
                    return false;
                }
                parents_.push_back({i, hash.value()});
            }
            hash.add(path[i]);
        }
        key_ = find_key_at(path, hash.value());
        if (key_ != kNoKey) return true;
        // Parents the file has not named (yet): those below the deepest one
        // there, down from the shallowest level a key is named at, where
        // every key named has all its parents.
        std::size_t there = parents_.size();
        while (there > shallowest_ && !parent_there(path, parents_[there - 1]))
            --there;
        for (std::size_t level = there; level < parents_.size(); ++level)
            add_key(head(path, parents_[level].length), parents_[level].hash);
        key_ = add_key(path, hash.value());
        return true;
    }

    struct Parent {
        std::size_t length;
        std::uint32_t hash;
    };
    bool parent_there(std::wstring_view path, const Parent& parent) const {
        return find_key_at(head(path, parent.length), parent.hash) != kNoKey;
    }

    std::size_t find_key_at(std::wstring_view path, std::uint32_t hash) const {
        const auto is = [&](std::size_t n) {
            return same_name(std::wstring_view(result_.tree.keys[n].path.get()), path);
        };
        const std::size_t found = keys_.find(hash, is);
        return found == NameTable::kNone ? kNoKey : found;
    }

    std::size_t add_key(std::wstring_view path, std::uint32_t hash) {
        RegistryKey& added = result_.tree.keys.push_back({});
        added.path = to_text(path);
        const std::size_t number = result_.tree.keys.size() - 1;
        keys_.add(hash, number);
        key_lines_.push_back(line_ + 1);
        return number;
    }

    // Values are found by their key and name together.
    static std::uint32_t value_hash(std::size_t key, const wchar_t* name) {
        return name_hash(name) ^ static_cast<std::uint32_t>(key) * 0x9e3779b9u;
    }
    std::size_t find_value_at(std::size_t key, const wchar_t* name, std::uint32_t hash) const {
        const auto is = [&](std::size_t n) {
            const ValueAt& at = values_at_[n];
            return at.key == key &&
                   same_name(result_.tree.keys[key].values[at.value].name.get(), name);
        };
        return values_.find(hash, is);
    }
    std::size_t value_line(std::size_t key, const RegistryValue& value) const {
        const wchar_t* name = value.name.get();
        const std::size_t found = find_value_at(key, name, value_hash(key, name));
        return found == NameTable::kNone ? 0 : values_at_[found].line;
    }

    bool value(std::wstring_view line) {
        if (key_ == kNoKey) return false;
        const std::size_t first_line = line_ + 1; // before any continuation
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
        const std::uint32_t hash = value_hash(key_, parsed.name.get());
        const std::size_t found = find_value_at(key_, parsed.name.get(), hash);
        if (found != NameTable::kNone) {
            // Named twice, the later one is what an import leaves.
            ValueAt& at = values_at_[found];
            at.line = first_line;
            key.values[at.value] = std::move(parsed);
            return true;
        }
        values_.add(hash, values_at_.size());
        values_at_.push_back({key_, key.values.size(), first_line});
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

    struct ValueAt {
        std::size_t key, value; // the places of the key and of the value in it
        std::size_t line;       // the line that set it last
    };

    static constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);
    const Lines& lines_;
    ParsedFile result_;
    std::size_t line_ = 0;
    std::size_t key_ = kNoKey;
    std::size_t shallowest_ = static_cast<std::size_t>(-1);
    HeapVector<Parent> parents_;
    Refusal refused_ = Refusal::None; // why a line failed, where a limit says it
    HeapText refused_at_;
    NameTable keys_;                    // the keys' paths
    HeapVector<std::size_t> key_lines_; // the line that named each key (or its first subkey)
    NameTable values_;                  // the values, by key and name
    HeapVector<ValueAt> values_at_;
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
