#include "platform/heap.h"

#include "app/fatal_error.h"

#include <windows.h>

namespace vorlane {

void* heap_allocate(std::size_t count, std::size_t unit) {
    const std::size_t bytes = count * unit;
    if (unit != 0 && bytes / unit != count) report_out_of_memory(static_cast<std::size_t>(-1));
    void* memory = HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1);
    if (!memory) report_out_of_memory(bytes);
    return memory;
}

void heap_release(void* memory) {
    if (memory) HeapFree(GetProcessHeap(), 0, memory);
}

} // namespace vorlane

// The replaceable allocation functions, on the process heap. They stand in
// for the C++ library's own, which throw std::bad_alloc and so bring in its
// exception machinery. Without exceptions a failed plain `new` cannot throw:
// it ends the process through the fatal error report; the nothrow forms
// answer nullptr.
void* operator new(std::size_t bytes) { return vorlane::heap_allocate(1, bytes); }
void* operator new[](std::size_t bytes) { return vorlane::heap_allocate(1, bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    return HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    return HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1);
}
void operator delete(void* memory) noexcept { vorlane::heap_release(memory); }
void operator delete[](void* memory) noexcept { vorlane::heap_release(memory); }
void operator delete(void* memory, std::size_t) noexcept { vorlane::heap_release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { vorlane::heap_release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    vorlane::heap_release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    vorlane::heap_release(memory);
}
