#pragma once

// Stand-ins for the registry and the file system that pass every call on to
// Windows but can fail one of them: the Nth call of all, counted across
// both, with the error a failing disk or registry would give; or the Nth
// file written, cut short while reporting success, as a full disk that
// takes the bytes into its cache would.

#include "platform/file_system.h"
#include "platform/registry.h"

namespace vorlane::testing {

class Faults final : public Registry, public FileSystem {
  public:
    enum class Kind { FailCall, CutFile, DenyReads };

    Faults(Kind kind, int at) : kind_(kind), at_(at), registry_(registry()), files_(file_system()) {
        use_registry(this);
        use_file_system(this);
    }
    ~Faults() override {
        use_registry(nullptr);
        use_file_system(nullptr);
    }
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;

    // The fault was met: the action came as far as call (or file) N.
    bool struck() const { return struck_; }
    int calls() const { return calls_; }
    // Read-only queries are failed with access denied, others as a disk or
    // hive would fail them.
    bool fail_now() {
        if (kind_ != Kind::FailCall || ++calls_ != at_) return false;
        struck_ = true;
        return true;
    }

    LSTATUS open_key(HKEY parent, const wchar_t* path, REGSAM access, HKEY* key) override {
        if (fail_now()) return ERROR_ACCESS_DENIED;
        // What a key the account may not read answers, where it is there or not.
        if (kind_ == Kind::DenyReads) {
            struck_ = true;
            return ERROR_ACCESS_DENIED;
        }
        return registry_.open_key(parent, path, access, key);
    }
    LSTATUS create_key(HKEY parent, const wchar_t* path, HKEY* key) override {
        if (fail_now()) return ERROR_ACCESS_DENIED;
        return registry_.create_key(parent, path, key);
    }
    LSTATUS query_info(HKEY key, DWORD* subkeys, DWORD* longest_subkey, DWORD* values,
                       DWORD* longest_value_name, DWORD* longest_data,
                       FILETIME* last_write) override {
        if (fail_now()) return ERROR_ACCESS_DENIED;
        return registry_.query_info(key, subkeys, longest_subkey, values, longest_value_name,
                                    longest_data, last_write);
    }
    LSTATUS enum_key(HKEY key, DWORD index, wchar_t* name, DWORD* name_length) override {
        if (fail_now()) return ERROR_ACCESS_DENIED;
        return registry_.enum_key(key, index, name, name_length);
    }
    LSTATUS enum_value(HKEY key, DWORD index, wchar_t* name, DWORD* name_length, DWORD* type,
                       BYTE* data, DWORD* data_size) override {
        if (fail_now()) return ERROR_ACCESS_DENIED;
        return registry_.enum_value(key, index, name, name_length, type, data, data_size);
    }
    LSTATUS set_value(HKEY key, const wchar_t* name, DWORD type, const BYTE* data,
                      DWORD size) override {
        if (fail_now()) return ERROR_REGISTRY_IO_FAILED;
        return registry_.set_value(key, name, type, data, size);
    }
    LSTATUS delete_value(HKEY key, const wchar_t* name) override {
        if (fail_now()) return ERROR_ACCESS_DENIED;
        return registry_.delete_value(key, name);
    }
    LSTATUS delete_key(HKEY parent, const wchar_t* path) override {
        if (fail_now()) return ERROR_ACCESS_DENIED;
        return registry_.delete_key(parent, path);
    }
    LSTATUS delete_tree(HKEY parent, const wchar_t* path) override {
        if (fail_now()) return ERROR_ACCESS_DENIED;
        return registry_.delete_tree(parent, path);
    }
    LSTATUS flush_key(HKEY key) override {
        if (fail_now()) return ERROR_REGISTRY_IO_FAILED;
        return registry_.flush_key(key);
    }
    void close_key(HKEY key) override { registry_.close_key(key); }

    WriteOutcome create_new(const wchar_t* path, std::span<const std::uint8_t> bytes) override {
        if (fail_now()) return {false, ERROR_DISK_FULL};
        if (kind_ == Kind::CutFile && ++files_written_ == at_) {
            struck_ = true;
            return files_.create_new(path, bytes.first(bytes.size() / 2));
        }
        return files_.create_new(path, bytes);
    }
    FileRead read(const wchar_t* path, std::size_t limit) override {
        if (fail_now()) return {ERROR_READ_FAULT, {}};
        return files_.read(path, limit);
    }
    FileFacts facts(const wchar_t* path) override {
        if (fail_now()) return {ERROR_ACCESS_DENIED, 0, 0, {}};
        return files_.facts(path);
    }
    DWORD move(const wchar_t* from, const wchar_t* to) override {
        if (fail_now()) return ERROR_ACCESS_DENIED;
        return files_.move(from, to);
    }
    DWORD remove(const wchar_t* path) override {
        if (fail_now()) return ERROR_ACCESS_DENIED;
        return files_.remove(path);
    }
    DWORD list(const wchar_t* folder, const wchar_t* pattern,
               void (*found)(const wchar_t* name, void* context), void* context) override {
        if (fail_now()) return ERROR_ACCESS_DENIED;
        return files_.list(folder, pattern, found, context);
    }

  private:
    Kind kind_;
    int at_;
    int calls_ = 0;
    int files_written_ = 0;
    bool struck_ = false;
    Registry& registry_;
    FileSystem& files_;
};

} // namespace vorlane::testing
