#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace engine {

class Component;

/// The owned components of one object, in order. The first few live inside the object itself:
/// a crowd's bot has four (transform, collider, agent, behaviour) and so no list of its own.
class ComponentList {
 public:
  using Item = std::unique_ptr<Component>;

  ComponentList() = default;
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() {
    Item* d = data();
    // First to last, as a vector goes; each entry reads as empty once its component is gone.
    for (uint32_t i = 0; i < size_; ++i) d[i].reset();
    for (uint32_t i = 0; i < size_; ++i) d[i].~Item();
    if (!IsInline()) ::operator delete(heap_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Item* begin() { return data(); }
  Item* end() { return data() + size_; }
  const Item* begin() const { return data(); }
  const Item* end() const { return data() + size_; }
  const Item& operator[](size_t i) const { return data()[i]; }

  void push_back(Item item) {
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
  static constexpr uint32_t kInline = 4;
  bool IsInline() const { return capacity_ <= kInline; }
  Item* data() { return IsInline() ? std::launder(reinterpret_cast<Item*>(inline_)) : heap_; }
  const Item* data() const { return IsInline() ? std::launder(reinterpret_cast<const Item*>(inline_)) : heap_; }
  void Grow() {

    const uint32_t capacity = capacity_ * 2;
    auto* moved = static_cast<Item*>(::operator new(capacity * sizeof(Item)));
    Item* d = data();
    for (uint32_t i = 0; i < size_; ++i) {
      new (moved + i) Item(std::move(d[i]));
      d[i].~Item();
    }
    if (!IsInline()) ::operator delete(heap_);
    heap_ = moved;
    capacity_ = capacity;
  }

  uint32_t size_ = 0;
  uint32_t capacity_ = kInline;
  union {
    Item* heap_;
    alignas(Item) unsigned char inline_[kInline * sizeof(Item)];
  };
};

}  // namespace engine
