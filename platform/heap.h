#pragma once

#include <cstddef>
#include <initializer_list>
#include <new>
#include <utility>

namespace vorlane {

// `count` items of `unit` bytes each on the process heap, uninitialised. A
// failure (or a size that overflows) ends the process through out_of_memory,
// as for texts.
void* heap_allocate(std::size_t count, std::size_t unit);
void heap_release(void* memory);

// What a failed allocation calls: start-up sets the fatal error report. It
// must not return; without one, or should it return, the process ends with
// exit code -1.
using OutOfMemoryHandler = void (*)(std::size_t bytes);
void set_out_of_memory_handler(OutOfMemoryHandler handler);
[[noreturn]] void out_of_memory(std::size_t bytes);

// A fixed number of T on the process heap, value-initialised, destroyed and
// released with their owner. Move-only. It takes the place of std::vector:
// the program is built without exceptions, and std::vector's length checks
// would bring in the C++ library's exception machinery.
template <typename T> class HeapArray {
  public:
    HeapArray() = default;
    explicit HeapArray(std::size_t size)
        : items_(size ? static_cast<T*>(heap_allocate(size, sizeof(T))) : nullptr), size_(size) {
        for (std::size_t i = 0; i < size_; ++i)
            new (items_ + i) T();
    }
    HeapArray(std::initializer_list<T> values) : HeapArray(values.size()) {
        std::size_t i = 0;
        for (const T& value : values)
            items_[i++] = value;
    }
    HeapArray(HeapArray&& other) noexcept
        : items_(std::exchange(other.items_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    HeapArray& operator=(HeapArray&& other) noexcept {
        if (this != &other) {
            release();
            items_ = std::exchange(other.items_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    HeapArray(const HeapArray&) = delete;
    HeapArray& operator=(const HeapArray&) = delete;
    ~HeapArray() { release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return items_; }
    const T* data() const { return items_; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T* begin() { return items_; }
    T* end() { return items_ + size_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + size_; }

  private:
    void release() {
        for (std::size_t i = size_; i > 0; --i)
            items_[i - 1].~T();
        if (items_) heap_release(items_);
        items_ = nullptr;
        size_ = 0;
    }

    T* items_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace vorlane
