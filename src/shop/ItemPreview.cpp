#include "shop/ItemPreview.h"

#include "core/KelvoManager.h"
#include "engine/content/Template.h"
#include "shop/Item.h"
#include "shop/PlayerPreview.h"
#include "shop/ShopManager.h"

namespace Kelvora::Shop {

KV_DESCRIBE(ItemPreview, "Kelvora.Shop.ItemPreview", engine::Component) {
  type.Field("itemRoot", &ItemPreview::itemRoot);
  type.Field("categoryName", &ItemPreview::categoryName);
}

void ItemPreview::OnEnable() { Subscribe(Item::ItemUpdated, &ItemPreview::OnItemUpdated); }

void ItemPreview::OnStart() {
  if (ShopManager* shop = Manager::KelvoManager::shopManager())
    if (Item* item = shop->FindActiveItem(categoryName)) Show(itemRoot.get(), *item);
}

void ItemPreview::OnItemUpdated(Item* item) {
  if (item && item->active() && item->category() == categoryName) Show(itemRoot.get(), *item);
}

void ItemPreview::Show(engine::Transform* root, const Item& item) {
  if (!root) return;
  const std::vector<engine::Transform*> shown = root->children();
  for (engine::Transform* child : shown) {
    // Off at once, so that the old and the new never show together in this frame's picture.
    child->gameObject()->SetActive(false);
    engine::Destroy(child->gameObject());
  }
  if (!item.itemPrefab) return;
  if (engine::GameObject* go = engine::Instantiate(item.itemPrefab, root)) go->transform()->localPosition = glm::vec3(0.f);
}

}  // namespace Kelvora::Shop

KV_DESCRIBE(PlayerPreview, "PlayerPreview", engine::Component) { type.Field("itemRoot", &PlayerPreview::itemRoot); }

void PlayerPreview::OnEnable() { Subscribe(Kelvora::Shop::Item::ItemUpdated, &PlayerPreview::OnItemUpdated); }

void PlayerPreview::OnItemUpdated(Kelvora::Shop::Item* item) {
  if (item && item->active()) Kelvora::Shop::ItemPreview::Show(itemRoot.get(), *item);
}
