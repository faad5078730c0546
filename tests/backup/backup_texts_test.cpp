#include "backup/ui/backup_texts.h"
#include "backup/ui/outcome_text.h"
#include "tests/support/gbk.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane::backup {
namespace {

// Every result and every step has one text of its own: a missing one would
// leave a player with an empty box.
TEST(BackupTextsTest, EachResultAndStepHasOneText) {
    for (int r = 0; r <= static_cast<int>(Result::Usage); ++r) {
        int found = 0;
        for (const ResultText& entry : kResultTexts)
            found += entry.result == static_cast<Result>(r);
        EXPECT_EQ(found, 1) << "result " << r;
    }
    for (int r = 0; r <= static_cast<int>(Refusal::EmptyKeyName); ++r) {
        int found = 0;
        for (const RefusalText& entry : kRefusalTexts)
            found += entry.refusal == static_cast<Refusal>(r);
        EXPECT_EQ(found, 1) << "refusal " << r;
    }
    for (int s = 0; s <= static_cast<int>(Step::PutBackKey); ++s) {
        int found = 0;
        for (const StepText& entry : kStepTexts)
            found += entry.step == static_cast<Step>(s);
        EXPECT_EQ(found, 1) << "step " << s;
    }
}

// The texts have a GBK form: a Chinese system's fonts and code page show
// them whole.
TEST(BackupTextsTest, EveryTextHasAGbkForm) {
    const wchar_t* texts[] = {kBackupWindowTitle, kDecideInWindow,   kNameOnCommandLine,
                              kWhereNote,         kJournalLeftNote,  kFolderReason,
                              kLockedReason,      kUnreadableReason, kMismatchText};
    for (const wchar_t* text : texts)
        EXPECT_FALSE(testing::gbk(text).empty()) << ::testing::PrintToString(text);
    for (const ResultText& entry : kResultTexts)
        EXPECT_FALSE(testing::gbk(entry.text).empty()) << static_cast<int>(entry.result);
    for (const RefusalText& entry : kRefusalTexts)
        EXPECT_FALSE(testing::gbk(entry.text).empty()) << static_cast<int>(entry.refusal);
    // The title as a GBK system stores it: "Vorlane " and 备份与恢复.
    EXPECT_EQ(testing::gbk(kBackupWindowTitle), "Vorlane \xB1\xB8\xB7\xDD\xD3\xEB\xBB\xD6\xB8\xB4");
}

TEST(BackupTextsTest, FillsEachNamedFieldAndLeavesOtherBraces) {
    EXPECT_STREQ(fill(L"{a}-{b}-{c}-{a}", {{L"a", L"1"}, {L"b", L"二"}}).get(), L"1-二-{c}-1");
    EXPECT_STREQ(fill(L"{", {{L"a", L"1"}}).get(), L"{");
    const SYSTEMTIME time{2026, 12, 4, 31, 9, 5, 7, 0};
    EXPECT_STREQ(format_date(time).get(), L"2026年12月31日 09:05");
}

// Why a file is no backup, in the box that says so: the error of reading it
// first, then the refusal of its content.
TEST(BackupTextsTest, SaysWhyAFileIsNoBackup) {
    const struct {
        DWORD error;
        Refusal refusal;
        const wchar_t* reason;
    } cases[] = {
        {ERROR_SUCCESS, Refusal::None,
         L"不是游戏设置的注册表脚本（别的键的导出、空文件或者别的文件）"},
        {ERROR_SUCCESS, Refusal::TooLarge, L"太大了（超过 16 MB）"},
        {ERROR_FILE_TOO_LARGE, Refusal::None, L"太大了（超过 16 MB）"},
        {ERROR_SUCCESS, Refusal::NameWithNul, L"有名字里带着空字符的键或值"},
        {ERROR_DIRECTORY, Refusal::None, L"它是一个文件夹"},
        {ERROR_SHARING_VIOLATION, Refusal::None, L"它正被别的程序占用，读不出来"},
        {ERROR_LOCK_VIOLATION, Refusal::None, L"它正被别的程序占用，读不出来"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(reason_text(c.error, c.refusal).get(), c.reason)
            << c.error << " " << static_cast<int>(c.refusal);
    // Any other error: the system's own words (which differ by language),
    // then its number.
    const std::wstring unreadable = reason_text(ERROR_ACCESS_DENIED, Refusal::None).get();
    EXPECT_EQ(unreadable.rfind(L"读不出来：", 0), 0u) << unreadable;
    EXPECT_TRUE(unreadable.ends_with(L"（错误代码 5）")) << unreadable;
    // The decimal writer the texts share: every digit of the largest count,
    // and leading zeros only up to the width.
    EXPECT_STREQ(number_text(18446744073709551615ull).get(), L"18446744073709551615");
    EXPECT_STREQ(number_text(7, 2).get(), L"07");
    EXPECT_STREQ(number_text(2027, 2).get(), L"2027");
    EXPECT_STREQ(number_text(0).get(), L"0");
}

} // namespace
} // namespace vorlane::backup
