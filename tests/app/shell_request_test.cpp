// The arguments with which the Windows shell is called: the parts of a
// ShellExecute call that the shell's effects under Wine do not show (the
// owner window, an empty against a missing directory, the web address's
// show mode).
#include "platform/shell.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

constexpr wchar_t kBrowserTitle[] = L"Microsoft Internet Explorer";

TEST(ShellRequestTest, DocumentOpensWithNoOwnerAnEmptyDirectoryAndNormalShow) {
    const wchar_t path[] = L"C:\\temp\\preset.reg";
    const ShellRequest request = document_request(path);
    EXPECT_EQ(request.owner, nullptr);
    EXPECT_STREQ(request.verb, L"open");
    EXPECT_EQ(request.file, path);
    EXPECT_EQ(request.parameters, nullptr);
    ASSERT_NE(request.directory, nullptr) << "an empty text, not none";
    EXPECT_STREQ(request.directory, L"");
    EXPECT_EQ(request.show, SW_SHOWNORMAL);
}

// A window of the program's own thread, destroyed with its owner.
class Window {
  public:
    Window(const wchar_t* title, DWORD style, HWND parent)
        : window_(CreateWindowExW(0, L"STATIC", title, style, 0, 0, 10, 10, parent, nullptr,
                                  nullptr, nullptr)) {}
    ~Window() {
        if (window_) DestroyWindow(window_);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    HWND get() const { return window_; }

  private:
    HWND window_;
};

TEST(ShellRequestTest, WebAddressIsOwnedByTheBrowsersTopLevelWindowIfAny) {
    const wchar_t address[] = L"www.vorlane.test";
    ASSERT_EQ(FindWindowW(nullptr, kBrowserTitle), nullptr) << "a browser window is open";

    const ShellRequest alone = web_address_request(address);
    EXPECT_EQ(alone.owner, nullptr);
    EXPECT_STREQ(alone.verb, L"open");
    EXPECT_EQ(alone.file, address);
    EXPECT_EQ(alone.parameters, nullptr);
    EXPECT_EQ(alone.directory, nullptr) << "no directory, not an empty one";
    EXPECT_EQ(alone.show, SW_SHOWNORMAL);

    // A child window with the title is no browser window.
    const Window other(L"other", WS_POPUP, nullptr);
    const Window child(kBrowserTitle, WS_CHILD, other.get());
    ASSERT_NE(child.get(), nullptr);
    EXPECT_EQ(web_address_request(address).owner, nullptr);

    // A hidden one counts as well as a visible one: the title decides.
    const Window browser(kBrowserTitle, WS_POPUP, nullptr);
    ASSERT_NE(browser.get(), nullptr);
    EXPECT_EQ(web_address_request(address).owner, browser.get());
}

} // namespace
} // namespace vorlane
