// Wine's own registry editor as the other reader and writer of the format:
// what the program writes, regedit imports to the same values, and what
// reg export (and regedit /e) writes, the program reads to the same values.

#include "backup/format/registry_file.h"
#include "backup/key/key_access.h"
#include "backup/key/key_difference.h"
#include "platform/registry.h"
#include "tests/backup/registry_values.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace vorlane::backup {
namespace {

using namespace testing;

// The exit code of a program of the system's, or -1 when it did not run
// to its end within a minute.
long run(const std::wstring& program, const std::wstring& arguments) {
    std::wstring command = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(code);
}

std::wstring system_program(const wchar_t* name, bool windows_folder = false) {
    wchar_t folder[MAX_PATH];
    if (windows_folder)
        GetWindowsDirectoryW(folder, MAX_PATH);
    else
        GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\" + name;
}

// A scratch key below HKEY_CURRENT_USER and a scratch file in the temporary
// folder, both gone before and after each test.
class RegistryPeerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::wstring id = std::to_wstring(GetCurrentProcessId());
        relative_ = L"Software\\VorlaneTest-" + id;
        key_ = L"HKEY_CURRENT_USER\\" + relative_;
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        file_ = std::wstring(temp) + L"vorlane-peer-" + id + L".reg";
        clean();
    }
    void TearDown() override { clean(); }

    void clean() {
        RegDeleteTreeW(HKEY_CURRENT_USER, relative_.c_str());
        DeleteFileW(file_.c_str());
    }

    std::wstring relative_, key_, file_;
};

// Every kind of value the program writes, below `key`. With `unterminated`,
// also strings that end without their NUL, which Wine's regedit does not
// import as written (it gives them a NUL, or other bytes still): only the
// program's own import sets them exactly.
RegistryTree written_kinds(const std::wstring& key, bool unterminated) {
    RegistryTree tree = make_tree({
        {key,
         {
             {L"", REG_SZ, sz(L"default")},
             {L"path", REG_SZ, sz(L"C:\\Games\\\"CSO2\"")},
             {L"a\"b\\c", REG_DWORD, dword(0x80000001)},
             {L"line\nbreak", REG_BINARY, {1}},
             {L"\x4e2d\x6587", REG_SZ, sz(L"\x8bbe\x7f6e")},
             {L"empty string", REG_SZ, sz(L"")},
             {L"nul inside", REG_SZ, {0x41, 0, 0, 0, 0x42, 0, 0, 0}},
             {L"no bytes", REG_SZ, {}},
             {L"lines", REG_SZ, sz(L"one\r\ntwo")},
             {L"short number", REG_DWORD, {1, 2, 3}},
             {L"opt", REG_BINARY, counting(300)},
             {L"no bin", REG_BINARY, {}},
             {L"expand", REG_EXPAND_SZ, sz(L"%TEMP%\\x")},
             {L"multi", REG_MULTI_SZ, {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}},
             {L"qword", REG_QWORD, counting(8, 1)},
             {L"none", REG_NONE, {}},
             {L"big type", 0x80000001, counting(5)},
         }},
        {key + L"\\Empty", {}},
        {key + L"\\Sub", {{L"", REG_DWORD, dword(7)}}},
        {key + L"\\Sub\\Deeper", {{L"x", REG_BINARY, counting(100, 7)}}},
    });
    if (unterminated) {
        const std::uint8_t odd[] = {0x41, 0, 0x42}, no_nul[] = {0x41, 0, 0x42, 0}, one[] = {0x41};
        tree.keys[0].values.push_back(make_value(L"odd", REG_SZ, odd));
        tree.keys[0].values.push_back(make_value(L"unterminated", REG_SZ, no_nul));
        tree.keys[0].values.push_back(make_value(L"one byte", REG_SZ, one));
        tree.keys[0].values.push_back(make_value(L"unterminated expand", REG_EXPAND_SZ, no_nul));
        tree.keys[0].values.push_back(make_value(L"unterminated multi", REG_MULTI_SZ, no_nul));
    }
    return tree;
}

TEST_F(RegistryPeerTest, RegeditImportsWhatTheProgramWrites) {
    const RegistryTree tree = written_kinds(key_, false);
    const HeapVector<std::uint8_t> bytes = write_registry_file(tree, {});
    vorlane::testing::write_file(file_, std::string(bytes.begin(), bytes.end()));

    EXPECT_EQ(run(system_program(L"regedit.exe", true), L"/s \"" + file_ + L"\""), 0);
    const TreeRead read = read_tree(key_.c_str());
    ASSERT_EQ(read.error, static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(read.present);
    EXPECT_TRUE(same_tree(read.tree, tree)) << "imported:\n"
                                            << describe(read.tree) << "written:\n"
                                            << describe(tree);
}

TEST_F(RegistryPeerTest, TheProgramsOwnImportOfItsFileSetsEveryByte) {
    const RegistryTree tree = written_kinds(key_, true);
    const HeapVector<std::uint8_t> bytes = write_registry_file(tree, {});
    const ParsedFile parsed = parse_registry_file({bytes.data(), bytes.size()});
    ASSERT_EQ(parsed.form, FileForm::Script) << "fault on line " << parsed.error_line;
    const TreeRead none = read_tree(key_.c_str());
    ASSERT_FALSE(none.present);
    ASSERT_EQ(apply(difference(none, parsed.tree, true, false), false).error,
              static_cast<DWORD>(ERROR_SUCCESS));
    const TreeRead read = read_tree(key_.c_str());
    ASSERT_TRUE(read.present);
    EXPECT_TRUE(same_tree(read.tree, tree)) << "imported:\n"
                                            << describe(read.tree) << "written:\n"
                                            << describe(tree);
}

TEST_F(RegistryPeerTest, SetsAStringWithoutItsNulAsGivenWhateverFollowsInMemory) {
    HKEY open;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, relative_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &open, nullptr),
              ERROR_SUCCESS);
    // "AB" and then, beyond the bytes given, the NUL that RegSetValueExW
    // would count in.
    const BYTE memory[] = {0x41, 0, 0x42, 0, 0, 0};
    for (DWORD type : {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ}) {
        EXPECT_EQ(registry().set_value(open, L"s", type, memory, 4), ERROR_SUCCESS);
        BYTE read[8] = {};
        DWORD size = sizeof read;
        EXPECT_EQ(RegQueryValueExW(open, L"s", nullptr, nullptr, read, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, 4u) << "type " << type;
    }
    RegCloseKey(open);
}

