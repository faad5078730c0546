#include "platform/heap.h"

#include <windows.h>

namespace vorlane {
namespace {
OutOfMemoryHandler g_out_of_memory = nullptr;
} // namespace

void set_out_of_memory_handler(OutOfMemoryHandler handler) { g_out_of_memory = handler; }

void out_of_memory(std::size_t bytes) {
    if (g_out_of_memory) g_out_of_memory(bytes);
    ExitProcess(static_cast<UINT>(-1));
}

void* heap_allocate(std::size_t count, std::size_t unit) {
    const std::size_t bytes = count * unit;
    if (unit != 0 && bytes / unit != count) out_of_memory(static_cast<std::size_t>(-1));
    void* memory = HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1);
    if (!memory) out_of_memory(bytes);
    return memory;
}

void heap_release(void* memory) {
    if (memory) HeapFree(GetProcessHeap(), 0, memory);
}

} // namespace vorlane

// The replaceable allocation functions, on the process heap. They stand in
// for the C++ library's own, which throw std::bad_alloc and so bring in its
// exception machinery. Without exceptions a failed plain `new` cannot throw:
// it ends the process through out_of_memory; the nothrow forms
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
