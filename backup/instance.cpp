/*
 * Answers two questions for the program's start: whether another copy holds the session's named
 * mutex, and whether this process and the desktop's shell run as the same user. SingleInstance
 * settles the first in its constructor and keeps the mutex handle until it is destroyed. For the
 * second, probe_desktop_user gathers facts by comparing the users of two process tokens, and
 * runs_as_desktop_user turns those facts into a yes or no.
 */
#include "backup/instance.h"

#include "platform/heap.h"

namespace vorlane::backup {
namespace {

// Local\: one per session. A second copy on another user's desktop of the
// same machine works on that user's settings, not on these.
constexpr wchar_t kMutexName[] = L"Local\\Vorlane-backup";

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
    // Called without a buffer, this fails by design and only reports the bytes needed, which vary
    // with the length of the SID stored behind the TOKEN_USER. A size still 0 means a real
    // failure.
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

// The SID lies inside `user` itself, so the pointer is good only while that array lives.
PSID sid_of(HeapArray<BYTE>& user) { return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }

} // namespace

SingleInstance::SingleInstance() {
    mutex_ = CreateMutexW(nullptr, TRUE, kMutexName);
    // For an existing mutex CreateMutexW still gives a handle, but without ownership; only the
    // last error tells the two apart, so nothing may come between these lines.
    busy_ = mutex_ == nullptr || GetLastError() == ERROR_ALREADY_EXISTS;
}

SingleInstance::~SingleInstance() {
    if (!mutex_) return;
    // Only the owning thread may release a mutex; a busy copy merely closes its handle.
    if (!busy_) ReleaseMutex(mutex_);
    CloseHandle(mutex_);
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
    if (!desktop.shell_found) return true;
    if (desktop.error != ERROR_SUCCESS) return false;
    return desktop.same_user;
}

} // namespace vorlane::backup
