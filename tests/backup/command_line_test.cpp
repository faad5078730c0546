/*
 * Checks what the program settles around an action: the command a raw command line asks for, the
 * exit code a result turns into, whether the caller is the desktop's own user, and whether another
 * copy already holds the history. The first three run rows of plain values through one function
 * and compare. The instance tests need a real scratch folder instead, because the lock is a file
 * in the history folder. They also depend on scope, as a SingleInstance gives up its lock when it
 * is destroyed.
 */
#include "backup/actions/outcome.h"
#include "backup/history/instance.h"
#include "backup/ui/command_line.h"

#include "tests/support/scoped_temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane::backup {
namespace {

// The program's own path may be quoted and hold blanks, and blanks or a tab may surround the
// switch, whose case does not matter. After that the form is strict: only /restore and
// /full-restore take a name, and it must be one unquoted file name without a folder. An empty line
// counts as a start without a switch and gives Window.
TEST(CommandLineTest, TakesOneKnownSwitchAfterTheProgramsName) {
    const struct {
        const wchar_t* line;
        Command command;
        const wchar_t* name; // the snapshot named, or null
    } cases[] = {
        {L"vorlane-backup.exe", Command::Window, nullptr},
        {L"\"C:\\Program Files\\V\\vorlane-backup.exe\"", Command::Window, nullptr},
        {L"\"C:\\a b\\vorlane-backup.exe\"   ", Command::Window, nullptr},
        {L"vorlane-backup.exe /backup", Command::BackUp, nullptr},
        {L"\"C:\\a b\\vorlane-backup.exe\" /BACKUP", Command::BackUp, nullptr},
        {L"vorlane-backup.exe   /restore  ", Command::Restore, nullptr},
        {L"vorlane-backup.exe\t/full-restore", Command::FullRestore, nullptr},
        {L"vorlane-backup.exe /list", Command::List, nullptr},
        {L"vorlane-backup.exe /?", Command::Help, nullptr},
        {L"vorlane-backup.exe /restore CSO2-000003-20270104-133012.reg", Command::Restore,
         L"CSO2-000003-20270104-133012.reg"},
        {L"vorlane-backup.exe /full-restore  CSO2-backup.reg ", Command::FullRestore,
         L"CSO2-backup.reg"},
        {L"vorlane-backup.exe /backupx", Command::Unknown, nullptr},
        {L"vorlane-backup.exe backup", Command::Unknown, nullptr},
        {L"vorlane-backup.exe /restore /full-restore", Command::Unknown, nullptr},
        {L"vorlane-backup.exe /restore a.reg b.reg", Command::Unknown, nullptr},
        {L"vorlane-backup.exe /backup CSO2-backup.reg", Command::Unknown, nullptr},
        {L"vorlane-backup.exe /list CSO2-backup.reg", Command::Unknown, nullptr},
        {L"vorlane-backup.exe /restore C:\\x\\CSO2-backup.reg", Command::Unknown, nullptr},
        {L"vorlane-backup.exe /restore \"CSO2-backup.reg\"", Command::Unknown, nullptr},
        {L"vorlane-backup.exe \"/backup\"", Command::Unknown, nullptr},
        {L"", Command::Window, nullptr},
    };
    for (const auto& c : cases) {
        const CommandLine parsed = parse_command(c.line);
        EXPECT_EQ(parsed.command, c.command) << ::testing::PrintToString(c.line);
        // Unknown rows have a null name too, so a name that was refused must not come through:
        // "/restore a.reg b.reg" gives Unknown and no name at all.
        if (c.name)
            EXPECT_STREQ(parsed.name.get(), c.name) << ::testing::PrintToString(c.line);
        else
            EXPECT_TRUE(parsed.name.absent()) << ::testing::PrintToString(c.line);
    }
}

// Code 0 includes runs that found nothing to do, such as AlreadyBackedUp. A restore that failed is
// split by the state it leaves: 6 when the old state was put back, 7 when that failed as well. A
// new Result needs its own row, since the loop checks just those listed.
TEST(CommandLineTest, EachOutcomeHasTheExitCodeScriptsRelyOn) {
    const struct {
        Result result;
        int code;
    } cases[] = {
        {Result::BackupMade, 0},
        {Result::EmptyBackupMade, 0},
        {Result::AlreadyBackedUp, 0},
        {Result::Restored, 0},
        {Result::FullyRestored, 0},
        {Result::AlreadyThere, 0},
        {Result::NothingToRestore, 0},
        {Result::PutBack, 0},
        {Result::RestoreFinished, 0},
        {Result::CurrentKept, 0},
        {Result::PendingDone, 0},
        {Result::PendingUntouched, 0},
        {Result::JournalForeign, 0},
        {Result::JournalOrphaned, 0},
        {Result::Cancelled, 1},
        {Result::Failed, 1},
        {Result::Refused, 1},
        {Result::KeyChanged, 1},
        {Result::Usage, 2},
        {Result::UnknownSnapshot, 2},
        {Result::NoDefault, 3},
        {Result::NotABackup, 3},
        {Result::Ambiguous, 3},
        {Result::Unfinished, 3},
        {Result::Busy, 4},
        {Result::OtherAccount, 5},
        {Result::FailedAndPutBack, 6},
        {Result::PutBackFailed, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exit_code(c.result), c.code) << static_cast<int>(c.result);
}

// Without a shell the run may go on although the last flag is false. With one, the lookup must
// have succeeded and the user must be the same, so an error counts as a refusal and not as a
// missing shell.
TEST(DesktopUserTest, OnlyTheDesktopsOwnUserMayGoOn) {
    const struct {
        DesktopUser desktop;
        bool allowed;
    } cases[] = {
        {{false, ERROR_SUCCESS, false}, true},       // no shell: nobody else is meant
        {{true, ERROR_SUCCESS, true}, true},         // the same user, elevated or not
        {{true, ERROR_SUCCESS, false}, false},       // another account's password
        {{true, ERROR_ACCESS_DENIED, false}, false}, // a shell one may not look into
    };
    for (const auto& c : cases)
        EXPECT_EQ(runs_as_desktop_user(c.desktop), c.allowed);
    // Under Wine the shell runs as the same user as the tests.
    EXPECT_TRUE(runs_as_desktop_user(probe_desktop_user()));
}

TEST(SingleInstanceTest, ASecondCopyIsBusyUntilTheFirstEnds) {
    const vorlane::testing::ScopedTempFolder scratch(L"vorlane-instance-test");
    const History history = history_in(scratch.path().c_str());
    {
        SingleInstance first(history);
        EXPECT_FALSE(first.busy());
        EXPECT_EQ(first.error(), static_cast<DWORD>(ERROR_SUCCESS));
        // Both objects live in one process, so the lock has to keep out a second holder here too,
        // not just another process.
        SingleInstance second(history);
        EXPECT_TRUE(second.busy());
        EXPECT_EQ(second.error(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
    }
    // By now second and then first have been destroyed. A lock that outlived its object would make
    // this one busy.
    SingleInstance again(history);
    EXPECT_FALSE(again.busy());
}

TEST(SingleInstanceTest, NoObjectOfAnotherKindAndNoOpenHandleKeepsItOut) {
    const vorlane::testing::ScopedTempFolder scratch(L"vorlane-instance-squat");
    const History history = history_in(scratch.path().c_str());
    // What an earlier release used, squatted by an event: no longer the lock.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, L"Local\\Vorlane-backup");
    ASSERT_NE(event, nullptr);
    // The folder must be there before the scanner opens its file, as CreateFileW creates files but
    // no folders.
    ASSERT_EQ(make_history_folder(history), static_cast<DWORD>(ERROR_SUCCESS));
    // A scanner that opens the lock file, sharing it as scanners do.
    const std::wstring lock = std::wstring(history.folder.get()) + L"\\" + kLockName;
    // No SingleInstance has run yet, so OPEN_ALWAYS creates the lock file here.
    HANDLE scanner = CreateFileW(lock.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
    {
        // Built while both handles are still open; closing either one earlier would leave that
        // case untested.
        SingleInstance first(history);
        EXPECT_FALSE(first.busy()) << first.error();
    }
    CloseHandle(scanner);
    CloseHandle(event);
}

// This asks about the account the suite really runs under, so it fails when the tests are started
// from a service account.
TEST(ServiceAccountTest, TheTestsRunAsAnOrdinaryUser) { EXPECT_FALSE(runs_as_service_account()); }

} // namespace
} // namespace vorlane::backup
