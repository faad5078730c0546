#pragma once

// Two checks before anything else: that no other copy is at work on the
// same settings, and that the program runs as the desktop's own user.

#include "backup/history/snapshot.h"

#include <windows.h>

namespace vorlane::backup {

// One copy at work on a user's settings, in every session of that user: a
// lock (LockFileEx) on the file kLockName in the history's folder, held
// while the program runs. No other program can take it by making an object
// of another kind under its name.
inline constexpr wchar_t kLockName[] = L"lock";
class SingleInstance {
  public:
    // Makes the history's folder where it is not there yet.
    explicit SingleInstance(const History& history);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // Another copy holds the lock (error ERROR_LOCK_VIOLATION), or the lock
    // could not be taken at all (its error), which is no state to change a
    // player's settings in either.
    bool busy() const { return error_ != ERROR_SUCCESS; }
    DWORD error() const { return error_; }

  private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    DWORD error_ = ERROR_SUCCESS;
};

// The program runs as LocalSystem, LocalService or NetworkService (a
// service, or a task set to run as one): their HKEY_CURRENT_USER is no
// player's. Told by the token's user (IsWellKnownSid).
bool runs_as_service_account();

// What was learned of the desktop's user: the shell's process, whose token
// names the user whose settings the player means.
struct DesktopUser {
    bool shell_found = false;    // a shell window (none: a service, a bare session)
    DWORD error = ERROR_SUCCESS; // opening the shell's process or token
    bool same_user = false;      // its user is this process's user
};

DesktopUser probe_desktop_user();

// Whether the program may touch HKEY_CURRENT_USER. With no shell there is no
// other user to mean; a shell the program may not even look into belongs to
// someone else (a process of one's own always opens for querying).
bool runs_as_desktop_user(const DesktopUser& desktop);

} // namespace vorlane::backup
