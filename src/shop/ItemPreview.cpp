/*
 * Keeps a copy of an active item's template under a root transform. Two components do this from
 * the same item notice and share Show, which empties the root before copying. One filters by
 * category and also fills itself at start; the other accepts every category and waits for a
 * notice.
 */
#include "shop/ItemPreview.h"

#include "core/KelvoManager.h"
#include "engine/content/Template.h"
#include "shop/Copies.h"
#include "shop/Item.h"
#include "shop/PlayerPreview.h"
#include "shop/ShopManager.h"

namespace Kelvora::Shop {

KV_DESCRIBE(ItemPreview, "Kelvora.Shop.ItemPreview", engine::Component) {
  type.Field("itemRoot", &ItemPreview::itemRoot);
  type.Field("categoryName", &ItemPreview::categoryName);
}

void ItemPreview::OnEnable() { Subscribe(Item::ItemUpdated, &ItemPreview::OnItemUpdated); }

// Notices tell only of later changes, so the item that is already active has to be asked for here.
void ItemPreview::OnStart() {
  if (ShopManager* shop = Manager::KelvoManager::shopManager())
    if (Item* item = shop->FindActiveItem(categoryName)) Show(itemRoot.get(), *item);
}

void ItemPreview::OnItemUpdated(Item* item) {
  // Switching items also sends a notice for the one being turned off; the active check drops it,
  // so it cannot replace the new item's copy.
  if (item && item->active() && item->category() == categoryName) Show(itemRoot.get(), *item);
}

void ItemPreview::Show(engine::Transform* root, const Item& item) {
  if (!root) return;
  // The old copy goes at once, so that the old and the new never show together.
  ClearChildren(root);
  CopyAtOrigin(item.itemPrefab, root);
}

}  // namespace Kelvora::Shop

KV_DESCRIBE(PlayerPreview, "PlayerPreview", engine::Component) { type.Field("itemRoot", &PlayerPreview::itemRoot); }

void PlayerPreview::OnEnable() { Subscribe(Kelvora::Shop::Item::ItemUpdated, &PlayerPreview::OnItemUpdated); }

void PlayerPreview::OnItemUpdated(Kelvora::Shop::Item* item) {
  if (item && item->active()) Kelvora::Shop::ItemPreview::Show(itemRoot.get(), *item);
}
