#pragma once

// Names found in constant time: an open hash table of entry numbers, each
// with its name's hash. The owner keeps the names; the table asks it whether
// an entry is the one looked for.

#include "platform/heap.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace vorlane::backup {

class NameTable {
  public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    NameTable() = default;
    // Room for `expected` entries before the table first grows.
    explicit NameTable(std::size_t expected) { resize(capacity_for(expected)); }

    // The first entry with that hash for which `is(number)` holds, or kNone.
    template <typename Is> std::size_t find(std::uint32_t hash, Is is) const {
        if (slots_.empty()) return kNone;
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.number == 0) return kNone;
            if (slot.hash == hash && is(slot.number - 1)) return slot.number - 1;
        }
    }

    // Adds the entry (numbers below 2^32 - 1), which the caller found absent.
    void add(std::uint32_t hash, std::size_t number) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        place(hash, number + 1);
        ++count_;
    }

  private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t number = 0; // the entry's number + 1; 0 for an empty slot
    };

    // A power of two, at least twice the entries: probes stay short.
    static std::size_t capacity_for(std::size_t entries) {
        std::size_t capacity = 16;
        while (capacity < 2 * entries)
            capacity *= 2;
        return capacity;
    }
    void resize(std::size_t capacity) {
        slots_ = HeapArray<Slot>(capacity);
        mask_ = capacity - 1;
    }
    void place(std::uint32_t hash, std::size_t stored_number) {
        std::size_t i = hash & mask_;
        while (slots_[i].number != 0)
            i = (i + 1) & mask_;
        slots_[i].hash = hash;
        slots_[i].number = static_cast<std::uint32_t>(stored_number);
    }
    void grow() {
        HeapArray<Slot> old = std::move(slots_);
        resize(old.empty() ? 16 : old.size() * 2);
        for (const Slot& slot : old)
            if (slot.number != 0) place(slot.hash, slot.number);
    }

    HeapArray<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

} // namespace vorlane::backup
