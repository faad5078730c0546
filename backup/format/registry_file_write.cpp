#include "backup/format/registry_file.h"

#include "presets/registry_script.h"

namespace vorlane::backup {
namespace {

// UTF-16LE text with the column of the line being written.
class Output {
  public:
    void put(wchar_t c) {
        bytes_.push_back(static_cast<std::uint8_t>(c & 0xff));
        bytes_.push_back(static_cast<std::uint8_t>(c >> 8));
        ++column_;
    }
    void text(std::wstring_view s) {
        for (wchar_t c : s)
            put(c);
    }
    void end_line() {
        put(L'\r');
        put(L'\n');
        column_ = 0;
    }
    void number(unsigned value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            put(static_cast<wchar_t>(regscript::kHexDigits[(value >> shift) & 0xf]));
    }
    void decimal(unsigned value, int digits) {
        wchar_t out[10] = {};
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[i] = static_cast<wchar_t>(L'0' + value % 10);
        text({out, static_cast<std::size_t>(digits)});
    }
    std::size_t column() const { return column_; }
    HeapVector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    HeapVector<std::uint8_t> bytes_;
    std::size_t column_ = 0;
};

// What regedit escapes in a quoted name or string. A line break would end
// the line: reg export writes it as \r or \n (only a name can hold one
// here; a string with one is written in hex).
void escaped(Output& out, std::wstring_view text) {
    for (wchar_t c : text) {
        switch (c) {
        case L'\\':
            out.text(L"\\\\");
            break;
        case L'"':
            out.text(L"\\\"");
            break;
        case L'\r':
            out.text(L"\\r");
            break;
        case L'\n':
            out.text(L"\\n");
            break;
        default:
            out.put(c);
        }
    }
}

wchar_t unit(const HeapVector<std::uint8_t>& data, std::size_t i) {
    return static_cast<wchar_t>(data[2 * i] | data[2 * i + 1] << 8);
}

// Whether a REG_SZ value reads back exactly from "text": whole UTF-16
// characters, one NUL at the end and none before it. A line break is kept
// out too: not every registry editor reads \r and \n back, and every one
// reads hex(1) as the bytes it lists.
bool plain_string(const RegistryValue& value) {
    const HeapVector<std::uint8_t>& data = value.data;
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    const std::size_t units = data.size() / 2;
    if (unit(data, units - 1) != L'\0') return false;
    for (std::size_t i = 0; i + 1 < units; ++i) {
        const wchar_t c = unit(data, i);
        if (c == L'\0' || c == L'\r' || c == L'\n') return false;
    }
    return true;
}

void write_value(Output& out, const RegistryValue& value) {
    const std::wstring_view name = value.name.get();
    if (name.empty()) {
        out.put(L'@');
    } else {
        out.put(L'"');
        escaped(out, name);
        out.put(L'"');
    }
    out.put(L'=');
    const HeapVector<std::uint8_t>& data = value.data;
    if (value.type == REG_SZ && plain_string(value)) {
        out.put(L'"');
        for (std::size_t i = 0; i + 1 < data.size() / 2; ++i) {
            const wchar_t c = unit(data, i);
            escaped(out, {&c, 1});
        }
        out.put(L'"');
    } else if (value.type == REG_DWORD && data.size() == 4) {
        out.text(L"dword:");
        out.number(data[0] | data[1] << 8 | data[2] << 16 | static_cast<unsigned>(data[3]) << 24,
                   8);
    } else {
        if (value.type == REG_BINARY) {
            out.text(L"hex:");
        } else {
            out.text(L"hex(");
            int digits = 1;
            while (digits < 8 && value.type >> (4 * digits))
                ++digits;
            out.number(value.type, digits);
            out.text(L"):");
        }
        const auto put_char = [&out](char c) { out.put(static_cast<wchar_t>(c)); };
        const auto break_line = [&out] { out.end_line(); };
        regscript::hex_bytes({data.data(), data.size()}, out.column(), put_char, break_line);
    }
    out.end_line();
}

void write_time(Output& out, const SYSTEMTIME& t) {
    out.decimal(t.wYear, 4);
    out.put(L'-');
    out.decimal(t.wMonth, 2);
    out.put(L'-');
    out.decimal(t.wDay, 2);
    out.put(L' ');
    out.decimal(t.wHour, 2);
    out.put(L':');
    out.decimal(t.wMinute, 2);
    out.put(L':');
    out.decimal(t.wSecond, 2);
}

void write_note(Output& out, const BackupNote& note) {
    out.text(L"; vorlane-backup ");
    write_time(out, note.made);
    out.text(note.key_absent ? L" key-absent" : L" key-present");
    out.end_line();
    if (note.history) {
        out.text(L"; vorlane-history ");
        out.decimal(note.sequence, kSequenceDigits);
        out.put(L' ');
        write_time(out, note.made_utc);
        out.text(L"Z ");
        out.text(reason_word(note.reason));
        out.end_line();
    }
    out.end_line();
}

} // namespace

HeapVector<std::uint8_t> write_registry_file(const RegistryTree& tree, const BackupNote& note) {
    Output out;
    out.put(L'\xfeff');
    out.text(L"Windows Registry Editor Version 5.00");
    out.end_line();
    out.end_line();
    if (note.present) write_note(out, note);
    for (const RegistryKey& key : tree.keys) {
        out.put(L'[');
        out.text(key.path.get());
        out.put(L']');
        out.end_line();
        for (const RegistryValue& value : key.values)
            write_value(out, value);
        out.end_line();
    }
    return out.take();
}

} // namespace vorlane::backup
