#pragma once

// A stand-in for the registry that passes every call on to Wine's registry
// but can lie: report success for a write it changed or dropped, stop a run
// of key deletes midway, change a key through the real registry while the
// program enumerates it, make a key look last written in the tick a read
// began, or cut the power (from one call on every call fails and nothing
// changes). Calls are counted from 1, each kind on its own and all together.

#include "tests/backup/passing_seams.h"

#include <windows.h>

#include <string>
#include <vector>

namespace vorlane::testing {

class LyingRegistry final : public PassingRegistry {
  public:
    enum class Write { Other, Dropped };
    // The Nth set_value reports success but writes other bytes (every byte
    // flipped; one byte where there were none) or nothing at all.
    void lie_on_set(int n, Write how) {
        lying_set_ = n;
        set_lie_ = how;
    }
    // The Nth delete_key fails, as a key whose rights deny DELETE does, after
    // the earlier ones did their work.
    void fail_delete_key(int n, LSTATUS error = ERROR_ACCESS_DENIED) {
        failing_delete_ = n;
        delete_error_ = error;
    }
    // After the Nth enum_value (and then after every Nth, `times` in all),
    // the key at `path` (below HKEY_CURRENT_USER) loses one of two values
    // and gains the other: first `gone` goes and `added` comes, the next
    // time the other way round. The values are REG_DWORD, each its count.
    void change_while_read(std::wstring path, std::wstring gone, std::wstring added, int n,
                           int times = 1) {
        change_path_ = std::move(path);
        change_names_[0] = std::move(gone);
        change_names_[1] = std::move(added);
        change_every_ = n;
        changes_left_ = times;
    }
    // The first `queries` query_info calls report one last-write time for
    // every key: the moment of the first of them, as a clock whose tick
    // spans the whole read would. Later calls tell the truth.
    void freeze_write_times(int queries) { frozen_queries_ = queries; }
    // From call N on (every kind counted), every call fails with
    // ERROR_REGISTRY_IO_FAILED and changes nothing.
    void cut_power(int n) { power_cut_ = n; }
    int calls() const { return calls_; }
    int sets() const { return sets_; }
    int queries() const { return queries_; }
    int enum_values() const { return enum_values_; }
    int key_deletes() const { return key_deletes_; }
    int changes_made() const { return changes_made_; }
    // A lie was told, or the power was cut: the program met the fault.
    bool struck() const { return struck_; }
    // The names of the keys deleted, as given, in order.
    const std::vector<std::wstring>& deleted_keys() const { return deleted_keys_; }

    LSTATUS query_info(HKEY key, DWORD* subkeys, DWORD* longest_subkey, DWORD* values,
                       DWORD* longest_value_name, DWORD* longest_data,
                       FILETIME* last_write) override {
        if (const LSTATUS error = refuse_registry(Call::QueryInfo)) return error;
        ++queries_;
        const LSTATUS status = real_.query_info(key, subkeys, longest_subkey, values,
                                                longest_value_name, longest_data, last_write);
        if (status == ERROR_SUCCESS && queries_ <= frozen_queries_) {
            if (queries_ == 1) GetSystemTimeAsFileTime(&frozen_time_);
            if (last_write) *last_write = frozen_time_;
            struck_ = true;
        }
        return status;
    }
    LSTATUS enum_value(HKEY key, DWORD index, wchar_t* name, DWORD* name_length, DWORD* type,
                       BYTE* data, DWORD* data_size) override {
        if (const LSTATUS error = refuse_registry(Call::EnumValue)) return error;
        ++enum_values_;
        const LSTATUS status =
            real_.enum_value(key, index, name, name_length, type, data, data_size);
        if (change_every_ && changes_left_ && enum_values_ % change_every_ == 0) {
            --changes_left_;
            change();
        }
        return status;
    }
    LSTATUS set_value(HKEY key, const wchar_t* name, DWORD type, const BYTE* data,
                      DWORD size) override {
        if (const LSTATUS error = refuse_registry(Call::SetValue)) return error;
        if (++sets_ != lying_set_) return real_.set_value(key, name, type, data, size);
        struck_ = true;
        if (set_lie_ == Write::Dropped) return ERROR_SUCCESS;
        std::vector<BYTE> other(data, data + size);
        if (other.empty()) other.push_back(0x5a);
        for (BYTE& b : other)
            b = static_cast<BYTE>(~b);
        real_.set_value(key, name, type, other.data(), static_cast<DWORD>(other.size()));
        return ERROR_SUCCESS;
    }
    LSTATUS delete_key(HKEY parent, const wchar_t* path) override {
        if (const LSTATUS error = refuse_registry(Call::DeleteKey)) return error;
        if (++key_deletes_ == failing_delete_) {
            struck_ = true;
            return delete_error_;
        }
        const LSTATUS status = real_.delete_key(parent, path);
        if (status == ERROR_SUCCESS) deleted_keys_.push_back(path);
        return status;
    }

    // Counts the call; fails it once the power is off.
    LSTATUS refuse_registry(Call) override {
        ++calls_;
        if (!power_cut_ || calls_ < power_cut_) return ERROR_SUCCESS;
        struck_ = true;
        return ERROR_REGISTRY_IO_FAILED;
    }

  private:
    // Through Win32 directly: the change is the real registry's, made as
    // another program would make it.
    void change() {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, change_path_.c_str(), 0, KEY_ALL_ACCESS, &key) !=
            ERROR_SUCCESS)
            return;
        const std::wstring& gone = change_names_[changes_made_ % 2];
        const std::wstring& added = change_names_[(changes_made_ + 1) % 2];
        ++changes_made_;
        RegDeleteValueW(key, gone.c_str());
        const DWORD count = static_cast<DWORD>(changes_made_);
        RegSetValueExW(key, added.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                       sizeof count);
        RegCloseKey(key);
        struck_ = true;
    }

    int calls_ = 0, sets_ = 0, queries_ = 0, enum_values_ = 0, key_deletes_ = 0;
    bool struck_ = false;

    int lying_set_ = 0;
    Write set_lie_ = Write::Other;
    int failing_delete_ = 0;
    LSTATUS delete_error_ = ERROR_ACCESS_DENIED;
    std::wstring change_path_;
    std::wstring change_names_[2];
    int change_every_ = 0, changes_left_ = 0, changes_made_ = 0;
    int frozen_queries_ = 0;
    FILETIME frozen_time_{};
    int power_cut_ = 0;
    std::vector<std::wstring> deleted_keys_;
};

} // namespace vorlane::testing
