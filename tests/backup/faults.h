#pragma once

// Stand-ins for the registry and the file system that pass every call on to
// Windows but can fail one of them: the Nth call of all, counted across
// both, with the error a failing disk or registry would give; or the Nth
// file written, cut short while reporting success, as a full disk that
// takes the bytes into its cache would.

#include "tests/backup/passing_seams.h"

namespace vorlane::testing {

class Faults final : public PassingRegistry, public PassingFiles {
  public:
    enum class Kind { FailCall, CutFile, DenyReads };

    Faults(Kind kind, int at) : kind_(kind), at_(at) {}

    // The fault was met: the action came as far as call (or file) N.
    bool struck() const { return struck_; }
    int calls() const { return calls_; }

    // Read-only queries are failed with access denied, others as a disk or
    // hive would fail them.
    LSTATUS refuse_registry(Call call) override {
        // What a key the account may not read answers, where it is there or not.
        if (kind_ == Kind::DenyReads && call == Call::OpenKey) {
            struck_ = true;
            return ERROR_ACCESS_DENIED;
        }
        if (!fail_now()) return ERROR_SUCCESS;
        return call == Call::SetValue || call == Call::FlushKey ? ERROR_REGISTRY_IO_FAILED
                                                                : ERROR_ACCESS_DENIED;
    }
    DWORD refuse_files(Call call) override {
        if (!fail_now()) return ERROR_SUCCESS;
        switch (call) {
        case Call::CreateFile:
            return ERROR_DISK_FULL;
        case Call::ReadFile:
            return ERROR_READ_FAULT;
        default:
            return ERROR_ACCESS_DENIED;
        }
    }
    WriteOutcome create_new(const wchar_t* path, std::span<const std::uint8_t> bytes) override {
        if (const DWORD error = refuse_files(Call::CreateFile)) return {false, error};
        if (kind_ == Kind::CutFile && ++files_written_ == at_) {
            struck_ = true;
            return files_.create_new(path, bytes.first(bytes.size() / 2));
        }
        return files_.create_new(path, bytes);
    }

  private:
    bool fail_now() {
        if (kind_ != Kind::FailCall || ++calls_ != at_) return false;
        struck_ = true;
        return true;
    }

    Kind kind_;
    int at_;
    int calls_ = 0;
    int files_written_ = 0;
    bool struck_ = false;
};

} // namespace vorlane::testing
