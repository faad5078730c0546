/*
 * Calls of the code under test land here first, because each object puts itself in place of the
 * registry or the file system when it is built and puts the real calls back when it goes. A call
 * that can be refused asks refuse_registry() or refuse_files() exactly once, before anything else.
 * A derived class can therefore count calls there, as PowerCut does, and a refused call has
 * reached nothing real. The object must outlive the code that runs against it.
 */
#pragma once

// What every stand-in for the registry and the file system starts from:
// each call is passed on to the real one (Windows, or Wine), unless the
// stand-in's refuse() answers an error for it first. A stand-in that lies
// overrides the calls it lies about and passes the rest on.

#include "platform/file_system.h"
#include "platform/registry.h"

namespace vorlane::testing {

// Registry and file calls share one list, so a class that overrides both refuse functions tells
// its calls apart by the same type. Closing a key has no entry, since close_key() cannot be
// refused.
enum class Call {
    OpenKey,
    CreateKey,
    QueryInfo,
    EnumKey,
    EnumValue,
    SetValue,
    DeleteValue,
    DeleteKey,
    FlushKey,
    CreateFile,
    ReadFile,
    FileFacts,
    MoveFile,
    RemoveFile,
    ListFiles,
};

class PassingRegistry : public Registry {
  public:
    // The initializer takes the registry in use before the body puts this object in its place. In
    // the other order real_ would name this object, and a call passed on would come back to itself
    // without end.
    PassingRegistry() : real_(registry()) { use_registry(this); }
    ~PassingRegistry() override { use_registry(nullptr); }
    // A copy's destructor would put the real calls back while the first object was still meant to
    // stand in.
    PassingRegistry(const PassingRegistry&) = delete;
    PassingRegistry& operator=(const PassingRegistry&) = delete;

    // The error the call gets instead of being passed on; ERROR_SUCCESS
    // passes it on.
    virtual LSTATUS refuse_registry(Call) { return ERROR_SUCCESS; }
    // The real calls put back before the stand-in goes (a power that comes
    // back).
    void stop_standing_in() { use_registry(nullptr); }

    LSTATUS open_key(HKEY parent, const wchar_t* path, REGSAM access, HKEY* key) override {
        // ERROR_SUCCESS is 0, so the branch is taken for an error only. The out parameters then
        // stay as the caller left them, here and in the calls below.
        if (const LSTATUS error = refuse_registry(Call::OpenKey)) return error;
        return real_.open_key(parent, path, access, key);
    }
    LSTATUS create_key(HKEY parent, const wchar_t* path, HKEY* key) override {
        if (const LSTATUS error = refuse_registry(Call::CreateKey)) return error;
        return real_.create_key(parent, path, key);
    }
    LSTATUS query_info(HKEY key, DWORD* subkeys, DWORD* longest_subkey, DWORD* values,
                       DWORD* longest_value_name, DWORD* longest_data,
                       FILETIME* last_write) override {
        if (const LSTATUS error = refuse_registry(Call::QueryInfo)) return error;
        return real_.query_info(key, subkeys, longest_subkey, values, longest_value_name,
                                longest_data, last_write);
    }
    LSTATUS enum_key(HKEY key, DWORD index, wchar_t* name, DWORD* name_length) override {
        if (const LSTATUS error = refuse_registry(Call::EnumKey)) return error;
        return real_.enum_key(key, index, name, name_length);
    }
    LSTATUS enum_value(HKEY key, DWORD index, wchar_t* name, DWORD* name_length, DWORD* type,
                       BYTE* data, DWORD* data_size) override {
        if (const LSTATUS error = refuse_registry(Call::EnumValue)) return error;
        return real_.enum_value(key, index, name, name_length, type, data, data_size);
    }
    LSTATUS set_value(HKEY key, const wchar_t* name, DWORD type, const BYTE* data,
                      DWORD size) override {
        if (const LSTATUS error = refuse_registry(Call::SetValue)) return error;
        return real_.set_value(key, name, type, data, size);
    }
    LSTATUS delete_value(HKEY key, const wchar_t* name) override {
        if (const LSTATUS error = refuse_registry(Call::DeleteValue)) return error;
        return real_.delete_value(key, name);
    }
    LSTATUS delete_key(HKEY parent, const wchar_t* path) override {
        if (const LSTATUS error = refuse_registry(Call::DeleteKey)) return error;
        return real_.delete_key(parent, path);
    }
    LSTATUS flush_key(HKEY key) override {
        if (const LSTATUS error = refuse_registry(Call::FlushKey)) return error;
        return real_.flush_key(key);
    }
    // Closing a handle changes nothing that lasts: always passed on.
    void close_key(HKEY key) override { real_.close_key(key); }

  protected:
    Registry& real_;
};

class PassingFiles : public FileSystem {
  public:
    PassingFiles() : files_(file_system()) { use_file_system(this); }
    ~PassingFiles() override { use_file_system(nullptr); }
    PassingFiles(const PassingFiles&) = delete;
    PassingFiles& operator=(const PassingFiles&) = delete;

    // Named apart from refuse_registry(), so that a class built on both bases can override each
    // one and answer with an error that fits, as PowerCut does.
    virtual DWORD refuse_files(Call) { return ERROR_SUCCESS; }
    void stop_standing_in() { use_file_system(nullptr); }

    WriteOutcome create_new(const wchar_t* path, std::span<const std::uint8_t> bytes) override {
        // WriteOutcome takes its flag before the error, while FileRead and FileFacts begin with
        // the error. A refused create leaves no file, not even an empty one.
        if (const DWORD error = refuse_files(Call::CreateFile)) return {false, error};
        return files_.create_new(path, bytes);
    }
    FileRead read(const wchar_t* path, std::size_t limit) override {
        if (const DWORD error = refuse_files(Call::ReadFile)) return {error, {}};
        return files_.read(path, limit);
    }
    FileFacts facts(const wchar_t* path) override {
        if (const DWORD error = refuse_files(Call::FileFacts)) return {error, 0, 0, {}};
        return files_.facts(path);
    }
    DWORD move(const wchar_t* from, const wchar_t* to) override {
        if (const DWORD error = refuse_files(Call::MoveFile)) return error;
        return files_.move(from, to);
    }
    DWORD remove(const wchar_t* path) override {
        if (const DWORD error = refuse_files(Call::RemoveFile)) return error;
        return files_.remove(path);
    }
    DWORD list(const wchar_t* folder, const wchar_t* pattern,
               void (*found)(const wchar_t* name, void* context), void* context) override {
        // A refused listing returns before found is called even once, so the caller sees the error
        // and no names.
        if (const DWORD error = refuse_files(Call::ListFiles)) return error;
        return files_.list(folder, pattern, found, context);
    }

  protected:
    FileSystem& files_;
};

} // namespace vorlane::testing
