// Stands in for a virus scanner: watches a folder and opens every file that
// appears in it with read access and FILE_SHARE_READ only, as a scanner does
// while it reads a new file, so that renaming or deleting the file fails with
// a sharing violation until the holder lets go.
//
//   holder FOLDER HOLD_MS [KEEP]
//
// Each file made after the start but "lock" (which its owner holds open for
// writing, so no such open of it can succeed) is held for HOLD_MS from the
// moment the open succeeds; one named KEEP is held until the holder is
// killed. The files there at the start are not touched. A file that is
// still open for writing without read sharing is tried again at once, until
// the writer closes it. Prints "watching" once the folder is watched, then a
// line per hold: "held NAME MS" when opened and "released NAME MS" when
// closed, MS counted from the start. A name that leaves the folder is
// forgotten, so a file made again under it is held again.
#include <windows.h>

#include <shellapi.h>

#include <map>
#include <string>

namespace {

void print(const std::wstring& line) {
    const std::wstring text = line + L"\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

struct Held {
    HANDLE file = INVALID_HANDLE_VALUE;
    ULONGLONG opened = 0;
    bool done = false; // held and let go; the name stays known until it leaves
    bool seen = false; // in the last listing
};

class Watch {
  public:
    Watch(std::wstring folder, DWORD hold_ms, std::wstring keep)
        : folder_(std::move(folder)), hold_ms_(hold_ms), keep_(std::move(keep)),
          start_(GetTickCount64()) {}

    // The files there before the watch began are not new: none is held.
    void skip_present() {
        list();
        for (auto& [name, held] : files_)
            held.done = true;
    }

    // One pass: every name of the folder looked at, the ones due let go.
    // Returns whether a file is waiting for its writer to close it.
    bool pass() {
        list();
        bool waiting = false;
        for (auto it = files_.begin(); it != files_.end();) {
            Held& held = it->second;
            const bool open = held.file != INVALID_HANDLE_VALUE;
            if (!held.seen && !open) {
                it = files_.erase(it);
                continue;
            }
            if (!open && !held.done) waiting |= !try_open(it->first, held);
            if (held.file != INVALID_HANDLE_VALUE && it->first != keep_ &&
                GetTickCount64() - held.opened >= hold_ms_) {
                CloseHandle(held.file);
                held.file = INVALID_HANDLE_VALUE;
                held.done = true;
                print(L"released " + it->first + L" " + elapsed());
            }
            ++it;
        }
        return waiting;
    }

    // Tries the files still waiting for their writer, without listing.
    bool retry_waiting() {
        bool waiting = false;
        for (auto& [name, held] : files_)
            if (held.seen && !held.done && held.file == INVALID_HANDLE_VALUE)
                waiting |= !try_open(name, held);
        return waiting;
    }

  private:
    void list() {
        for (auto& [name, held] : files_)
            held.seen = false;
        WIN32_FIND_DATAW data{};
        const HANDLE find = FindFirstFileW((folder_ + L"\\*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return;
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            if (lstrcmpiW(data.cFileName, L"lock") == 0) continue;
            files_[data.cFileName].seen = true;
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }

    // False while the file is open for writing without read sharing.
    bool try_open(const std::wstring& name, Held& held) {
        const HANDLE file = CreateFileW((folder_ + L"\\" + name).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) return false;
            held.seen = false; // gone already (renamed or removed)
            return true;
        }
        held.file = file;
        held.opened = GetTickCount64();
        print(L"held " + name + L" " + elapsed());
        return true;
    }

    std::wstring elapsed() const { return std::to_wstring(GetTickCount64() - start_); }

    std::wstring folder_;
    DWORD hold_ms_;
    std::wstring keep_;
    ULONGLONG start_;
    std::map<std::wstring, Held> files_;
};

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3) return 2;
    CreateDirectoryW(argv[1], nullptr);
    // Woken at once by any name made, renamed or removed in the folder.
    const HANDLE change =
        FindFirstChangeNotificationW(argv[1], FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    if (change == INVALID_HANDLE_VALUE) {
        print(L"failed " + std::to_wstring(GetLastError()));
        return 1;
    }
    Watch watch(argv[1], static_cast<DWORD>(_wtoi(argv[2])), argc > 3 ? argv[3] : L"");
    watch.skip_present();
    print(L"watching");
    for (;;) {
        bool waiting = watch.pass();
        // A writer closes its file and renames it within a few calls: the
        // open is tried again without a pause (the holds due are let go
        // every few milliseconds meanwhile).
        const ULONGLONG until = GetTickCount64() + 20;
        while (waiting && GetTickCount64() < until)
            waiting = watch.retry_waiting();
        if (WaitForSingleObject(change, waiting ? 0 : 5) == WAIT_OBJECT_0)
            FindNextChangeNotification(change);
    }
}
