#pragma once

#include "app/events.h"
#include "app/startup.h"
#include "app/window_classes.h"
#include "app/window_description.h"
#include "tests/support/message_queue.h"
#include "tests/support/recording_shell.h"

#include <gtest/gtest.h>

namespace vorlane::testing {

inline MSG message_for(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    return msg;
}

// Holds modifier keys down in this thread's keyboard state, as GetKeyState
// sees it, for as long as it lives.
class HeldKeys {
  public:
    explicit HeldKeys(std::initializer_list<int> keys) {
        GetKeyboardState(saved_);
        BYTE state[256];
        GetKeyboardState(state);
        for (int key : {VK_CONTROL, VK_SHIFT, VK_MENU})
            state[key] = 0;
        for (int key : keys)
            state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }

  private:
    BYTE saved_[256];
};

// The real main window, loaded as start-up loads it, with the shell recorded.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(load_window(main_window_description()));
        window = FindWindowW(kMainWindowClass, L"Vorlane");
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        drain_queue();
    }

    HWND control(int id) const { return GetDlgItem(window, id); }

    RecordingShell shell;
    HWND window = nullptr;
};

} // namespace vorlane::testing
