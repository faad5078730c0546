#pragma once

#include "tests/support/test_files.h"

#include <windows.h>

#include <string>

namespace vorlane::testing {

// A scratch folder in the system's temporary folder, made empty, at which
// TMP and TEMP (what GetTempPath reads first) point while it lives. Then
// they get their old values back and the folder goes, with all it holds.
class ScopedTempFolder {
  public:
    explicit ScopedTempFolder(const std::wstring& name) {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        path_ = std::wstring(base) + name;
        remove_tree(path_);
        CreateDirectoryW(path_.c_str(), nullptr);
        GetEnvironmentVariableW(L"TMP", saved_tmp_, MAX_PATH);
        GetEnvironmentVariableW(L"TEMP", saved_temp_, MAX_PATH);
        point_temp_at(path_ + L"\\");
    }
    ~ScopedTempFolder() {
        SetEnvironmentVariableW(L"TMP", saved_tmp_);
        SetEnvironmentVariableW(L"TEMP", saved_temp_);
        remove_tree(path_);
    }
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

    const std::wstring& path() const { return path_; }

    // Points TMP and TEMP somewhere else until the folder goes.
    static void point_temp_at(const std::wstring& folder) {
        SetEnvironmentVariableW(L"TMP", folder.c_str());
        SetEnvironmentVariableW(L"TEMP", folder.c_str());
    }

  private:
    std::wstring path_;
    wchar_t saved_tmp_[MAX_PATH] = {};
    wchar_t saved_temp_[MAX_PATH] = {};
};

} // namespace vorlane::testing