// What Wine's exporters write exactly: its reg export turns a string that
// is not a clean one, or a number of another length, into something else,
// so those are left to the program's own writer. A string with a line break
// it writes with \r and \n, where the program writes hex(1).
RegistryTree exported_kinds(const std::wstring& key, bool line_breaks) {
    RegistryTree tree = make_tree({
        {key,
         {
             {L"", REG_SZ, sz(L"default")},
             {L"path", REG_SZ, sz(L"C:\\Games\\\"CSO2\"")},
             {L"a\"b\\c", REG_DWORD, dword(0x80000001)},
             {L"line\nbreak", REG_DWORD, dword(0)},
             {L"\x4e2d\x6587", REG_SZ, sz(L"\x8bbe\x7f6e")},
             {L"empty string", REG_SZ, sz(L"")},
             {L"opt", REG_BINARY, counting(300)},
             {L"no bin", REG_BINARY, {}},
             {L"expand", REG_EXPAND_SZ, sz(L"%TEMP%\\x")},
             {L"multi", REG_MULTI_SZ, {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}},
             {L"qword", REG_QWORD, counting(8, 1)},
             {L"none", REG_NONE, {}},
             {L"big type", 0x80000001, counting(5)},
             {std::wstring(76, L'n'), REG_BINARY, counting(40)},
         }},
        {key + L"\\Empty", {}},
        {key + L"\\Sub", {{L"", REG_DWORD, dword(7)}}},
        {key + L"\\Sub\\Deeper", {{L"x", REG_BINARY, counting(100, 7)}}},
    });
    if (line_breaks) {
        tree.keys[0].values.push_back(make_value(L"lines", REG_SZ, sz(L"one\r\ntwo\nthree\rfour")));
    }
    return tree;
}

// Sets the tree's values with the registry API.
void set_tree(const RegistryTree& tree) {
    for (const RegistryKey& key : tree.keys) {
        HKEY open;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                                  key.path.get() + lstrlenW(L"HKEY_CURRENT_USER\\"), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &open, nullptr),
                  ERROR_SUCCESS);
        for (const RegistryValue& value : key.values)
            EXPECT_EQ(RegSetValueExW(open, value.name.get(), 0, value.type, value.data.data(),
                                     static_cast<DWORD>(value.data.size())),
                      ERROR_SUCCESS);
        RegCloseKey(open);
    }
}

TEST_F(RegistryPeerTest, TheProgramReadsWhatRegExportWrites) {
    const RegistryTree tree = exported_kinds(key_, true);
    set_tree(tree);
    struct Exporter {
        std::wstring program, arguments;
    };
    const Exporter exporters[] = {
        {system_program(L"reg.exe"), L"export \"" + key_ + L"\" \"" + file_ + L"\" /y"},
        {system_program(L"regedit.exe", true), L"/e \"" + file_ + L"\" \"" + key_ + L"\""},
    };
    for (const Exporter& exporter : exporters) {
        SCOPED_TRACE(std::string(exporter.program.begin(), exporter.program.end()));
        DeleteFileW(file_.c_str());
        ASSERT_EQ(run(exporter.program, exporter.arguments), 0);
        const std::vector<std::uint8_t> bytes = vorlane::testing::read_file(file_);
        const ParsedFile parsed = parse_registry_file({bytes.data(), bytes.size()});
        ASSERT_EQ(parsed.form, FileForm::Script) << "fault on line " << parsed.error_line;
        EXPECT_FALSE(parsed.note.present);
        EXPECT_TRUE(same_tree(parsed.tree, tree)) << "parsed:\n"
                                                  << describe(parsed.tree) << "set:\n"
                                                  << describe(tree);
    }
}

TEST_F(RegistryPeerTest, TheProgramWritesTheKeyByteForByteAsRegExportDoes) {
    set_tree(exported_kinds(key_, false));
    ASSERT_EQ(run(system_program(L"reg.exe"), L"export \"" + key_ + L"\" \"" + file_ + L"\" /y"),
              0);
    // The key read back in the registry's own order, which reg export keeps.
    const TreeRead read = read_tree(key_.c_str());
    ASSERT_TRUE(read.present);
    const HeapVector<std::uint8_t> ours = write_registry_file(read.tree, {});
    const std::vector<std::uint8_t> theirs = vorlane::testing::read_file(file_);
    EXPECT_EQ(std::vector<std::uint8_t>(ours.begin(), ours.end()), theirs);
}

} // namespace
} // namespace vorlane::backup
