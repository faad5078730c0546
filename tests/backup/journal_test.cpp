// The restore journal: written new and proven, read back only in exactly
// its own form, so that a journal cut short is never taken for one that
// names something else.

#include "backup/history/journal.h"
#include "backup/history/retry.h"
#include "tests/backup/lying_files.h"
#include "tests/support/scoped_temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::backup {
namespace {

namespace files = vorlane::testing;
using files::LyingFiles;

// The two names differ in number and in time, so a writer or reader that swaps before and target
// is caught.
constexpr wchar_t kBefore[] = L"CSO2-000013-20270104-133500.reg";
constexpr wchar_t kTarget[] = L"CSO2-000012-20270104-133012.reg";
// The exact 125 bytes expected for a full restore with the two names above: lines of 34, 11, 40
// and 40 bytes, each ended by CR LF, the last one included.
const std::string kFullJournal = "vorlane-backup restore journal 1\r\n"
                                 "kind full\r\n"
                                 "before CSO2-000013-20270104-133500.reg\r\n"
                                 "target CSO2-000012-20270104-133012.reg\r\n";

// Takes the place of the wait between tries, so that a removal made to fail again and again does
// not slow the tests down.
void no_pause(DWORD) {}

class JournalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Some tests put a journal down by hand before any code under test runs, so the folder has
        // to exist already.
        CreateDirectoryW(folder().c_str(), nullptr);
        use_pause(no_pause);
    }
    // The pause is set through a free function and would outlast the fixture; without this,
    // no_pause would stay in place for later tests.
    void TearDown() override { use_pause(nullptr); }

    // Spelled out here rather than taken from history_, so it must match the folder history_in
    // chooses. ReadsBackWhatItWrote compares the two paths.
    std::wstring folder() const { return temp_.path() + L"\\Vorlane-backups"; }
    std::wstring journal_path() const { return folder() + L"\\restore-journal.txt"; }
    std::string journal_bytes() const {
        const std::vector<std::uint8_t> bytes = files::read_file(journal_path());
        return {bytes.begin(), bytes.end()};
    }
    // A folder at that path counts as there too, and a failed query counts as not there.
    bool journal_there() const {
        return GetFileAttributesW(journal_path().c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // Must stay declared before history_, whose initializer uses its path: members are built in
    // the order they are declared.
    files::ScopedTempFolder temp_{L"vorlane-journal-test"};
    History history_ = history_in(temp_.path().c_str());
};

TEST_F(JournalTest, ReadsBackWhatItWrote) {
    const struct {
        bool full;
        std::string bytes;
    } cases[] = {
        {true, kFullJournal},
        {false, "vorlane-backup restore journal 1\r\n"
                "kind import\r\n"
                "before CSO2-000013-20270104-133500.reg\r\n"
                "target CSO2-000012-20270104-133012.reg\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full ? "full" : "import");
        // In the second row this also shows that the first row's journal is gone; a leftover would
        // make the write below fail with ERROR_FILE_EXISTS.
        EXPECT_EQ(read_journal(history_).state, JournalState::None);
        ASSERT_EQ(write_journal(history_, c.full, kBefore, kTarget),
                  static_cast<DWORD>(ERROR_SUCCESS));
        // The bytes are compared as well as the fields, because a writer and a reader that were
        // wrong in the same way would still agree with each other.
        EXPECT_EQ(journal_bytes(), c.bytes);
        const Journal journal = read_journal(history_);
        EXPECT_EQ(journal.state, JournalState::Readable);
        EXPECT_EQ(journal.full, c.full);
        EXPECT_STREQ(journal.before.get(), kBefore);
        EXPECT_STREQ(journal.target.get(), kTarget);
        EXPECT_STREQ(journal.path.get(), journal_path().c_str());
        EXPECT_EQ(remove_journal(history_), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_FALSE(journal_there());
    }
    // No journal to remove is no failure.
    EXPECT_EQ(remove_journal(history_), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(JournalTest, NeverReplacesAJournalThatIsThere) {
    // The text is not even a valid journal: whatever stands at the path blocks the write, and its
    // bytes must stay as they were.
    files::write_file(journal_path(), "an earlier restore's");
    EXPECT_EQ(write_journal(history_, true, kBefore, kTarget),
              static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(journal_bytes(), "an earlier restore's");
}

TEST_F(JournalTest, WritesNoJournalThatNamesAnythingButAPlainFile) {
    // A relative path, a full path, a wrong extension and an empty name. Each is tried in both
    // places with a good name in the other, so a check missing on one side shows.
    for (const wchar_t* name : {L"..\\CSO2-backup.reg", L"C:\\x.reg", L"x.txt", L""}) {
        EXPECT_EQ(write_journal(history_, true, name, kTarget),
                  static_cast<DWORD>(ERROR_INVALID_NAME));
        EXPECT_EQ(write_journal(history_, true, kBefore, name),
                  static_cast<DWORD>(ERROR_INVALID_NAME));
    }
    EXPECT_FALSE(journal_there());
}

TEST_F(JournalTest, AJournalCutShortAnywhereIsUnreadable) {
    // Length 0 is an empty file, which is Unreadable and not None, as None means that no file is
    // there. The last length, 124, lacks just the final LF: both names are complete, yet the
    // journal must not count.
    for (std::size_t length = 0; length < kFullJournal.size(); ++length) {
        SCOPED_TRACE(length);
        files::write_file(journal_path(), kFullJournal.substr(0, length));
        const Journal journal = read_journal(history_);
        EXPECT_EQ(journal.state, JournalState::Unreadable);
        // At length 85 the before line is whole and only the target line is missing. Even then no
        // name may be handed out, or a caller could act on half a journal.
        EXPECT_TRUE(journal.before.absent());
        EXPECT_TRUE(journal.target.absent());
    }
}

// Each row departs from the valid form in one respect, so a reader that grows lenient on one point
// fails under that row's name.
TEST_F(JournalTest, OnlyItsOwnFormIsReadable) {
    const std::string first = "vorlane-backup restore journal 1\r\n";
    const std::string rest = "before CSO2-000013-20270104-133500.reg\r\n"
                             "target CSO2-000012-20270104-133012.reg\r\n";
    const struct {
        const char* what;
        // A std::string because the UTF-16 row holds NULs. That row passes its length, 8, since a
        // string made from the bare literal would end after three bytes.
        std::string bytes;
    } cases[] = {
        {"LF line ends",
         "vorlane-backup restore journal 1\nkind full\nbefore CSO2-000013-20270104-133500.reg\n"
         "target CSO2-000012-20270104-133012.reg\n"},
        {"another version", "vorlane-backup restore journal 2\r\nkind full\r\n" + rest},
        {"another kind", first + "kind partial\r\n" + rest},
        {"a line more", kFullJournal + "\r\n"},
        {"lines swapped", first + "kind full\r\ntarget CSO2-000012-20270104-133012.reg\r\n"
                                  "before CSO2-000013-20270104-133500.reg\r\n"},
        {"a path", first + "kind full\r\nbefore ..\\CSO2-backup.reg\r\n"
                           "target CSO2-000012-20270104-133012.reg\r\n"},
        {"a full path", first + "kind full\r\nbefore CSO2-000013-20270104-133500.reg\r\n"
                                "target C:\\users\\x\\CSO2-backup.reg\r\n"},
        {"not a .reg", first + "kind full\r\nbefore restore-journal.txt\r\n"
                               "target CSO2-000012-20270104-133012.reg\r\n"},
        {"a blank after the name", first +
                                       "kind full\r\nbefore CSO2-000013-20270104-133500.reg \r\n"
                                       "target CSO2-000012-20270104-133012.reg\r\n"},
        {"no name", first + "kind full\r\nbefore \r\ntarget CSO2-000012-20270104-133012.reg\r\n"},
        {"a byte outside ASCII", first + "kind full\r\nbefore CSO2-\xb1\xb8-1.reg\r\n"
                                         "target CSO2-000012-20270104-133012.reg\r\n"},
        {"UTF-16", std::string("\xff\xfev\0o\0r\0", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        files::write_file(journal_path(), c.bytes);
        EXPECT_EQ(read_journal(history_).state, JournalState::Unreadable);
    }
    // The last row's file has to go first, or CreateDirectoryW would fail because the name is
    // taken.
    DeleteFileW(journal_path().c_str());
    CreateDirectoryW(journal_path().c_str(), nullptr);
    const Journal folder = read_journal(history_);
    // Something stands at the path even though it is no file, so the answer must not be None; the
    // error tells that it is a folder.
    EXPECT_EQ(folder.state, JournalState::Unreadable);
    EXPECT_EQ(folder.error, static_cast<DWORD>(ERROR_DIRECTORY));
    RemoveDirectoryW(journal_path().c_str());
}

// write_journal reads its file back and compares. On a difference it must remove the file and
// report ERROR_FILE_CORRUPT, so that no later start finds a journal that could not be proven.
TEST_F(JournalTest, AJournalThatReadsBackOtherwiseIsNotLeftStanding) {
    std::string other = kFullJournal;
    // Six digits replace six, so the result is still a well-formed journal of the same length. A
    // check of size or form alone would accept it; only comparing the content finds the other
    // target.
    other.replace(other.find("000012"), 6, "000011");
    const struct {
        const char* what;
        bool cut;
    } lies[] = {{"naming another snapshot", false}, {"cut short", true}};
    for (const auto& lie : lies) {
        SCOPED_TRACE(lie.what);
        // Not passed to anything: it stands in for the file calls while it lives, so it must exist
        // before write_journal runs. A new one for each row starts the count of reads again at 1.
        LyingFiles disk;
        if (lie.cut) {
            // Gives back 124 of the 125 bytes, the smallest cut there is.
            disk.read_cut(1, kFullJournal.size() - 1);
        } else {
            disk.read_gives(1, {other.begin(), other.end()});
        }
        EXPECT_EQ(write_journal(history_, true, kBefore, kTarget),
                  static_cast<DWORD>(ERROR_FILE_CORRUPT));
        // Asks Windows directly, so the answer does not come through the lying disk.
        EXPECT_FALSE(journal_there());
    }
}

TEST_F(JournalTest, RemovalIsTriedAgainWhileAScannerHoldsTheFile) {
    // One journal serves both blocks: the first must leave it standing for the second to remove.
    ASSERT_EQ(write_journal(history_, false, kBefore, kTarget), static_cast<DWORD>(ERROR_SUCCESS));
    {
        LyingFiles disk;
        // No try ever succeeds, so remove_journal has to give up by itself and return the error of
        // the failed removal instead of looping.
        disk.fail_removes(LyingFiles::kNever);
        EXPECT_EQ(remove_journal(history_), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_TRUE(journal_there());
    }
    {
        LyingFiles disk;
        disk.fail_removes(2);
        EXPECT_EQ(remove_journal(history_), static_cast<DWORD>(ERROR_SUCCESS));
        // Two tries refused and a third that works make 3. Fewer would mean it gave up early, more
        // that it went on after success.
        EXPECT_EQ(disk.removes(), 3);
        EXPECT_FALSE(journal_there());
    }
}

} // namespace
} // namespace vorlane::backup
