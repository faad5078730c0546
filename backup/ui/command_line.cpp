#include "backup/ui/command_line.h"

#include "backup/actions/actions.h"
#include "backup/history/instance.h"
#include "backup/ui/backup_texts.h"
#include "backup/ui/outcome_text.h"
#include "platform/heap.h"

namespace vorlane::backup {
namespace {

struct Switch {
    const wchar_t* text;
    Command command;
};
constexpr Switch kSwitches[] = {
    {L"/backup", Command::BackUp},
    {L"/restore", Command::Restore},
    {L"/full-restore", Command::FullRestore},
    {L"/?", Command::Help},
};

bool blank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The text, as UTF-8 with a line end, where the output goes to a file or a
// pipe. A console gets nothing: a program of the windows subsystem has none
// of its own, and its parent's is not waiting for it.
void print(const wchar_t* text) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!out || out == INVALID_HANDLE_VALUE) return;
    const DWORD type = GetFileType(out);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) return;
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return;
    HeapArray<char> bytes(static_cast<std::size_t>(size) + 1);
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes[static_cast<std::size_t>(size) - 1] = '\r';
    bytes[static_cast<std::size_t>(size)] = '\n';
    DWORD written = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(size) + 1, &written, nullptr);
}

int finish(const Outcome& outcome) {
    HeapText text = describe(outcome);
    if (exit_code(outcome.result) == 3) text = join_texts({text.get(), kDecideInWindow});
    print(text.get());
    return exit_code(outcome.result);
}

} // namespace

Command parse_command(const wchar_t* command_line) {
    const wchar_t* at = command_line ? command_line : L"";
    // The program's name: quoted, or up to the first blank.
    if (*at == L'"') {
        ++at;
        while (*at && *at != L'"')
            ++at;
        if (*at) ++at;
    } else {
        while (*at && !blank(*at))
            ++at;
    }
    while (blank(*at))
        ++at;
    if (!*at) return Command::Window;
    const wchar_t* end = at;
    while (*end && !blank(*end))
        ++end;
    const wchar_t* rest = end;
    while (blank(*rest))
        ++rest;
    if (*rest) return Command::Unknown; // one switch only
    const int length = static_cast<int>(end - at);
    for (const Switch& entry : kSwitches) {
        if (CompareStringOrdinal(at, length, entry.text, -1, TRUE) == CSTR_EQUAL)
            return entry.command;
    }
    return Command::Unknown;
}

int run_command(Command command) {
    // A drive that is not ready must fail the call, not stop a script at a
    // box nobody sees.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    if (command == Command::Help) {
        print(describe(outcome(Result::Usage)).get());
        return 0;
    }
    if (command == Command::Unknown || command == Command::Window)
        return finish(outcome(Result::Usage));
    const SingleInstance instance(profile_history());
    if (instance.busy()) return finish(outcome(Result::Busy));
    if (!runs_as_desktop_user(probe_desktop_user())) return finish(outcome(Result::OtherAccount));
    const Place place = profile_place();
    switch (command) {
    case Command::BackUp:
        return finish(back_up(place));
    case Command::Restore:
        return finish(restore(place, false, {}));
    case Command::FullRestore:
        return finish(restore(place, true, {}));
    default:
        break;
    }
    return finish(outcome(Result::Usage));
}

} // namespace vorlane::backup
