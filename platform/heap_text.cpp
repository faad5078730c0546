#include "platform/heap_text.h"

#include "platform/heap.h"

#include <windows.h>

namespace vorlane {
namespace {
HANDLE g_heap = nullptr;

HANDLE heap() {
    if (!g_heap) g_heap = GetProcessHeap();
    return g_heap;
}
} // namespace

void record_process_heap() { g_heap = GetProcessHeap(); }

HeapText HeapText::with_length(std::size_t length) {
    const std::size_t bytes = (length + 1) * sizeof(wchar_t);
    void* memory = HeapAlloc(heap(), HEAP_ZERO_MEMORY, bytes);
    if (!memory) out_of_memory(bytes);
    return HeapText(static_cast<wchar_t*>(memory));
}

HeapText& HeapText::operator=(HeapText&& other) noexcept {
    if (this != &other) {
        if (text_) HeapFree(heap(), 0, text_);
        text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
}

HeapText::~HeapText() {
    if (text_) HeapFree(heap(), 0, text_);
}

HeapText join_texts(std::initializer_list<const wchar_t*> parts) {
    std::size_t length = 0;
    for (const wchar_t* part : parts)
        length += part ? lstrlenW(part) : 0;
    HeapText joined = HeapText::with_length(length);
    wchar_t* out = joined.data();
    for (const wchar_t* part : parts) {
        if (!part) continue;
        const int n = lstrlenW(part);
        CopyMemory(out, part, n * sizeof(wchar_t));
        out += n;
    }
    return joined;
}

} // namespace vorlane
