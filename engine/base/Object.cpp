#include "engine/base/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

std::atomic<uint64_t> Object::destructions_{0};

Object::Object() : id_(g_nextId++) {}

void Object::MakeToken() const {
  token_ = LifeTokenPtr(new LifeToken{const_cast<Object*>(this)});
}

Object::~Object() {
  if (token_) token_->object = nullptr;
  destructions_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
