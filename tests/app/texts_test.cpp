#include "app/window_description.h"
#include "platform/texts.h"
#include "presets/preset.h"
#include "tests/support/gbk.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace vorlane {
namespace {

using testing::gbk;

struct TextCase {
    const char* what;
    const wchar_t* text;
    std::size_t gbk_bytes;
    const char* gbk_head; // the first bytes, as the texts are stored in GBK
};

// The texts that no window shows until they are needed; those of the main
// window's controls are checked where the window shows them
// (main_window_test.cpp).
TEST(TextsTest, EveryTextHasItsGbkFormAndLength) {
    const TextCase cases[] = {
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

} // namespace
} // namespace vorlane
