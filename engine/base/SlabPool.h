#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace engine {

/// Blocks of one size, handed out in address order from slabs of many: objects made one after
/// another (a crowd's transforms) end up side by side in memory, so that a pass over them in
/// that order reads memory in order too, and without a header each. A slab whose blocks are all
/// free goes back to the heap. Safe to use from any thread.
class SlabPool {
 public:
  SlabPool(size_t blockSize, size_t blocksPerSlab);
  ~SlabPool();
  SlabPool(const SlabPool&) = delete;
  SlabPool& operator=(const SlabPool&) = delete;

  size_t blockSize() const { return blockSize_; }
  void* Allocate();
  void Free(void* block);
  /// Slabs held, for tests.
  size_t slabCount() const;

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Slab {
    char* base;
    size_t live = 0;     // blocks handed out and not freed
    size_t bumped = 0;   // blocks handed out from the never-used end
    FreeBlock* free = nullptr;
  };
  bool HasRoom(const Slab& s) const { return s.free || s.bumped < blocksPerSlab_; }
  size_t SlabOf(const void* block) const;

  const size_t blockSize_, blocksPerSlab_;
  mutable std::mutex mutex_;
  std::vector<Slab> slabs_;  // by address
  size_t current_ = SIZE_MAX;  // the slab being filled
};

/// For a class's own operator new and delete: blocks of exactly the pool's size from the pool,
/// anything else (a larger subclass) from the heap.
inline void* AllocateFrom(SlabPool& pool, size_t size) {
  return size == pool.blockSize() ? pool.Allocate() : ::operator new(size);
}
inline void FreeTo(SlabPool& pool, void* p, size_t size) {
  if (size == pool.blockSize()) pool.Free(p);
  else ::operator delete(p);
}

}  // namespace engine
