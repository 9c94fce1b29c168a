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
    const size_t stored = Stored(hash);
    for (size_t i = stored & Mask();; i = (i + 1) & Mask()) {
      Slot& slot = m_slots[i];
      if (slot.hash == 0) return nullptr;
      if (slot.hash == stored && match(slot.value)) return &slot.value;
    }
  }
  template <typename Match>
  const Value* Find(size_t hash, Match match) const {
    return const_cast<CHashIndex*>(this)->Find(hash, match);
  }

  // The slot where a Find or Insert of hash starts, null while there are
  // none: to be fetched into the processor's cache ahead of time. (The
  // caller prefetches it: done in here, GCC finds this call free of effects
  // and drops it.)
  const void* HomeOf(size_t hash) const { return m_slots.empty() ? nullptr : &m_slots[Stored(hash) & Mask()]; }

  // Stores value under hash (the caller has made sure it is not there yet);
  // the stored value. Throws std::bad_alloc when the array cannot grow.
  Value* Insert(size_t hash, const Value& value) {
    if ((m_used + 1) * 2 > m_slots.size()) Grow((m_used + 1) * 2);
    return Place(Stored(hash), value);
  }

  // Makes room for count more values, so that inserting them moves none
  // (each growth places every value anew, at random places of a new array).
  // Throws std::bad_alloc like Insert.
  void Reserve(size_t count) {
    if ((m_used + count) * 2 > m_slots.size()) Grow((m_used + count) * 2);
  }

  // Removes the value stored under hash for which match(value) is true.
  template <typename Match>
  bool Erase(size_t hash, Match match) {
    if (m_slots.empty()) return false;
    const size_t stored = Stored(hash);
    size_t i = stored & Mask();
    for (;; i = (i + 1) & Mask()) {
      if (m_slots[i].hash == 0) return false;
      if (m_slots[i].hash == stored && match(m_slots[i].value)) break;
    }
    // Shift the run after the hole back so that every slot stays reachable.
    for (size_t j = (i + 1) & Mask();; j = (j + 1) & Mask()) {
      if (m_slots[j].hash == 0) break;
      const size_t home = m_slots[j].hash & Mask();
      // j may move into the hole at i when its home lies at or before i (cyclically).
      if (((j - home) & Mask()) >= ((j - i) & Mask())) {
        m_slots[i] = m_slots[j];
        i = j;
      }
    }
    m_slots[i] = Slot();
    --m_used;
    return true;
  }

  void Clear() {
    m_slots.clear();
    m_used = 0;
  }

 private:
  // A slot holds the hash with its top bit set, so that a hash of 0 marks a
  // free slot and no flag has to widen every slot. The bit lies far above
  // the mask: the home slot stays that of the hash.
  struct Slot {
    size_t hash = 0;
    Value value{};
  };
  static constexpr size_t kUsedBit = ~(~size_t{0} >> 1);
  static size_t Stored(size_t hash) { return hash | kUsedBit; }

  size_t Mask() const { return m_slots.size() - 1; }

  // stored: a hash as Stored returns it.
  Value* Place(size_t stored, const Value& value) {
    size_t i = stored & Mask();
    while (m_slots[i].hash != 0) i = (i + 1) & Mask();
    m_slots[i].hash = stored;
    m_slots[i].value = value;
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
      if (slot.hash != 0) Place(slot.hash, slot.value);
    }
  }

  std::vector<Slot> m_slots;  // a power of two in size, at most half full
  size_t m_used = 0;
};
