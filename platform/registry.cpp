#include "platform/registry.h"

#include "platform/heap.h"

namespace vorlane {
namespace {

class WindowsRegistry final : public Registry {
  public:
    LSTATUS open_key(HKEY parent, const wchar_t* path, REGSAM access, HKEY* key) override {
        return RegOpenKeyExW(parent, path, 0, access, key);
    }
    LSTATUS create_key(HKEY parent, const wchar_t* path, HKEY* key) override {
        return RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_READ | KEY_WRITE, nullptr, key, nullptr);
    }
    LSTATUS query_info(HKEY key, DWORD* subkeys, DWORD* longest_subkey, DWORD* values,
                       DWORD* longest_value_name, DWORD* longest_data,
                       FILETIME* last_write) override {
        return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, subkeys, longest_subkey, nullptr,
                                values, longest_value_name, longest_data, nullptr, last_write);
    }
    LSTATUS enum_key(HKEY key, DWORD index, wchar_t* name, DWORD* name_length) override {
        return RegEnumKeyExW(key, index, name, name_length, nullptr, nullptr, nullptr, nullptr);
    }
    LSTATUS enum_value(HKEY key, DWORD index, wchar_t* name, DWORD* name_length, DWORD* type,
                       BYTE* data, DWORD* data_size) override {
        return RegEnumValueW(key, index, name, name_length, nullptr, type, data, data_size);
    }
    LSTATUS set_value(HKEY key, const wchar_t* name, DWORD type, const BYTE* data,
                      DWORD size) override {
        // For a string type, RegSetValueExW looks at the character after the
        // data: where the data ends without a NUL and a NUL follows in
        // memory, it counts that NUL in too (Windows NT does, and Wine
        // copies it). A copy with a character that is no NUL after the data
        // keeps the value to the bytes given.
        if ((type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) && size) {
            HeapArray<BYTE> copy(size + 2);
            CopyMemory(copy.data(), data, size);
            copy[size] = 0xff;
            copy[size + 1] = 0xff;
            return RegSetValueExW(key, name, 0, type, copy.data(), size);
        }
        return RegSetValueExW(key, name, 0, type, data, size);
    }
    LSTATUS delete_value(HKEY key, const wchar_t* name) override {
        return RegDeleteValueW(key, name);
    }
    LSTATUS delete_key(HKEY parent, const wchar_t* path) override {
        return RegDeleteKeyW(parent, path);
    }
    LSTATUS flush_key(HKEY key) override { return RegFlushKey(key); }
    void close_key(HKEY key) override { RegCloseKey(key); }
};

WindowsRegistry g_windows_registry;
Registry* g_registry = &g_windows_registry;

} // namespace

Registry& registry() { return *g_registry; }
void use_registry(Registry* replacement) {
    g_registry = replacement ? replacement : &g_windows_registry;
}

} // namespace vorlane
