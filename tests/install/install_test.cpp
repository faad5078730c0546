/*
 * Runs install_preset against a real scratch folder and a recording shell, then checks the order
 * of the recorded shell calls and the bytes left on disk. The fixture sets up the folder and the
 * recorder; a test may plant files or folders, redirect the temporary folder or choose the shell's
 * result before it installs. Expected paths come from in_scratch or are built in the test, and
 * expected contents from golden_script. FolderWatch adds what a look afterwards can't show: names
 * that existed only during the write. Tests that install in a loop clear the recorded calls first,
 * because they check calls by position.
 */
#include "platform/message_box.h"
#include "presets/install.h"
#include "presets/preset.h"
#include "tests/support/golden_scripts.h"
#include "tests/support/recording_shell.h"
#include "tests/support/scoped_temp_folder.h"
#include "tests/support/test_files.h"

#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::testing {
namespace {

using Kind = RecordingShell::Kind;

// Widens the running test's name one char at a time, which is enough for the ASCII identifiers
// that TEST_F takes. It needs a current test: GoogleTest has set one by the time it constructs the
// fixture, where this is called.
std::wstring test_name() {
    const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return std::wstring(name, name + lstrlenA(name));
}

// Each test gets a scratch folder and points the temporary folder at it or
// somewhere below it.
class InstallTest : public ::testing::Test {
  protected:
    static void point_temp_at(const std::wstring& folder) {
        ScopedTempFolder::point_temp_at(folder);
    }

    // Joins with exactly one separator, so it gives the expected path even where a test hands over
    // the temporary folder with trailing backslashes.
    std::wstring in_scratch(const Preset& preset) const {
        return scratch + L"\\" + preset.file_name;
    }

    // GoogleTest constructs a new fixture for each test, so recorded calls and a changed
    // document_result don't carry over to the next one.
    RecordingShell shell;
    // The test's name in the folder's name keeps the tests of this fixture apart. This member must
    // stay above scratch, which is initialised from it.
    const ScopedTempFolder folder{L"vorlane-install-" + test_name()};
    const std::wstring scratch = folder.path();
};

TEST_F(InstallTest, ShowsTheNoticeThenWritesAndOpensEachPreset) {
    for (const Preset& preset : preset_table()) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(preset.file_name)));
        shell.calls.clear();
        install_preset(preset);

        // Fatal on a mismatch, since the lines below index the calls: the notice at 0, the opened
        // document at 1.
        ASSERT_EQ(shell.calls.size(), 2u);
        EXPECT_EQ(shell.calls[0].kind, Kind::Box);
        EXPECT_EQ(shell.calls[0].text, kInstallNotice);
        EXPECT_EQ(shell.calls[0].caption, L"信息：");
        EXPECT_EQ(shell.calls[0].style, static_cast<UINT>(MB_TASKMODAL)); // OK only, no icon
        EXPECT_EQ(shell.calls[1].kind, Kind::Document);
        EXPECT_EQ(shell.calls[1].text, in_scratch(preset));
        EXPECT_EQ(read_file(in_scratch(preset)), golden_script(preset));
    }
    // Each preset has its own file, and nothing else is left behind.
    EXPECT_EQ(listing(scratch).size(), 2u);
}

TEST_F(InstallTest, OneSeparatorBeforeTheFileNameHoweverTheFolderIsGiven) {
    // The temporary folder ends in no, one or two backslashes; all three must lead to the same
    // path, with a single separator before the file name.
    for (const wchar_t* suffix : {L"", L"\\", L"\\\\"}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(suffix)));
        point_temp_at(scratch + suffix);
        shell.calls.clear();
        install_preset(high_spec_preset());
        ASSERT_EQ(shell.calls.size(), 2u);
        EXPECT_EQ(shell.calls[1].text, in_scratch(high_spec_preset()));
    }
}

