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

// A growing list of T on the process heap: HeapArray's counterpart where the
// number of items is not known in advance. Move-only; items move when it
// grows, so T must be movable.
template <typename T> class HeapVector {
  public:
    HeapVector() = default;
    HeapVector(HeapVector&& other) noexcept
        : items_(std::exchange(other.items_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    HeapVector& operator=(HeapVector&& other) noexcept {
        if (this != &other) {
            release();
            items_ = std::exchange(other.items_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    HeapVector(const HeapVector&) = delete;
    HeapVector& operator=(const HeapVector&) = delete;
    ~HeapVector() { release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return items_; }
    const T* data() const { return items_; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T& back() { return items_[size_ - 1]; }
    const T& back() const { return items_[size_ - 1]; }
    T* begin() { return items_; }
    T* end() { return items_ + size_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + size_; }

    T& push_back(T value) {
        if (size_ == capacity_) grow(capacity_ ? capacity_ * 2 : 8);
        return *new (items_ + size_++) T(std::move(value));
    }
    void append(const T* values, std::size_t count) {
        reserve(size_ + count);
        for (std::size_t i = 0; i < count; ++i)
            new (items_ + size_++) T(values[i]);
    }
    void reserve(std::size_t capacity) {
        if (capacity > capacity_) grow(capacity);
    }
    void clear() {
        for (std::size_t i = size_; i > 0; --i)
            items_[i - 1].~T();
        size_ = 0;
    }

  private:
    void grow(std::size_t capacity) {
        T* items = static_cast<T*>(heap_allocate(capacity, sizeof(T)));
        for (std::size_t i = 0; i < size_; ++i) {
            new (items + i) T(std::move(items_[i]));
            items_[i].~T();
        }
        if (items_) heap_release(items_);
        items_ = items;
        capacity_ = capacity;
    }
    void release() {
        clear();
        if (items_) heap_release(items_);
        items_ = nullptr;
        capacity_ = 0;
    }

    T* items_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace vorlane
