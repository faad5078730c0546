#include "platform/heap.h"
#include "platform/heap_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace vorlane {
namespace {

constexpr std::size_t kMax = static_cast<std::size_t>(-1);

// What the out-of-memory handler was told. It must not return: it ends the
// thread that asked, as the real one ends the process.
std::size_t g_reported = 0;

[[noreturn]] void end_thread(std::size_t bytes) {
    g_reported = bytes;
    ExitThread(0);
}

using Allocation = void (*)();

DWORD WINAPI run_allocation(void* allocation) {
    reinterpret_cast<Allocation>(allocation)();
    return 1;
}

// Runs the allocation on a thread of its own: true if it ended through the
// out-of-memory handler, false if it returned.
bool ends_through_handler(Allocation allocation) {
    g_reported = 0;
    set_out_of_memory_handler(end_thread);
    HANDLE thread =
        CreateThread(nullptr, 0, run_allocation, reinterpret_cast<void*>(allocation), 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 2;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    set_out_of_memory_handler(nullptr);
    return code == 0;
}

struct SizeCase {
    const char* what;
    Allocation allocation;
    std::size_t reported; // the size the handler is told
};

// A size whose computation wraps round must not become a small block: both
// the text's unit count and the byte counts are checked.
TEST(HeapTest, SizesThatWrapOrCannotBeHadEndThroughTheHandler) {
    const SizeCase cases[] = {
        {"text of kMax units: the terminator wraps the count to 0",
         [] { HeapText::with_length(kMax); }, kMax},
        {"text whose byte count wraps to 0", [] { HeapText::with_length(kMax / 2); }, kMax},
        {"array whose byte count wraps", [] { HeapArray<std::uint32_t> a(kMax / 2 + 2); }, kMax},
        {"text larger than the address space can hold", [] { HeapText::with_length(kMax / 4); },
         (kMax / 4 + 1) * 2},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ends_through_handler(c.allocation));
        EXPECT_EQ(g_reported, c.reported);
    }
}

TEST(HeapTest, NewTextsAreZeroedToTheirTerminator) {
    HeapText text = HeapText::with_length(300);
    ASSERT_FALSE(text.absent());
    for (int i = 0; i <= 300; ++i)
        ASSERT_EQ(text.data()[i], L'\0') << i;
    const HeapText joined = join_texts({L"ab", nullptr, L"", L"cd"});
    EXPECT_STREQ(joined.get(), L"abcd");
}

} // namespace
} // namespace vorlane
