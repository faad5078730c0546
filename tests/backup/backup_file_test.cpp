// What the program makes of whatever has the backup's name.

#include "backup/history/backup_file.h"
#include "presets/preset_scripts.h"
#include "tests/support/scoped_temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane::backup {
namespace {

// Builds the bytes of a UTF-16 file: the byte order mark FF FE, then each unit with its low byte
// first, so L'W' (0x0057) becomes 57 00. The loop ends at the first NUL, which is not written.
std::string utf16(const wchar_t* text) {
    std::string bytes = "\xff\xfe";
    for (const wchar_t* at = text; *at; ++at) {
        bytes.push_back(static_cast<char>(*at & 0xff));
        bytes.push_back(static_cast<char>(*at >> 8));
    }
    return bytes;
}

// Ends with the blank line that separates the header from what follows, so a case can append a
// key's block or a comment line as it is.
constexpr wchar_t kHeader[] = L"Windows Registry Editor Version 5.00\r\n\r\n";

TEST(BackupFileTest, JudgesAFileByWhatItHolds) {
    testing::ScopedTempFolder temp(L"vorlane-judge-test");
    const std::wstring path = temp.path() + L"\\CSO2-backup.reg";
    const std::wstring game = L"[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2]\r\n";
    const std::wstring settings = L"[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\Settings]\r\n"
                                  L"\"ScreenWidth\"=dword:00000500\r\n\r\n";
    const struct {
        const char* what;
        std::string bytes; // empty with `folder`: a folder of that name
        bool folder;
        // Whether the game's key exists while the file is judged. The same bytes can give two
        // answers: REGEDIT4 alone is Ambiguous when the key is there and Empty when it is not.
        bool key_now;
        BackupState state;
    } cases[] = {
        {"nothing there", "", false, true, BackupState::None},
        {"a folder", "", true, true, BackupState::NotBackup},
        {"an empty file", "", false, true, BackupState::NotBackup},
        {"a text file", "hello\r\n", false, true, BackupState::NotBackup},
        {"an export by reg", utf16((std::wstring(kHeader) + game + L"\r\n" + settings).c_str()),
         false, true, BackupState::Saved},
        {"the subkey alone", utf16((std::wstring(kHeader) + settings).c_str()), false, true,
         BackupState::NotBackup},
        {"another key's export",
         utf16((std::wstring(kHeader) + L"[HKEY_CURRENT_USER\\Software\\NEXON\\Other]\r\n"
                                        L"\"a\"=dword:00000001\r\n\r\n")
                   .c_str()),
         false, true, BackupState::NotBackup},
        {"bare REGEDIT4, game has settings", "REGEDIT4\r\n", false, true, BackupState::Ambiguous},
        {"bare REGEDIT4 with a blank, game has settings", "REGEDIT4 \r\n", false, true,
         BackupState::Ambiguous},
        {"bare REGEDIT4, no settings", "REGEDIT4\r\n", false, false, BackupState::Empty},
        {"a header alone, game has settings", utf16(kHeader), false, true, BackupState::Ambiguous},
        {"our empty backup, game has settings now",
         utf16((std::wstring(kHeader) + L"; vorlane-backup 2026-12-31 10:20:30 key-absent\r\n\r\n")
                   .c_str()),
         false, true, BackupState::Empty},
        {"a note of an empty key over keys",
         utf16((std::wstring(kHeader) + L"; vorlane-backup 2026-12-31 10:20:30 key-absent\r\n\r\n" +
                game + L"\r\n")
                   .c_str()),
         false, true, BackupState::NotBackup},
        {"REGEDIT4 with keys", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\NEXON\\CSO2]\r\n",
         false, true, BackupState::NotBackup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a folder or a file at this path. The two calls between
        // them clear either, so a case never judges what an earlier one wrote.
        testing::remove_tree(path);
        DeleteFileW(path.c_str());
        // Three cases have empty bytes, told apart here: the folder flag makes a folder, the label
        // "nothing there" makes nothing, and the third gets a file of no bytes. The label is
        // compared as text, so rewording it in the table alone would create an empty file for that
        // case.
        if (c.folder) {
            CreateDirectoryW(path.c_str(), nullptr);
        } else if (std::string(c.what) != "nothing there") {
            testing::write_file(path, c.bytes);
        }
        TreeRead now;
        now.present = c.key_now;
        EXPECT_EQ(judge_backup(path.c_str(), now).state, c.state);
    }
    testing::remove_tree(path);
    DeleteFileW(path.c_str());
}

TEST(BackupFileTest, TellsABackupThatAlreadyHoldsAPresetsOpt) {
    RegistryTree tree;
    RegistryKey& key = tree.keys.push_back({});
    key.path = join_texts({L"HKEY_CURRENT_USER\\Software\\NEXON\\CSO2\\CSO2Launcher\\Temp"});
    key.values.push_back(make_value(L"opt", REG_BINARY, presets::kDefaultOpt));
    EXPECT_TRUE(holds_preset_opt(tree));
    key.values.clear();
    key.values.push_back(make_value(L"opt", REG_BINARY, presets::kHighSpecOpt));
    EXPECT_TRUE(holds_preset_opt(tree));
    // One byte off is the player's own.
    HeapVector<std::uint8_t> own;
    own.append(presets::kHighSpecOpt.data(), presets::kHighSpecOpt.size());
    // The preset is a constant, so the change is made in a copy. XOR with 1 flips the lowest bit,
    // which makes the byte differ whatever it was; the index needs a preset of at least 101 bytes.
    own.data()[100] ^= 1;
    key.values.clear();
    key.values.push_back(make_value(L"opt", REG_BINARY, {own.data(), own.size()}));
    EXPECT_FALSE(holds_preset_opt(tree));
}

// The mark is cut from just before the extension, and the rest of the path stays. A name without
// the mark gives an absent text, not a copy of the name, so a caller can tell that there was
// nothing to take out.
TEST(BackupFileTest, TakesTheMarkOutOfASavedCopysName) {
    EXPECT_STREQ(without_mark(L"C:\\u\\CSO2-before-restore-20261231-102030-in-progress.reg").get(),
                 L"C:\\u\\CSO2-before-restore-20261231-102030.reg");
    EXPECT_TRUE(without_mark(L"C:\\u\\CSO2-before-restore-20261231-102030.reg").absent());
}

} // namespace
} // namespace vorlane::backup
