#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Texture.h"
#include "engine/reflect/Describe.h"

namespace Kelvora::Shop {

class Item;

/// A shop category as the settings list it: its key (also the localization key of its title),
/// icon and items in display order (shop item files, "cannon/Classic" for shop/cannon/Classic.json).
struct ItemCategory {
  KV_RECORD(ItemCategory)
  std::string name;
  std::shared_ptr<engine::Sprite> sprite;
  std::vector<std::shared_ptr<Item>> items;

  /// Some item of the category is active.
  bool active() const;
  /// Some item of the category is notable.
  bool notable() const;
};

}  // namespace Kelvora::Shop
