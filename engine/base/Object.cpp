#include "engine/base/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++), token_(std::make_shared<LifeToken>()) { token_->object = this; }

Object::~Object() { token_->object = nullptr; }

}  // namespace engine
