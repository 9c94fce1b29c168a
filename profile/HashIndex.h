// CHashIndex: an index from a hash to small values, kept in one array
// (open addressing with linear probing). Values of equal hash are told apart
// by the caller's match, so the index stores no copies of names or keys:
// reading a large file costs one array slot per entry and no allocation of
// its own per entry.
#pragma once

#include <cstddef>
#include <vector>

template <typename Value>
class CHashIndex {
 public:
  // The value stored under hash for which match(value) is true, or null.
  template <typename Match>
  Value* Find(size_t hash, Match match) {
    if (m_slots.empty()) return nullptr;
    for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      Slot& slot = m_slots[i];
      if (!slot.used) return nullptr;
      if (slot.hash == hash && match(slot.value)) return &slot.value;
    }
  }
  template <typename Match>
  const Value* Find(size_t hash, Match match) const {
    return const_cast<CHashIndex*>(this)->Find(hash, match);
  }

  // Stores value under hash (the caller has made sure it is not there yet);
  // the stored value. Throws std::bad_alloc when the array cannot grow.
  Value* Insert(size_t hash, const Value& value) {
    if ((m_used + 1) * 2 > m_slots.size()) Grow((m_used + 1) * 2);
    return Place(hash, value);
  }

  // Removes the value stored under hash for which match(value) is true.
  template <typename Match>
  bool Erase(size_t hash, Match match) {
    if (m_slots.empty()) return false;
    size_t i = hash & Mask();
    for (;; i = (i + 1) & Mask()) {
      if (!m_slots[i].used) return false;
      if (m_slots[i].hash == hash && match(m_slots[i].value)) break;
    }
    // Shift the run after the hole back so that every slot stays reachable.
    for (size_t j = (i + 1) & Mask();; j = (j + 1) & Mask()) {
      if (!m_slots[j].used) break;
      const size_t home = m_slots[j].hash & Mask();
      // j may move into the hole at i when its home lies at or before i (cyclically).
      if (((j - home) & Mask()) >= ((j - i) & Mask())) {
        m_slots[i] = m_slots[j];
        i = j;
      }
    }
    m_slots[i].used = false;
    --m_used;
    return true;
  }

  void Clear() {
    m_slots.clear();
    m_used = 0;
  }

 private:
  struct Slot {
    size_t hash = 0;
    Value value{};
    bool used = false;
  };

  size_t Mask() const { return m_slots.size() - 1; }

  Value* Place(size_t hash, const Value& value) {
    size_t i = hash & Mask();
    while (m_slots[i].used) i = (i + 1) & Mask();
    m_slots[i].hash = hash;
    m_slots[i].value = value;
    m_slots[i].used = true;
    ++m_used;
    return &m_slots[i].value;
  }

  void Grow(size_t atLeast) {
    size_t size = 16;
    while (size < atLeast) size *= 2;
    std::vector<Slot> previous(size);  // throws before anything changed
    previous.swap(m_slots);
    m_used = 0;
    for (const Slot& slot : previous) {
      if (slot.used) Place(slot.hash, slot.value);
    }
  }

  std::vector<Slot> m_slots;  // a power of two in size, at most half full
  size_t m_used = 0;
};
