// The first call into a delay-loaded function goes through the program's own
// helper (platform/delay_load.cpp), which stores the function's address in
// its slot. binutils 2.44 links the slots read-only, as Windows treats an
// import table: the helper may open the slot's page for its write, but must
// close it again, or the exe runs on with a writable import table. (The
// DLL's module handle, which it stores too, lies in .data: writable however
// the exe is linked.)

#include <windows.h>

#include <gtest/gtest.h>

// The slot of a user32 function that nothing else in the test programs
// calls, as dlltool's delay-import library names it. The call below goes
// through the function's thunk (DECLSPEC_IMPORT is empty for delay imports),
// so it reaches the helper.
#if defined(_WIN64)
extern "C" FARPROC double_click_time_slot asm("__imp_GetDoubleClickTime");
#else
extern "C" FARPROC double_click_time_slot asm("__imp__GetDoubleClickTime@0");
#endif

namespace {

// The exe's image, where the loader mapped it.
const BYTE* image() { return reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr)); }

const IMAGE_NT_HEADERS& nt_headers() {
    const auto& dos = *reinterpret_cast<const IMAGE_DOS_HEADER*>(image());
    return *reinterpret_cast<const IMAGE_NT_HEADERS*>(image() + dos.e_lfanew);
}

bool in_image(const void* address) {
    const auto* at = static_cast<const BYTE*>(address);
    return at >= image() && at < image() + nt_headers().OptionalHeader.SizeOfImage;
}

DWORD protection_of(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(address, &info, sizeof info)) return 0;
    return info.Protect;
}

FARPROC user32_function(const char* name) {
    return GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
}

// The exe as binutils 2.44 links it, whatever linked this one: the slot's
// page read-only before the first call. A helper that never closes the page
// again fails here wherever it runs, whether this exe's .idata is writable
// (binutils 2.40) or not.
TEST(DelayLoad, ReadOnlySlotIsReadOnlyAgainAfterTheFirstCall) {
    FARPROC* slot = &double_click_time_slot;
    // Not yet called: the slot still leads into the thunk.
    ASSERT_TRUE(in_image(reinterpret_cast<const void*>(*slot)));
    DWORD linked = 0;
    ASSERT_TRUE(VirtualProtect(slot, sizeof *slot, PAGE_READONLY, &linked));

    GetDoubleClickTime();
    const DWORD after = protection_of(slot);
    const FARPROC stored = *slot;
    DWORD read_only = 0;
    VirtualProtect(slot, sizeof *slot, linked, &read_only);

    EXPECT_EQ(after, static_cast<DWORD>(PAGE_READONLY)) << "protection 0x" << std::hex << after;
    EXPECT_EQ(stored, user32_function("GetDoubleClickTime"));
}

} // namespace