TEST_F(InstallTest, ReplacesALongerLeftoverAndLeavesTheOtherPresetAlone) {
    const std::wstring high_spec = in_scratch(high_spec_preset());
    const std::wstring other = in_scratch(default_preset());
    // Longer than the 11006 bytes expected below: overwriting in place without truncating would
    // leave 8994 of these bytes at the end.
    write_file(high_spec, std::string(20000, 'x'));
    write_file(other, "the other preset's file");

    install_preset(high_spec_preset());
    install_preset(high_spec_preset()); // a second time: the same bytes again

    const auto written = read_file(high_spec);
    EXPECT_EQ(written.size(), 11006u);
    EXPECT_EQ(written, golden_script(high_spec_preset()));
    EXPECT_EQ(read_file(other), (std::vector<std::uint8_t>{'t',  'h', 'e', ' ', 'o', 't', 'h', 'e',
                                                           'r',  ' ', 'p', 'r', 'e', 's', 'e', 't',
                                                           '\'', 's', ' ', 'f', 'i', 'l', 'e'}));
    // Calls aren't cleared between the two installs, so each contributes one opened document.
    EXPECT_EQ(shell.count(Kind::Document), 2);
}

TEST_F(InstallTest, NewFilesLeftOverFromEarlierWritesAreNotTakenOver) {
    // What an interrupted write would leave: the file's name with its last
    // character changed. Another copy of the program may be writing it.
    const std::wstring path = in_scratch(default_preset());
    // Everything but the last character: for a file called "name.abc" the planted leftovers would
    // be "name.ab~" and "name.ab0".
    const std::wstring stem = path.substr(0, path.size() - 1);
    for (const wchar_t* last : {L"~", L"0"})
        write_file(stem + last, "somebody else's");

    install_preset(default_preset());

    EXPECT_EQ(read_file(path), golden_script(default_preset()));
    for (const wchar_t* last : {L"~", L"0"})
        EXPECT_EQ(read_file(stem + last),
                  (std::vector<std::uint8_t>{'s', 'o', 'm', 'e', 'b', 'o', 'd', 'y', ' ', 'e', 'l',
                                             's', 'e', '\'', 's'}));
    // The two planted leftovers and the installed preset.
    EXPECT_EQ(listing(scratch).size(), 3u) << "nothing else is left behind";
    EXPECT_EQ(shell.count(Kind::Document), 1);
}

TEST_F(InstallTest, WorksInAFolderWhoseNameHasNoGbkForm) {
    // GBK has no Hangul, so a path that passed through that code page on its way to the file or
    // the shell would no longer name this folder.
    const std::wstring folder = scratch + L"\\사용자 Ω";
    CreateDirectoryW(folder.c_str(), nullptr);
    point_temp_at(folder);
    install_preset(default_preset());
    const std::wstring path = folder + L"\\" + default_preset().file_name;
    EXPECT_EQ(read_file(path), golden_script(default_preset()));
    // Must be fatal: back() on an empty list is undefined.
    ASSERT_EQ(shell.count(Kind::Document), 1);
    EXPECT_EQ(shell.calls.back().text, path);
}

// A failed write: the user is told, with the path, in an error box; the shell
// is never asked to open anything; no partial file is left in the folder.
class WriteFailureTest : public InstallTest {
  protected:
    // Expects exactly two calls, the notice and then the error box. Only the path is looked for in
    // the box's text, not the wording around it. A failed ASSERT here returns from this helper
    // alone, so the calling test still runs its remaining checks.
    void expect_reported_and_not_opened(const std::wstring& path) {
        ASSERT_EQ(shell.calls.size(), 2u);
        EXPECT_EQ(shell.calls[0].text, kInstallNotice);
        EXPECT_EQ(shell.calls[1].kind, Kind::Box);
        EXPECT_EQ(shell.calls[1].caption, L"信息：");
        EXPECT_EQ(shell.calls[1].style, static_cast<UINT>(MB_TASKMODAL | MB_ICONERROR));
        EXPECT_NE(shell.calls[1].text.find(path), std::wstring::npos) << "names the file";
        EXPECT_EQ(shell.count(Kind::Document), 0);
    }
};

TEST_F(WriteFailureTest, TemporaryFolderDoesNotExist) {
    const std::wstring missing = scratch + L"\\missing";
    point_temp_at(missing);
    install_preset(high_spec_preset());
    expect_reported_and_not_opened(missing + L"\\" + high_spec_preset().file_name);
    // Still empty: the installer must not create the folder it was pointed at.
    EXPECT_TRUE(listing(scratch).empty());
}

