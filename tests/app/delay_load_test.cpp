// The first call into a delay-loaded function goes through the program's own
// helper (platform/delay_load.cpp), which stores the function's address in
// its slot. binutils 2.44 links the slots read-only, as Windows treats an
// import table: the helper may open the slot's page for its write, but must
// close it again, or the exe runs on with a writable import table. (The
// DLL's module handle, which it stores too, lies in .data: writable however
// the exe is linked.)

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The slots of two user32 functions that nothing else in the test programs
// calls, as dlltool's delay-import library names them. The calls below go
// through the functions' thunks (DECLSPEC_IMPORT is empty for delay imports),
// so the first one of each reaches the helper.
#if defined(_WIN64)
extern "C" FARPROC double_click_time_slot asm("__imp_GetDoubleClickTime");
extern "C" FARPROC caret_blink_time_slot asm("__imp_GetCaretBlinkTime");
#else
extern "C" FARPROC double_click_time_slot asm("__imp__GetDoubleClickTime@0");
extern "C" FARPROC caret_blink_time_slot asm("__imp__GetCaretBlinkTime@0");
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

// The header of the section that holds the address: what the linker made it.
const IMAGE_SECTION_HEADER* section_of(const void* address) {
    const auto rva = static_cast<DWORD>(static_cast<const BYTE*>(address) - image());
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(&nt_headers());
    for (WORD i = 0; i < nt_headers().FileHeader.NumberOfSections; ++i, ++section)
        if (rva >= section->VirtualAddress &&
            rva < section->VirtualAddress + section->Misc.VirtualSize)
            return section;
    return nullptr;
}

std::string section_name(const IMAGE_SECTION_HEADER& section) {
    const auto* name = reinterpret_cast<const char*>(section.Name);
    return std::string(name, strnlen(name, IMAGE_SIZEOF_SHORT_NAME));
}

DWORD protection_of(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(address, &info, sizeof info)) return 0;
    return info.Protect;
}

bool writable(DWORD protection) {
    return protection &
           (PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY);
}

FARPROC user32_function(const char* name) {
    return GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
}

// The exe as binutils 2.44 links it, whatever linked this one: the slot's
// page read-only before the first call.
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

// The exe as this linker made it: after the first call the slot's page is
// writable only if its section is.
TEST(DelayLoad, SlotKeepsItsSectionsProtectionAfterTheFirstCall) {
    FARPROC* slot = &caret_blink_time_slot;
    ASSERT_TRUE(in_image(reinterpret_cast<const void*>(*slot)));
    const IMAGE_SECTION_HEADER* section = section_of(slot);
    ASSERT_NE(section, nullptr);

    GetCaretBlinkTime();

    EXPECT_EQ(writable(protection_of(slot)), (section->Characteristics & IMAGE_SCN_MEM_WRITE) != 0)
        << "section " << section_name(*section) << ", protection 0x" << std::hex
        << protection_of(slot);
    EXPECT_EQ(*slot, user32_function("GetCaretBlinkTime"));
}

} // namespace
