// Stands in for the running game, which opens its settings key once and
// writes through that handle whenever the player changes a setting.
//
//   game KEY READY GO RESULT
//
// Opens HKEY_CURRENT_USER\KEY with KEY_SET_VALUE and creates the file READY
// (or writes "open failed N" to RESULT and exits 1); waits for the file GO to
// appear; then sets the REG_SZ value "written-by-game" to "after the restore"
// through the same handle and writes RegSetValueExW's result (a decimal
// number: 0, or 1018 where the key was deleted under the handle) to RESULT.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

constexpr wchar_t kValueName[] = L"written-by-game";
constexpr wchar_t kValueData[] = L"after the restore";

bool write_file(const wchar_t* path, const std::string& text) {
    const HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 5) return 2;
    HKEY key = nullptr;
    const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, argv[1], 0, KEY_SET_VALUE, &key);
    if (opened != ERROR_SUCCESS) {
        write_file(argv[4], "open failed " + std::to_string(opened));
        return 1;
    }
    if (!write_file(argv[2], "ready")) return 1;
    while (GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES)
        Sleep(10);
    const LSTATUS set =
        RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(kValueData),
                       static_cast<DWORD>(sizeof kValueData));
    RegCloseKey(key);
    return write_file(argv[4], std::to_string(set)) ? 0 : 1;
}
