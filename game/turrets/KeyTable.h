#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A table from non-zero 64-bit keys (an object's handle packed into one number) to small values,
// in one array with linear probing. A turret beside a crowd adds and drops hundreds of enemies a
// frame; a node-based map paid an allocation and a scattered node for each. Erasing shifts the
// following entries of the run back, so there are no tombstones and lookups stay short. Entries
// have no order; a reference to a value holds until the next insertion or erasure.
template <class V>
class KeyTable {
 public:
  /// The value of `key`, or nullptr.
  V* find(std::uint64_t key) {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = home(key);; i = (i + 1) & mask()) {
      if (slots_[i].key == key) return &slots_[i].value;
      if (slots_[i].key == 0) return nullptr;
    }
  }
  bool contains(std::uint64_t key) { return find(key) != nullptr; }
  /// Asks for the slot a lookup of `key` reads first.
  void prefetch(std::uint64_t key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[home(key)]);
  }

  /// The value of `key`, made (value-initialised) when missing; `added` tells which.
  V& at(std::uint64_t key, bool* added = nullptr) {
    if (4 * (size_ + 1) > 3 * slots_.size()) grow();
    std::size_t i = home(key);
    for (; slots_[i].key != 0; i = (i + 1) & mask())
      if (slots_[i].key == key) {
        if (added) *added = false;
        return slots_[i].value;
      }
    slots_[i].key = key;
    slots_[i].value = V{};
    ++size_;
    if (added) *added = true;
    return slots_[i].value;
  }

  /// Removes `key`; false when it was not there.
  bool erase(std::uint64_t key) {
    if (slots_.empty()) return false;
    std::size_t i = home(key);
    while (slots_[i].key != key) {
      if (slots_[i].key == 0) return false;
      i = (i + 1) & mask();
    }
    // Move back every later entry of the run that may sit in the hole (its home is not in the
    // stretch between the hole and it), so each stays reachable from its home.
    for (std::size_t j = (i + 1) & mask(); slots_[j].key != 0; j = (j + 1) & mask()) {
      const std::size_t h = home(slots_[j].key);
      const bool between = i <= j ? (i < h && h <= j) : (i < h || h <= j);
      if (between) continue;
      slots_[i] = std::move(slots_[j]);
      i = j;
    }
    slots_[i].key = 0;
    slots_[i].value = V{};
    --size_;
    return true;
  }

  std::size_t size() const { return size_; }

 private:
  struct Slot {
    std::uint64_t key = 0;  // 0: empty (a live handle's generation is never 0)
    V value{};
  };
  std::size_t mask() const { return slots_.size() - 1; }
  std::size_t home(std::uint64_t key) const {
    // Fibonacci hashing: handles are close to consecutive, so spread them over the table.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask();
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::size_t n = old.empty() ? 16 : 2 * old.size();
    slots_.assign(n, Slot{});
    shift_ = 64;
    for (std::size_t s = n; s > 1; s >>= 1) --shift_;
    size_ = 0;
    for (Slot& s : old)
      if (s.key != 0) {
        std::size_t i = home(s.key);
        while (slots_[i].key != 0) i = (i + 1) & mask();
        slots_[i] = std::move(s);
        ++size_;
      }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  int shift_ = 64;
};
