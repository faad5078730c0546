/*
 * Guards a user's settings with an exclusive file lock, and compares the user of the process token
 * with the service accounts and with the desktop shell's user. SingleInstance takes the lock in
 * its constructor and holds it while the object lives; a step that fails leaves its reason in
 * error_. The user checks read tokens through token_user and sid_of, and probe_desktop_user
 * gathers the facts that runs_as_desktop_user then judges.
 */
#include "backup/history/instance.h"

#include "platform/heap.h"

namespace vorlane::backup {
namespace {

// Closes a process or token handle at the end of its scope. Null stands for no handle, as
// OpenProcess returns on failure; INVALID_HANDLE_VALUE would be handed to CloseHandle, so results
// of CreateFileW do not belong here. out() does not close what is held: use it on an empty Handle
// only.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }

  private:
    HANDLE handle_;
};

// The token's user, copied out, or an empty array with `error` set.
HeapArray<BYTE> token_user(HANDLE token, DWORD& error) {
    DWORD size = 0;
    // This call is expected to fail: without a buffer it only reports the size needed. A size
    // still 0 means it failed for another reason, and that error is passed on.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) {
        error = GetLastError();
        return {};
    }
    HeapArray<BYTE> user(size);
    if (!GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        error = GetLastError();
        return {};
    }
    return user;
}

// The SID lies inside the array, so the pointer is good only while `user` lives, and `user` must
// not be empty.
PSID sid_of(HeapArray<BYTE>& user) { return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }

} // namespace

SingleInstance::SingleInstance(const History& history) {
    if (history.folder.absent()) {
        error_ = ERROR_ENVVAR_NOT_FOUND;
        return;
    }
    error_ = make_history_folder(history);
    if (error_ != ERROR_SUCCESS) return;
    const HeapText path = join_texts({history.folder.get(), L"\\", kLockName});
    // Shared for reading, writing and deleting: only the lock keeps others
    // out, so a scanner that opens the file blocks nobody.
    file_ = CreateFileW(path.get(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        error_ = GetLastError();
        return;
    }
    OVERLAPPED at{};
    // Locks one byte at offset 0, which Windows allows even in an empty file. A second copy can
    // open the file but fails here at once instead of waiting. The handle stays open on failure
    // until the destructor closes it.
    if (!LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        error_ = GetLastError();
        if (error_ == ERROR_IO_PENDING) error_ = ERROR_LOCK_VIOLATION;
    }
}

SingleInstance::~SingleInstance() {
    // The lock goes with the handle.
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool runs_as_service_account() {
    Handle token(nullptr);
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.out())) return false;
    DWORD error = ERROR_SUCCESS;
    HeapArray<BYTE> user = token_user(token.get(), error);
    if (user.size() == 0) return false;
    for (WELL_KNOWN_SID_TYPE type : {WinLocalSystemSid, WinLocalServiceSid, WinNetworkServiceSid})
        if (IsWellKnownSid(sid_of(user), type)) return true;
    return false;
}

DesktopUser probe_desktop_user() {
    DesktopUser desktop;
    const HWND shell = GetShellWindow();
    DWORD shell_process_id = 0;
    if (!shell || !GetWindowThreadProcessId(shell, &shell_process_id) || !shell_process_id)
        return desktop;
    desktop.shell_found = true;
    // PROCESS_QUERY_LIMITED_INFORMATION is new in Vista, the oldest system
    // the program runs on.
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, shell_process_id));
    Handle shell_token(nullptr), own_token(nullptr);
    if (!process.get() || !OpenProcessToken(process.get(), TOKEN_QUERY, shell_token.out()) ||
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, own_token.out())) {
        // The || stops at the first call that fails, so the last error is that call's own.
        desktop.error = GetLastError();
        return desktop;
    }
    HeapArray<BYTE> shell_user = token_user(shell_token.get(), desktop.error);
    if (shell_user.size() == 0) return desktop;
    HeapArray<BYTE> own_user = token_user(own_token.get(), desktop.error);
    if (own_user.size() == 0) return desktop;
    desktop.same_user = EqualSid(sid_of(shell_user), sid_of(own_user)) != FALSE;
    return desktop;
}

bool runs_as_desktop_user(const DesktopUser& desktop) {
    // This test must come first: without a shell same_user is still false, which would read as
    // another user's desktop.
    if (!desktop.shell_found) return true;
    if (desktop.error != ERROR_SUCCESS) return false;
    return desktop.same_user;
}

} // namespace vorlane::backup
