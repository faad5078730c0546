// Helper of regedit_roundtrip.py. Usage: presets_regedit_peer DIR (a Windows
// path). Writes into DIR the two embedded scripts exactly as the program holds
// them: high_config.reg and default.reg, the names of the golden files.

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

#include "presets/preset.h"

namespace {

using namespace vorlane;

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

    const auto& hs = high_spec_preset().script;
    const auto& df = default_preset().script;
    const bool ok = write_file(dir + L"high_config.reg", hs.data(), hs.size()) &&
                    write_file(dir + L"default.reg", df.data(), df.size());
    if (!ok) {
        std::fprintf(stderr, "presets_regedit_peer: cannot write, error %lu\n", GetLastError());
        return 1;
    }
    return 0;
}
