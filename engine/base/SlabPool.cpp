/*
 * Hands out equal blocks cut from larger slabs under one mutex. Allocate stays with the current
 * slab until it is full, then looks for another with room or adds one; Free finds the owning slab
 * by address and gives the slab back once it is empty. Both lean on slabs_ being sorted by base
 * address and on current_ following its slab when indices move.
 */
#include "engine/base/SlabPool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN 1
#endif
#endif
#ifdef KV_ASAN
#include <sanitizer/asan_interface.h>
// Free blocks stay poisoned, so that a use after free is caught as the heap's would be.
#define KV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KV_POISON(p, n) ((void)(p), (void)(n))
#define KV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

// A free block holds the link to the next one in its own bytes, so it cannot be smaller than that
// link.
SlabPool::SlabPool(size_t blockSize, size_t blocksPerSlab)
    : blockSize_(std::max(blockSize, sizeof(FreeBlock))), blocksPerSlab_(std::max<size_t>(blocksPerSlab, 1)) {}

SlabPool::~SlabPool() {
  for (Slab& s : slabs_) {
    KV_UNPOISON(s.base, blockSize_ * blocksPerSlab_);
    ::operator delete(s.base);
  }
}

size_t SlabPool::slabCount() const {
  std::lock_guard lock(mutex_);
  return slabs_.size();
}

// Call with the mutex held. upper_bound finds the first slab that starts above the block, so only
// the one before it can contain the block.
size_t SlabPool::SlabOf(const void* block) const {
  const char* p = static_cast<const char*>(block);
  auto it = std::upper_bound(slabs_.begin(), slabs_.end(), p, [](const char* q, const Slab& s) { return q < s.base; });
  if (it == slabs_.begin() || p >= std::prev(it)->base + blockSize_ * blocksPerSlab_) {
    // Freeing what the pool never gave out would corrupt memory: stop here instead.
    std::fprintf(stderr, "SlabPool: a block that is not the pool's was freed\n");
    std::abort();
  }
  return static_cast<size_t>(std::prev(it) - slabs_.begin());
}

void* SlabPool::Allocate() {
  std::lock_guard lock(mutex_);
  if (current_ == SIZE_MAX || !HasRoom(slabs_[current_])) {
    current_ = SIZE_MAX;
    for (size_t i = 0; i < slabs_.size() && current_ == SIZE_MAX; ++i)
      if (HasRoom(slabs_[i])) current_ = i;
    if (current_ == SIZE_MAX) {
      Slab s;
      s.base = static_cast<char*>(::operator new(blockSize_ * blocksPerSlab_));
      KV_POISON(s.base, blockSize_ * blocksPerSlab_);
      // Inserted in address order, or the binary search in SlabOf would fail.
      auto at = std::upper_bound(slabs_.begin(), slabs_.end(), s.base, [](const char* q, const Slab& t) { return q < t.base; });
      const auto placed = slabs_.insert(at, s);
      current_ = static_cast<size_t>(placed - slabs_.begin());
    }
  }
  Slab& s = slabs_[current_];
  char* block;
  if (s.free) {
    block = reinterpret_cast<char*>(s.free);
    // Must come before the next line, which reads the link stored inside the block.
    KV_UNPOISON(block, blockSize_);
    s.free = s.free->next;
  } else {
    block = s.base + s.bumped++ * blockSize_;
    KV_UNPOISON(block, blockSize_);
  }
  ++s.live;
  return block;
}

void SlabPool::Free(void* block) {
  if (!block) return;
  std::lock_guard lock(mutex_);
  const size_t i = SlabOf(block);
  Slab& s = slabs_[i];
  auto* f = static_cast<FreeBlock*>(block);
  f->next = s.free;
  s.free = f;
  // Poisoned only after the link has been written into it.
  KV_POISON(block, blockSize_);
  if (--s.live == 0) {
    KV_UNPOISON(s.base, blockSize_ * blocksPerSlab_);
    ::operator delete(s.base);
    slabs_.erase(slabs_.begin() + static_cast<ptrdiff_t>(i));
    // Erasing moves later slabs down: with current_ at 2, losing slab 0 makes it 1.
    if (current_ == i) current_ = SIZE_MAX;
    else if (current_ != SIZE_MAX && current_ > i) --current_;
  }
}

}  // namespace engine
