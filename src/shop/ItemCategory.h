#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/Describe.h"

namespace Kelvora::Shop {

/// A shop category as the settings list it: its key, icon and items (item asset paths until the
/// shop's item model binds them).
struct ItemCategory {
  KV_RECORD(ItemCategory)
  std::string name;
  std::string sprite;
  std::vector<std::string> items;
};

}  // namespace Kelvora::Shop
