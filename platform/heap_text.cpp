/*
 * Builds each text in a single allocation: join_texts measures its parts, gets a zeroed block from
 * with_length and copies them in, leaving the last zero as the terminator.
 */
#include "platform/heap_text.h"

#include "platform/heap.h"

#include <windows.h>

namespace vorlane {

HeapText HeapText::with_length(std::size_t length) {
    // length + 1 must not wrap round to 0; heap_allocate checks the product.
    if (length == static_cast<std::size_t>(-1)) out_of_memory(length);
    const std::size_t units = length + 1;
    auto* text = static_cast<wchar_t*>(heap_allocate(units, sizeof(wchar_t)));
    ZeroMemory(text, units * sizeof(wchar_t));
    return HeapText(text);
}

HeapText& HeapText::operator=(HeapText&& other) noexcept {
    if (this != &other) {
        heap_release(text_);
        text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
}

HeapText::~HeapText() { heap_release(text_); }

HeapText join_texts(std::initializer_list<const wchar_t*> parts) {
    std::size_t length = 0;
    // Both passes must skip the same nulls: {L"ab", nullptr, L"c"} measures 3, so 4 units are
    // allocated and the copy fills the first 3.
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