TEST_F(WriteFailureTest, FileIsHeldOpenWithoutSharing) {
    const std::wstring path = in_scratch(default_preset());
    write_file(path, "old");
    // Share mode 0 makes other attempts to open the file for reading, writing or deleting fail
    // with a sharing violation while this handle is open.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    install_preset(default_preset());
    // Closed before the checks, because read_file below has to open the same file.
    CloseHandle(held);
    expect_reported_and_not_opened(path);
    EXPECT_EQ(read_file(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(listing(scratch).size(), 1u) << "the partial file is removed";
}

TEST_F(WriteFailureTest, FolderHasTheFileName) {
    const std::wstring path = in_scratch(high_spec_preset());
    // A folder now occupies the exact name, so no file can be created there or moved onto it.
    CreateDirectoryW(path.c_str(), nullptr);
    install_preset(high_spec_preset());
    expect_reported_and_not_opened(path);
    EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(listing(scratch).size(), 1u);
}

TEST_F(InstallTest, ShellThatCannotOpenTheFileIsReportedWithThePath) {
    // ShellExecute reports success with values above 32; this one is 31. The write itself
    // succeeds, so the expected calls are notice, document, error box, and the file stays.
    shell.document_result = SE_ERR_NOASSOC;
    install_preset(high_spec_preset());
    const std::wstring path = in_scratch(high_spec_preset());
    ASSERT_EQ(shell.calls.size(), 3u);
    EXPECT_EQ(shell.calls[1].kind, Kind::Document);
    EXPECT_EQ(shell.calls[2].kind, Kind::Box);
    EXPECT_EQ(shell.calls[2].style, static_cast<UINT>(MB_TASKMODAL | MB_ICONERROR));
    EXPECT_NE(shell.calls[2].text.find(path), std::wstring::npos);
    EXPECT_EQ(read_file(path), golden_script(high_spec_preset())) << "there to import by hand";
}

// Whether a file can be made at `path` by itself (it is removed again).
bool can_write_directly(const std::wstring& path) {
    // CREATE_NEW fails if the name is taken, so an existing file is never overwritten or deleted.
    // The path must therefore be free, which is why the caller probes before it installs.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    DeleteFileW(path.c_str());
    return true;
}

TEST_F(InstallTest, WritesWhereverTheFileItselfCanBeWritten) {
    // Final paths around MAX_PATH, the longest that Windows opens without
    // the \\?\ prefix being MAX_PATH - 1 characters. Their folders are all
    // longer than the MAX_PATH - 14 that GetTempFileName accepts.
    const Preset& preset = default_preset();
    const std::size_t name = lstrlenW(preset.file_name);
    bool longest_written = false;
    for (std::size_t length : {MAX_PATH - 2, MAX_PATH - 1, MAX_PATH, MAX_PATH + 1}) {
        SCOPED_TRACE(length);
        std::wstring folder = scratch + L"\\" + std::to_wstring(length);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        // The folder's length that makes folder, separator and file name add up to length. With a
        // name of 10 characters and a length of 259, that is 248.
        const std::size_t wanted = length - 1 - name;
        // Leaves room for a separator and at least two filler characters; otherwise the unsigned
        // subtraction below could wrap round.
        ASSERT_LT(folder.size() + 2, wanted);
        // Fills up to the wanted length: from 60 characters to 248 takes a separator and 187 times
        // "d".
        folder += L"\\" + std::wstring(wanted - folder.size() - 1, L'd');
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
        const std::wstring path = folder + L"\\" + preset.file_name;
        ASSERT_EQ(path.size(), length);
        // The system's own answer decides what is expected of the installer, so the test holds
        // whether or not longer paths are allowed here.
        const bool writable = can_write_directly(path);
        // Kept for the check after the loop: without it, a system that refused all four paths
        // would let the test pass with nothing written.
        if (length == MAX_PATH - 1) longest_written = writable;

        point_temp_at(folder);
        shell.calls.clear();
        install_preset(preset);
        EXPECT_EQ(read_file(path) == golden_script(preset), writable);
        ASSERT_EQ(shell.count(Kind::Document), writable ? 1 : 0);
        if (writable) {
            EXPECT_EQ(shell.calls[1].text, path);
        }
        EXPECT_EQ(listing(folder).size(), writable ? 1u : 0u) << "no partial file is left";
    }
    EXPECT_TRUE(longest_written) << "a path of MAX_PATH - 1 characters could not be written";
}

// The names of files made in or moved into a folder, as the system reports
// them from the moment the watch starts.
class FolderWatch {
  public:
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, and the overlapped flag
    // lets the watch run while the test goes on. All sharing is granted so that the handle doesn't
    // hinder work in the folder.
    explicit FolderWatch(const std::wstring& folder)
        : folder_(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED,
                              nullptr)),
          event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        // Called from the body, after the default initialisers of the members below have run; they
        // would otherwise reset what it sets.
        arm();
    }
    ~FolderWatch() {
        if (folder_ != INVALID_HANDLE_VALUE) {
            // CancelIo reaches only requests made by the calling thread, so a watch should be
            // destroyed on the thread that armed it.
            CancelIo(folder_);
            CloseHandle(folder_);
        }
        if (event_) CloseHandle(event_);
    }
    // A pending request holds the addresses of overlapped_ and buffer_, and a copy would close the
    // same handles a second time.
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool armed() const { return armed_; }

    // Every name reported until `last` was made or moved in; false if the
    // system reported nothing for ten seconds (the bound of the wait).
    bool names_until(const std::wstring& last, std::vector<std::wstring>& names) {
        for (;;) {
            // The ten seconds apply to each batch of changes, not to the whole call.
            if (WaitForSingleObject(event_, 10000) != WAIT_OBJECT_0) return false;
            DWORD size = 0;
            if (!GetOverlappedResult(folder_, &overlapped_, &size, FALSE)) return false;
            bool seen = false;
            for (DWORD at = 0; size > 0;) {
                const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_ + at);
                // FileNameLength counts bytes and the name has no terminator: 22 bytes are 11
                // characters.
                const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
                // A temporary file that is later renamed still shows up, through the entry for its
                // creation.
                if (entry->Action == FILE_ACTION_ADDED ||
                    entry->Action == FILE_ACTION_RENAMED_NEW_NAME) {
                    names.push_back(name);
                    // Doesn't stop the walk, so names after `last` in the same batch are collected
                    // too.
                    seen = seen || name == last;
                }
                if (entry->NextEntryOffset == 0) break;
                at += entry->NextEntryOffset;
            }
            if (seen) return true;
            // Only once the batch is fully read, as this hands the same buffer back to the system.
            // Changes made in between are kept with the folder's handle and come with the next
            // batch.
            arm();
            if (!armed_) return false;
        }
    }

  private:
    void arm() {
        // The event is a manual-reset one and would stay signalled from the previous batch.
        ResetEvent(event_);
        overlapped_ = {};
        overlapped_.hEvent = event_;
        armed_ =
            ReadDirectoryChangesW(folder_, buffer_, sizeof buffer_, FALSE,
                                  FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &overlapped_, nullptr);
    }

    HANDLE folder_;
    HANDLE event_;
    OVERLAPPED overlapped_ = {};
    // ReadDirectoryChangesW requires a DWORD-aligned buffer.
    alignas(DWORD) std::uint8_t buffer_[16384] = {};
    bool armed_ = false;
};

