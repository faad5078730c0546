#pragma once

// Two checks before anything else: that no other copy is at work on the
// same settings, and that the program runs as the desktop's own user.

#include <windows.h>

namespace vorlane::backup {

// Holds the program's named mutex while it runs.
class SingleInstance {
  public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // Another copy holds it (or the mutex could not be made at all, which
    // is no state to change a player's settings in either).
    bool busy() const { return busy_; }

  private:
    HANDLE mutex_ = nullptr;
    bool busy_ = false;
};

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
