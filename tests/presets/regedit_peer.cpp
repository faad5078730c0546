// Helper of regedit_roundtrip.py. Usage: presets_regedit_peer DIR (a Windows
// path). Writes into DIR the two embedded scripts exactly as the program holds
// them (high-spec.reg, default.reg) and, made from the tables rather than from
// the script bytes, the keys and values that importing each must leave in the
// registry (high-spec.expect, default.expect), one per line:
//   key <TAB> path
//   value <TAB> key path <TAB> name <TAB> dword|sz|hex <TAB> data as reg export writes it

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "presets/preset.h"
#include "presets/preset_scripts.h"

namespace {

using namespace vorlane;

// A sink for the script-writing functions that lists what each line means to
// the registry editor: a value goes to the last key header above it.
class Expectation {
  public:
    void start() {}
    void blank_line() {}
    void key(std::string_view path) {
        key_ = path;
        out_ += "key\t" + key_ + "\n";
    }
    void value(const regscript::Value& v) {
        if (v.type == regscript::Value::Type::Number) {
            char digits[9];
            std::snprintf(digits, sizeof digits, "%08lx", static_cast<unsigned long>(v.number));
            add(v.name, "dword", digits);
        } else {
            add(v.name, "sz", std::string(v.text));
        }
    }
    void binary(std::string_view name, std::span<const std::uint8_t> bytes) {
        std::string data;
        char byte[4];
        for (std::uint8_t b : bytes) {
            std::snprintf(byte, sizeof byte, "%s%02x", data.empty() ? "" : ",", b);
            data += byte;
        }
        add(name, "hex", data);
    }
    const std::string& text() const { return out_; }

  private:
    void add(std::string_view name, const char* type, const std::string& data) {
        out_ += "value\t" + key_ + "\t" + std::string(name) + "\t" + type + "\t" + data + "\n";
    }
    std::string key_;
    std::string out_;
};

bool write_file(const std::wstring& path, const void* data, std::size_t size) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(f, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
    return CloseHandle(f) && ok;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 2) {
        std::fputs("usage: presets_regedit_peer DIR\n", stderr);
        return 2;
    }
    const std::wstring dir = std::wstring(argv[1]) + L"\\";
    LocalFree(argv);

    Expectation high, dflt;
    presets::write_high_spec_script(high);
    presets::write_default_script(dflt);
    const auto& hs = high_spec_preset().script;
    const auto& df = default_preset().script;
    const bool ok = write_file(dir + L"high-spec.reg", hs.data(), hs.size()) &&
                    write_file(dir + L"default.reg", df.data(), df.size()) &&
                    write_file(dir + L"high-spec.expect", high.text().data(), high.text().size()) &&
                    write_file(dir + L"default.expect", dflt.text().data(), dflt.text().size());
    if (!ok) {
        std::fprintf(stderr, "presets_regedit_peer: cannot write, error %lu\n", GetLastError());
        return 1;
    }
    return 0;
}
