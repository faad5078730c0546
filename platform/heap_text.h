#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>

namespace vorlane {

// A zero-terminated UTF-16 text on the process heap (heap_allocate), or no
// text at all (absent). Released when its owner goes away; a failed
// allocation ends the process through out_of_memory (platform/heap.h).
class HeapText {
  public:
    HeapText() = default;
    static HeapText with_length(std::size_t length); // length + 1 units, zeroed
    HeapText(HeapText&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    HeapText& operator=(HeapText&& other) noexcept;
    HeapText(const HeapText&) = delete;
    HeapText& operator=(const HeapText&) = delete;
    ~HeapText();

    bool absent() const { return text_ == nullptr; }
    const wchar_t* get() const { return text_ ? text_ : L""; }
    wchar_t* data() { return text_; }

  private:
    explicit HeapText(wchar_t* text) : text_(text) {}
    wchar_t* text_ = nullptr;
};

// The texts one after another in a new text; absent texts (null) count as
// empty.
HeapText join_texts(std::initializer_list<const wchar_t*> parts);

} // namespace vorlane
