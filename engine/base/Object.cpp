#include "engine/base/Object.h"

#include <atomic>

#include "engine/base/SlabPool.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

std::atomic<uint64_t> Object::destructions_{0};

Object::Object() : id_(g_nextId++) {}

namespace {
SlabPool& TokenPool() {
  // Never destroyed: a handle may be the last thing to let go of its token, at any time.
  static SlabPool* pool = new SlabPool(sizeof(LifeToken), 4096);
  return *pool;
}
}  // namespace

void* LifeToken::operator new(size_t size) { return AllocateFrom(TokenPool(), size); }

void LifeToken::operator delete(void* p, size_t size) { FreeTo(TokenPool(), p, size); }

void Object::MakeToken() const {
  token_ = LifeTokenPtr(new LifeToken{const_cast<Object*>(this)});
}

Object::~Object() {
  if (token_) token_->object = nullptr;
  destructions_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
