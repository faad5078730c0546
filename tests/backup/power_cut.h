#pragma once

// A machine that loses its power: every registry and file call is passed on
// to Windows until call N; from then on every call fails and changes
// nothing, as calls that never ran. The test then puts the real calls back
// and starts the program again on what was left.

#include "platform/file_system.h"
#include "platform/registry.h"

namespace vorlane::testing {

class PowerCut final : public Registry, public FileSystem {
  public:
    explicit PowerCut(int at) : at_(at), registry_(registry()), files_(file_system()) {
        use_registry(this);
        use_file_system(this);
    }
    ~PowerCut() override { restore(); }
    PowerCut(const PowerCut&) = delete;
    PowerCut& operator=(const PowerCut&) = delete;

    // The power comes back: the real calls are in place again.
    void restore() {
        use_registry(nullptr);
        use_file_system(nullptr);
    }
    bool struck() const { return calls_ >= at_; }
    int calls() const { return calls_; }

    LSTATUS open_key(HKEY parent, const wchar_t* path, REGSAM access, HKEY* key) override {
        if (off()) return ERROR_REGISTRY_IO_FAILED;
        return registry_.open_key(parent, path, access, key);
    }
    LSTATUS create_key(HKEY parent, const wchar_t* path, HKEY* key) override {
        if (off()) return ERROR_REGISTRY_IO_FAILED;
        return registry_.create_key(parent, path, key);
    }
    LSTATUS query_info(HKEY key, DWORD* subkeys, DWORD* longest_subkey, DWORD* values,
                       DWORD* longest_value_name, DWORD* longest_data,
                       FILETIME* last_write) override {
        if (off()) return ERROR_REGISTRY_IO_FAILED;
        return registry_.query_info(key, subkeys, longest_subkey, values, longest_value_name,
                                    longest_data, last_write);
    }
    LSTATUS enum_key(HKEY key, DWORD index, wchar_t* name, DWORD* name_length) override {
        if (off()) return ERROR_REGISTRY_IO_FAILED;
        return registry_.enum_key(key, index, name, name_length);
    }
    LSTATUS enum_value(HKEY key, DWORD index, wchar_t* name, DWORD* name_length, DWORD* type,
                       BYTE* data, DWORD* data_size) override {
        if (off()) return ERROR_REGISTRY_IO_FAILED;
        return registry_.enum_value(key, index, name, name_length, type, data, data_size);
    }
    LSTATUS set_value(HKEY key, const wchar_t* name, DWORD type, const BYTE* data,
                      DWORD size) override {
        if (off()) return ERROR_REGISTRY_IO_FAILED;
        return registry_.set_value(key, name, type, data, size);
    }
    LSTATUS delete_value(HKEY key, const wchar_t* name) override {
        if (off()) return ERROR_REGISTRY_IO_FAILED;
        return registry_.delete_value(key, name);
    }
    LSTATUS delete_key(HKEY parent, const wchar_t* path) override {
        if (off()) return ERROR_REGISTRY_IO_FAILED;
        return registry_.delete_key(parent, path);
    }
    LSTATUS delete_tree(HKEY parent, const wchar_t* path) override {
        if (off()) return ERROR_REGISTRY_IO_FAILED;
        return registry_.delete_tree(parent, path);
    }
    LSTATUS flush_key(HKEY key) override {
        if (off()) return ERROR_REGISTRY_IO_FAILED;
        return registry_.flush_key(key);
    }
    // Closing a handle changes nothing that lasts.
    void close_key(HKEY key) override { registry_.close_key(key); }

    WriteOutcome create_new(const wchar_t* path, std::span<const std::uint8_t> bytes) override {
        if (off()) return {false, ERROR_NOT_READY};
        return files_.create_new(path, bytes);
    }
    FileRead read(const wchar_t* path, std::size_t limit) override {
        if (off()) return {ERROR_NOT_READY, {}};
        return files_.read(path, limit);
    }
    FileFacts facts(const wchar_t* path) override {
        if (off()) return {ERROR_NOT_READY, 0, 0, {}};
        return files_.facts(path);
    }
    DWORD move(const wchar_t* from, const wchar_t* to) override {
        if (off()) return ERROR_NOT_READY;
        return files_.move(from, to);
    }
    DWORD remove(const wchar_t* path) override {
        if (off()) return ERROR_NOT_READY;
        return files_.remove(path);
    }
    DWORD list(const wchar_t* folder, const wchar_t* pattern,
               void (*found)(const wchar_t* name, void* context), void* context) override {
        if (off()) return ERROR_NOT_READY;
        return files_.list(folder, pattern, found, context);
    }

  private:
    bool off() { return ++calls_ >= at_; }

    int at_;
    int calls_ = 0;
    Registry& registry_;
    FileSystem& files_;
};

} // namespace vorlane::testing