TEST_F(InstallTest, MakesNoNameLongerThanTheFileItself) {
    // Where the final path is as long as Windows allows, any longer name in
    // the same folder could not be made: the write may use none.
    for (const Preset& preset : preset_table()) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(preset.file_name)));
        // Armed before the install, and anew for each preset, so that even short-lived names of
        // this write are reported.
        FolderWatch watch(scratch);
        ASSERT_TRUE(watch.armed());
        install_preset(preset);
        std::vector<std::wstring> names;
        ASSERT_TRUE(watch.names_until(preset.file_name, names));
        for (const std::wstring& name : names)
            EXPECT_LE(name.size(), std::wstring(preset.file_name).size())
                << ::testing::PrintToString(name);
    }
}

// The system's wording for a Win32 error code, without its line break.
std::wstring system_text(DWORD error) {
    wchar_t text[512] = {};
    // Inserts are ignored because some messages contain placeholders such as %1 and no arguments
    // are passed. Without a text for the code the length is 0 and the result is empty.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, 512, nullptr);
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n'))
        text[--length] = L'\0';
    return text;
}

struct ShellFailureCase {
    INT_PTR value;
    const wchar_t* reason;
    // 0 and 26 to 32 are the shell's own codes: the Win32 error of the same
    // number means something else, and its text must not appear.
    bool shell_only;
};

