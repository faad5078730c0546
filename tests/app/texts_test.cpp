#include "app/window_description.h"
#include "platform/texts.h"
#include "presets/preset.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace vorlane {
namespace {

// The text in code page 936 (GBK), or "" if any character has no GBK form.
std::string gbk(const wchar_t* text) {
    BOOL lossy = FALSE;
    const int size =
        WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &lossy);
    std::string bytes(size, '\0');
    WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text, -1, bytes.data(), size, nullptr, &lossy);
    if (lossy || size == 0) return {};
    bytes.pop_back(); // the terminator
    return bytes;
}

const wchar_t* control_text(const wchar_t* name) {
    for (const ControlRecord& control : main_window_description().controls)
        if (std::wstring(control.name) == name) return control.text;
    return L"";
}

struct TextCase {
    const char* what;
    const wchar_t* text;
    std::size_t gbk_bytes;
    const char* gbk_head; // the first bytes, as the texts are stored in GBK
};

TEST(TextsTest, EveryTextHasItsGbkFormAndLength) {
    const TextCase cases[] = {
        {"caption of button 1", control_text(L"按钮1"), 41, "\xC9\xE8\xD6\xC3"},
        {"caption of button 2", control_text(L"按钮2"), 40, "\xC9\xE8\xD6\xC3"},
        {"the note", control_text(L"标签1"), 89, "#\xCB\xB5\xC3\xF7"},
        {"high-spec file name", high_spec_preset().file_name, 16, "\xB8\xDF\xC5\xE4"},
        {"default file name", default_preset().file_name, 16, "\xC4\xAC\xC8\xCF"},
        {"install notice", kInstallNotice, 70, "\xC9\xD4\xBA\xF3"},
        {"message caption", kMessageCaption, 6, "\xD0\xC5\xCF\xA2"},
        {"window title", main_window_description().window.title, 7, "Vorlane"},
        {"write failure", kWriteFailedLead, 34, "\xCE\xDE\xB7\xA8"},
        {"open failure", kOpenFailedLead, 30, "\xCE\xDE\xB7\xA8"},
        {"fatal error caption", kFatalErrorCaption, 4, "\xB4\xED\xCE\xF3"},
        {"fatal error lead", kFatalErrorLead, 18, "\xB7\xA2\xC9\xFA"},
        {"window not loaded", kWindowNotLoaded, 18, "\xBC\xD3\xD4\xD8"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = gbk(c.text);
        EXPECT_EQ(bytes.size(), c.gbk_bytes);
        EXPECT_EQ(bytes.substr(0, std::string(c.gbk_head).size()), c.gbk_head);
    }
}

TEST(TextsTest, CaptionOfButton1EndsInOneBlankAndNeitherHasAMnemonic) {
    const std::wstring one = control_text(L"按钮1");
    const std::wstring two = control_text(L"按钮2");
    EXPECT_EQ(one.back(), L' ');
    EXPECT_NE(one[one.size() - 2], L' ');
    EXPECT_NE(two.back(), L' ');
    EXPECT_EQ(one.find(L'&'), std::wstring::npos);
    EXPECT_EQ(two.find(L'&'), std::wstring::npos);
}

} // namespace
} // namespace vorlane
