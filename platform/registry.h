#pragma once

#include <windows.h>

namespace vorlane {

// The registry calls the backup program makes, one for one with the Win32
// functions of the same names. Code reaches them through registry(), so that
// an in-process test can put a stand-in in place: Wine's registry has no
// access rights, so an access error can only be staged that way, and a
// stand-in can fail any one call in turn.
class Registry {
  public:
    virtual ~Registry() = default;
    virtual LSTATUS open_key(HKEY parent, const wchar_t* path, REGSAM access, HKEY* key) = 0;
    virtual LSTATUS create_key(HKEY parent, const wchar_t* path, HKEY* key) = 0;
    // Any pointer may be null. The last-write time moves with every change
    // to the key's own values or to its list of subkeys.
    virtual LSTATUS query_info(HKEY key, DWORD* subkeys, DWORD* longest_subkey, DWORD* values,
                               DWORD* longest_value_name, DWORD* longest_data,
                               FILETIME* last_write) = 0;
    virtual LSTATUS enum_key(HKEY key, DWORD index, wchar_t* name, DWORD* name_length) = 0;
    virtual LSTATUS enum_value(HKEY key, DWORD index, wchar_t* name, DWORD* name_length,
                               DWORD* type, BYTE* data, DWORD* data_size) = 0;
    virtual LSTATUS set_value(HKEY key, const wchar_t* name, DWORD type, const BYTE* data,
                              DWORD size) = 0;
    virtual LSTATUS delete_value(HKEY key, const wchar_t* name) = 0;
    // RegDeleteKeyW: one key, which has no subkeys.
    virtual LSTATUS delete_key(HKEY parent, const wchar_t* path) = 0;
    virtual LSTATUS flush_key(HKEY key) = 0;
    virtual void close_key(HKEY key) = 0;
};

Registry& registry();
// Puts a replacement in place (tests); nullptr restores the Windows registry.
void use_registry(Registry* replacement);

// An open key, closed through registry() once.
class UniqueKey {
  public:
    UniqueKey() = default;
    explicit UniqueKey(HKEY key) : key_(key) {}
    UniqueKey(UniqueKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
    UniqueKey& operator=(UniqueKey&& other) noexcept {
        if (this != &other) {
            reset();
            key_ = other.key_;
            other.key_ = nullptr;
        }
        return *this;
    }
    UniqueKey(const UniqueKey&) = delete;
    UniqueKey& operator=(const UniqueKey&) = delete;
    ~UniqueKey() { reset(); }

    HKEY get() const { return key_; }
    HKEY* out() {
        reset();
        return &key_;
    }
    void reset() {
        if (key_) registry().close_key(key_);
        key_ = nullptr;
    }

  private:
    HKEY key_ = nullptr;
};

} // namespace vorlane
