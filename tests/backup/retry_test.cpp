// Calls a virus scanner may hold up for a moment are tried again, for a
// bounded time in all.

#include "backup/history/retry.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane::backup {
namespace {

// The waits asked for, in order. count_pause records them and returns at once, so a case with 5000
// ms of pauses takes no such time to run.
std::vector<DWORD> g_pauses;
void count_pause(DWORD milliseconds) { g_pauses.push_back(milliseconds); }

class RetryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_pauses.clear();
        use_pause(count_pause);
    }
    // Takes count_pause out again, so that it does not outlast the test that put it in.
    void TearDown() override { use_pause(nullptr); }
};

// From 10 ms each pause doubles: attempt 6 gives 640, and attempt 7 would give 1280 but is held to
// 1000. Attempt 1000 is far past where doubling would overflow a DWORD, and the limit must hold
// there too.
TEST_F(RetryTest, PausesGrowToASecondEach) {
    const DWORD expected[] = {10, 20, 40, 80, 160, 320, 640, 1000, 1000};
    for (int attempt = 0; attempt < 9; ++attempt)
        EXPECT_EQ(retry_pause(attempt), expected[attempt]) << attempt;
    EXPECT_EQ(retry_pause(1000), 1000u);
}

// In the last case the pauses add up to 5000 ms: 1270 up to the 640, three of 1000, then 730, the
// last one cut to what is left of the time.
TEST_F(RetryTest, TriesAgainOnlyWhileTheErrorPasses) {
    const struct {
        const char* what;
        std::vector<DWORD> answers; // the last one repeats
        DWORD result;
        std::vector<DWORD> pauses;
    } cases[] = {
        {"works at once", {ERROR_SUCCESS}, ERROR_SUCCESS, {}},
        {"a lasting error", {ERROR_FILE_NOT_FOUND}, ERROR_FILE_NOT_FOUND, {}},
        {"held three times",
         {ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED, ERROR_LOCK_VIOLATION, ERROR_SUCCESS},
         ERROR_SUCCESS,
         {10, 20, 40}},
        {"held, then a lasting error",
         {ERROR_SHARING_VIOLATION, ERROR_DISK_FULL},
         ERROR_DISK_FULL,
         {10}},
        {"held for ever",
         {ERROR_SHARING_VIOLATION},
         ERROR_SHARING_VIOLATION,
         {10, 20, 40, 80, 160, 320, 640, 1000, 1000, 1000, 730}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_pauses.clear();
        std::size_t calls = 0;
        const DWORD result = retried([&] {
            // Past the end the last answer is given again, so `answers` must not be empty: size()
            // - 1 would wrap round.
            const DWORD answer = c.answers[std::min(calls, c.answers.size() - 1)];
            ++calls;
            return answer;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(g_pauses, c.pauses);
        // Each pause is followed by one more call, the cut one at the end included.
        EXPECT_EQ(calls, c.pauses.size() + 1);
    }
}

} // namespace
} // namespace vorlane::backup
