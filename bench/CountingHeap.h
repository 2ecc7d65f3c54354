#pragma once
// Replaces the global operator new and delete of the benchmark program that includes this (one
// source file per program): counts allocations and the heap bytes in use.
#include <malloc.h>

#include <cstdlib>
#include <new>

namespace bench_heap {
inline size_t allocations = 0;
inline size_t liveBytes = 0;
[[gnu::noinline]] inline void* Allocate(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  ++allocations;
  liveBytes += malloc_usable_size(p);
  return p;
}
[[gnu::noinline]] inline void Release(void* p) noexcept {
  if (p) liveBytes -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace bench_heap

void* operator new(std::size_t size) { return bench_heap::Allocate(size); }
void* operator new[](std::size_t size) { return bench_heap::Allocate(size); }
void operator delete(void* p) noexcept { bench_heap::Release(p); }
void operator delete[](void* p) noexcept { bench_heap::Release(p); }
void operator delete(void* p, std::size_t) noexcept { bench_heap::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { bench_heap::Release(p); }
