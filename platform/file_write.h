#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace vorlane {

struct WriteOutcome {
    bool ok;
    DWORD error; // the system's error code when not ok
};

// Replaces the file at `path` with exactly `bytes`. The bytes go to a new
// file in the same folder first, which is moved over `path` only once every
// byte is written: `path` then holds either its old content or the new one,
// never a part. On failure the new file is removed.
WriteOutcome replace_file(const wchar_t* path, std::span<const std::uint8_t> bytes);

// Makes a new file at `path` with exactly `bytes`, never taking over one that
// exists (CREATE_NEW), and flushes it to the disk before it is closed, so
// that once this succeeds the bytes are stored, not only cached. On failure
// the partly written file is removed; a file that existed is left alone.
WriteOutcome create_new_file(const wchar_t* path, std::span<const std::uint8_t> bytes);

} // namespace vorlane