// Every failure that ShellExecute documents, with what it means.
const ShellFailureCase kShellFailures[] = {
    {0, L"系统内存或资源不足。", true},
    {ERROR_FILE_NOT_FOUND, L"找不到指定的文件。", false},
    {ERROR_PATH_NOT_FOUND, L"找不到指定的路径。", false},
    {SE_ERR_ACCESSDENIED, L"系统拒绝访问指定的文件。", false},
    {SE_ERR_OOM, L"内存不足，无法完成操作。", false},
    {ERROR_BAD_FORMAT, L"打开此类文件的程序无效（不是 Win32 程序，或程序映像有误）。", false},
    {SE_ERR_SHARE, L"发生共享冲突。", true},
    {SE_ERR_ASSOCINCOMPLETE, L"此类文件的关联不完整或无效。", true},
    {SE_ERR_DDETIMEOUT, L"DDE 请求超时，事务未能完成。", true},
    {SE_ERR_DDEFAIL, L"DDE 事务失败。", true},
    {SE_ERR_DDEBUSY, L"其他 DDE 事务正在处理中，此 DDE 事务未能完成。", true},
    {SE_ERR_NOASSOC, L"没有与此类文件关联的程序。", true},
    {SE_ERR_DLLNOTFOUND, L"找不到指定的动态链接库。", true},
    // Not documented: the number itself.
    {4, L"Windows 外壳返回错误代码 4。", true},
};

TEST_F(InstallTest, EachShellFailureIsToldWithItsOwnReason) {
    const std::wstring path = in_scratch(high_spec_preset());
    for (const ShellFailureCase& c : kShellFailures) {
        SCOPED_TRACE(c.value);
        shell.calls.clear();
        shell.document_result = c.value;
        install_preset(high_spec_preset());
        ASSERT_EQ(shell.calls.size(), 3u);
        ASSERT_EQ(shell.calls[2].kind, Kind::Box);
        const std::wstring& text = shell.calls[2].text;
        EXPECT_EQ(text, L"无法打开预设文件，请手动导入：\r\n" + path + L"\r\n\r\n" + c.reason);
        // Reads the shell's value as a Win32 error on purpose: SE_ERR_SHARE is 26, which as a
        // Win32 error is ERROR_NOT_DOS_DISK, a wholly different message.
        const std::wstring misleading = system_text(static_cast<DWORD>(c.value));
        // An empty text has to be skipped, since find() locates an empty string at position 0 and
        // the check would fail.
        if (c.shell_only && !misleading.empty()) {
            EXPECT_EQ(text.find(misleading), std::wstring::npos) << "the Win32 error's text";
        }
    }
}

TEST_F(InstallTest, WithoutATemporaryFolderTheFileLandsInTheCurrentFolder) {
    // A folder longer than GetTempPath's buffer: the system reports none.
    point_temp_at(L"C:\\" + std::wstring(300, L'x'));
    wchar_t saved_directory[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved_directory);
    SetCurrentDirectoryW(scratch.c_str());
    install_preset(default_preset());
    // Restored before the first ASSERT, which could otherwise leave the test early with the
    // process still inside the scratch folder.
    SetCurrentDirectoryW(saved_directory);

    ASSERT_EQ(shell.count(Kind::Document), 1);
    // The bare file name, without a folder: it is relative to the folder that was current during
    // the install, hence the read through scratch below.
    EXPECT_EQ(shell.calls.back().text, default_preset().file_name);
    EXPECT_EQ(read_file(in_scratch(default_preset())), golden_script(default_preset()));
}

} // namespace
} // namespace vorlane::testing
