// CRecordPool: the records of one kind of a section list, carved from a few
// large blocks instead of one heap block each. Reading a large file makes a
// record per line; one allocation each cost more than parsing the line, and
// the heap's own bookkeeping beside every record made them larger. A record
// given back goes on a free list and is handed out again; the blocks go back
// to the heap all at once with Release.
#pragma once

#include <cstddef>
#include <new>

template <typename Record>
class CRecordPool {
 public:
  CRecordPool() = default;
  ~CRecordPool() { Release(); }
  CRecordPool(const CRecordPool&) = delete;
  CRecordPool& operator=(const CRecordPool&) = delete;

  // A record made as `new Record()` would make it; null when memory ran out.
  Record* New() noexcept {
    Cell* cell = m_free;
    if (cell != nullptr) {
      m_free = cell->next;
    } else {
      // Records never given back come from the newest block in address
      // order: lines read one after another lie one after another.
      if (m_unused == m_end && !AddBlock()) return nullptr;
      cell = m_unused++;
    }
    return ::new (static_cast<void*>(cell->storage)) Record();
  }

  // Destroys a record of this pool and keeps its place for the next New.
  void Delete(Record* record) noexcept {
    if (record == nullptr) return;
    record->~Record();
    Cell* cell = ::new (static_cast<void*>(record)) Cell;
    cell->next = m_free;
    m_free = cell;
  }

  // Frees every block at once. The records still out must have been
  // destroyed (their destructors free what they own); they are gone too.
  void Release() noexcept {
    Block* block = m_blocks;
    while (block != nullptr) {
      Block* next = block->next;
      ::operator delete(static_cast<void*>(block));
      block = next;
    }
    m_blocks = nullptr;
    m_free = nullptr;
    m_unused = nullptr;
    m_end = nullptr;
    m_nextCount = kFirstCount;
  }

 private:
  // A free record's place holds the link to the next free one.
  union Cell {
    Cell* next;
    alignas(Record) unsigned char storage[sizeof(Record)];
  };
  struct Block {
    Block* next;
  };
  // Blocks start small (a small file needs a few records) and double up to
  // a size whose waste at the end of a file stays small.
  static constexpr size_t kFirstCount = 32;
  static constexpr size_t kMaxCount = 4096;
  // The cells follow the block's header, aligned for a record.
  static constexpr size_t kHeader = (sizeof(Block) + alignof(Cell) - 1) / alignof(Cell) * alignof(Cell);

  bool AddBlock() noexcept {
    const size_t count = m_nextCount;
    void* memory = ::operator new(kHeader + count * sizeof(Cell), std::nothrow);
    if (memory == nullptr) return false;
    m_blocks = ::new (memory) Block{m_blocks};
    m_unused = reinterpret_cast<Cell*>(static_cast<unsigned char*>(memory) + kHeader);
    m_end = m_unused + count;
    if (m_nextCount < kMaxCount) m_nextCount *= 2;
    return true;
  }

  Block* m_blocks = nullptr;
  Cell* m_free = nullptr;
  Cell* m_unused = nullptr;  // the newest block's cells never handed out
  Cell* m_end = nullptr;
  size_t m_nextCount = kFirstCount;
};
