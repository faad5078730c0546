#include "backup/ui/command_line.h"

#include "backup/actions/actions.h"
#include "backup/history/instance.h"
#include "backup/key/game_key.h"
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
    {L"/list", Command::List},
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
    if (outcome.result == Result::NoDefault)
        text = join_texts({text.get(), kDecideInWindow, kNameOnCommandLine});
    else if (exit_code(outcome.result) == 3)
        text = join_texts({text.get(), kDecideInWindow});
    if (outcome.result == Result::UnknownSnapshot)
        text = join_texts({text.get(), L"\n", describe(backup::outcome(Result::Usage)).get()});
    // The new snapshot's name on a line of its own, for a script to keep.
    const bool named = outcome.result == Result::BackupMade ||
                       outcome.result == Result::EmptyBackupMade ||
                       outcome.result == Result::AlreadyBackedUp;
    if (named && !outcome.name.absent())
        text = join_texts({text.get(), L"\r\n", outcome.name.get()});
    print(text.get());
    return exit_code(outcome.result);
}

int list(const History& history) {
    const TreeRead current = read_tree(kGameKey);
    if (current.error != ERROR_SUCCESS && current.refusal == Refusal::None)
        return finish(failure(Step::ReadKey, current.error));
    const HeapVector<Snapshot> snapshots = list_history(history, current);
    const Snapshot* chosen = default_target(snapshots);
    HeapVector<wchar_t> lines;
    for (const Snapshot& snapshot : snapshots) {
        const HeapText line = list_line(snapshot, &snapshot == chosen);
        if (!lines.empty()) lines.append(L"\r\n", 2);
        lines.append(line.get(), static_cast<std::size_t>(lstrlenW(line.get())));
    }
    lines.push_back(L'\0');
    if (!snapshots.empty()) print(lines.data());
    return 0;
}

} // namespace

CommandLine parse_command(const wchar_t* command_line) {
    CommandLine parsed;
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
    if (!*at) {
        parsed.command = Command::Window;
        return parsed;
    }
    const wchar_t* end = at;
    while (*end && !blank(*end))
        ++end;
    const int length = static_cast<int>(end - at);
    Command command = Command::Unknown;
    for (const Switch& entry : kSwitches) {
        if (CompareStringOrdinal(at, length, entry.text, -1, TRUE) == CSTR_EQUAL)
            command = entry.command;
    }
    const wchar_t* rest = end;
    while (blank(*rest))
        ++rest;
    if (*rest) {
        // A name only after a restore's switch: one word, a plain file name.
        const wchar_t* name_end = rest;
        while (*name_end && !blank(*name_end))
            ++name_end;
        const wchar_t* after = name_end;
        while (blank(*after))
            ++after;
        const bool takes_name = command == Command::Restore || command == Command::FullRestore;
        if (!takes_name || *after) return parsed;
        const std::size_t name_length = static_cast<std::size_t>(name_end - rest);
        parsed.name = HeapText::with_length(name_length);
        for (std::size_t i = 0; i < name_length; ++i) {
            const wchar_t c = rest[i];
            // No folder and no quote: a name as /list prints it.
            if (c == L'\\' || c == L'/' || c == L':' || c == L'"') return CommandLine{};
            parsed.name.data()[i] = c;
        }
    }
    parsed.command = command;
    return parsed;
}

int run_command(const CommandLine& command) {
    // A drive that is not ready must fail the call, not stop a script at a
    // box nobody sees.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    if (command.command == Command::Help) {
        print(describe(outcome(Result::Usage)).get());
        return 0;
    }
    if (command.command == Command::Unknown || command.command == Command::Window)
        return finish(outcome(Result::Usage));
    // A task set to run as the player has no desktop, and is a café's proper
    // way to run this: only an account that is surely not the player's is
    // refused, and a desktop of another user.
    if (runs_as_service_account() || !runs_as_desktop_user(probe_desktop_user()))
        return finish(outcome(Result::OtherAccount));
    const History history = profile_history();
    if (history.folder.absent()) return finish(failure(Step::ReadBackup, ERROR_ENVVAR_NOT_FOUND));
    const SingleInstance instance(history);
    if (instance.busy()) {
        if (instance.error() == ERROR_LOCK_VIOLATION) return finish(outcome(Result::Busy));
        return finish(failure(Step::ReadBackup, instance.error()));
    }
    switch (command.command) {
    case Command::BackUp:
        return finish(back_up(history));
    case Command::Restore:
    case Command::FullRestore:
        return finish(restore(history, command.name.absent() ? nullptr : command.name.get(),
                              command.command == Command::FullRestore, {}));
    case Command::List:
        return list(history);
    default:
        break;
    }
    return finish(outcome(Result::Usage));
}

} // namespace vorlane::backup
