#pragma once
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace engine {

class Component;

/// The owned components of one object, in order. The first few live inside the object itself:
/// a crowd's bot has four (transform, collider, agent, behaviour) and so no list of its own.
/// The counts come last, so that an owner holding the list [[no_unique_address]] can put a small
/// field in the padding after them.
class ComponentList {
 public:
  using Item = std::unique_ptr<Component>;
  /// The most entries a list holds; push_back beyond it is the caller's fault (see full()).
  static constexpr size_t kMaxSize = UINT16_MAX;

  ComponentList() = default;
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() {
    Item* d = data();
    // First to last, as a vector goes; each entry reads as empty once its component is gone.
    for (size_t i = 0; i < size_; ++i) d[i].reset();
    for (size_t i = 0; i < size_; ++i) d[i].~Item();
    if (!IsInline()) ::operator delete(heap_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == kMaxSize; }
  Item* begin() { return data(); }
  Item* end() { return data() + size_; }
  const Item* begin() const { return data(); }
  const Item* end() const { return data() + size_; }
  const Item& operator[](size_t i) const { return data()[i]; }

  void push_back(Item item) {
    assert(!full());
    if (size_ == capacity_) Grow();
    new (data() + size_) Item(std::move(item));
    ++size_;
  }
  /// Removes the entry at `at`; its component is deleted once the list is whole again.
  void erase(const Item* at) {
    Item* d = data();
    const size_t i = static_cast<size_t>(at - d);
    Item gone = std::move(d[i]);
    for (size_t j = i; j + 1 < size_; ++j) d[j] = std::move(d[j + 1]);
    d[size_ - 1].~Item();
    --size_;
  }

 private:
  static constexpr uint16_t kInline = 4;
  bool IsInline() const { return capacity_ <= kInline; }
  Item* data() { return IsInline() ? std::launder(reinterpret_cast<Item*>(inline_)) : heap_; }
  const Item* data() const { return IsInline() ? std::launder(reinterpret_cast<const Item*>(inline_)) : heap_; }
  void Grow() {
    // Doubling stops at the limit: 32768 * 2 would not fit the count.
    const auto capacity = static_cast<uint16_t>(std::min<size_t>(size_t{capacity_} * 2, kMaxSize));
    auto* moved = static_cast<Item*>(::operator new(capacity * sizeof(Item)));
    Item* d = data();
    for (size_t i = 0; i < size_; ++i) {
      new (moved + i) Item(std::move(d[i]));
      d[i].~Item();
    }
    if (!IsInline()) ::operator delete(heap_);
    heap_ = moved;
    capacity_ = capacity;
  }

  union {
    Item* heap_;
    alignas(Item) unsigned char inline_[kInline * sizeof(Item)];
  };
  uint16_t size_ = 0;
  uint16_t capacity_ = kInline;
};

}  // namespace engine
