#pragma once

// A stand-in file system that passes every call on to Windows but can lie
// or fail as a disk, a virus scanner or a power cut does: a read that gives
// other bytes than the file holds (other values, or the file cut short)
// while saying it worked; moves and removes that fail with a sharing
// violation a number of times and then work, or never; and a power cut from
// the Nth call on, after which every call fails and changes nothing (or,
// torn, the file being made at that call keeps part of its bytes).

#include "tests/backup/passing_seams.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorlane::testing {

class LyingFiles final : public PassingFiles {
  public:
    // What a disk gone away answers.
    static constexpr DWORD kPowerCut = ERROR_NOT_READY;
    static constexpr int kNever = -1;

    // The Nth read (from 1) gives these bytes, whatever the file holds.
    void read_gives(int nth, std::vector<std::uint8_t> bytes) {
        lie_at_ = nth;
        lie_ = std::move(bytes);
        cut_to_ = kNoCut;
    }
    // The Nth read gives only the file's first `keep` bytes.
    void read_cut(int nth, std::size_t keep) {
        lie_at_ = nth;
        cut_to_ = keep;
    }
    // The next `times` moves (kNever: all) fail with `error`, then they work.
    void fail_moves(int times, DWORD error = ERROR_SHARING_VIOLATION) {
        move_failures_ = times;
        move_error_ = error;
    }
    void fail_removes(int times, DWORD error = ERROR_SHARING_VIOLATION) {
        remove_failures_ = times;
        remove_error_ = error;
    }
    // From call N on (from 1, every call counted) nothing reaches the disk;
    // `torn`: a file being made at call N keeps the first half of its bytes.
    void power_cut_at(int nth, bool torn = false) {
        cut_at_ = nth;
        torn_ = torn;
    }

    int calls() const { return calls_; }
    int moves() const { return moves_; }
    int removes() const { return removes_; }
    // The power cut came: some call met it.
    bool power_was_cut() const { return cut_at_ > 0 && calls_ >= cut_at_; }

    WriteOutcome create_new(const wchar_t* path, std::span<const std::uint8_t> bytes) override {
        if (down()) {
            if (torn_ && calls_ == cut_at_) files_.create_new(path, bytes.first(bytes.size() / 2));
            return {false, kPowerCut};
        }
        return files_.create_new(path, bytes);
    }
    FileRead read(const wchar_t* path, std::size_t limit) override {
        if (down()) return {kPowerCut, {}};
        FileRead read = files_.read(path, limit);
        if (++reads_ != lie_at_ || read.error != ERROR_SUCCESS) return read;
        FileRead lie;
        if (cut_to_ == kNoCut) {
            lie.bytes.append(lie_.data(), lie_.size());
        } else {
            lie.bytes.append(read.bytes.data(), std::min(cut_to_, read.bytes.size()));
        }
        return lie;
    }
    DWORD move(const wchar_t* from, const wchar_t* to) override {
        if (down()) return kPowerCut;
        ++moves_;
        if (failing(move_failures_)) return move_error_;
        return files_.move(from, to);
    }
    DWORD remove(const wchar_t* path) override {
        if (down()) return kPowerCut;
        ++removes_;
        if (failing(remove_failures_)) return remove_error_;
        return files_.remove(path);
    }
    // Facts and listings: failed once the power is off, else passed on.
    DWORD refuse_files(Call) override { return down() ? kPowerCut : ERROR_SUCCESS; }

  private:
    static constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);

    bool down() { return ++calls_ >= cut_at_ && cut_at_ > 0; }
    static bool failing(int& failures) {
        if (failures == kNever) return true;
        if (failures == 0) return false;
        --failures;
        return true;
    }

    int calls_ = 0;
    int cut_at_ = 0;
    bool torn_ = false;
    int reads_ = 0;
    int lie_at_ = 0;
    std::vector<std::uint8_t> lie_;
    std::size_t cut_to_ = kNoCut;
    int move_failures_ = 0;
    DWORD move_error_ = ERROR_SHARING_VIOLATION;
    int remove_failures_ = 0;
    DWORD remove_error_ = ERROR_SHARING_VIOLATION;
    int moves_ = 0;
    int removes_ = 0;
};

} // namespace vorlane::testing
