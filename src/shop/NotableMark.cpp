/*
 * Switches the image found at creation on or off by asking the shop manager at each enable;
 * without a manager it is off.
 */
#include "shop/NotableMark.h"

#include "core/KelvoManager.h"
#include "shop/ShopManager.h"

namespace Kelvora::Shop::UI {

KV_DESCRIBE(NotableMark, "Kelvora.Shop.UI.NotableMark", engine::Component) {}

void NotableMark::OnCreate() { mark = GetComponent<engine::ui::Image>(); }

void NotableMark::OnEnable() {
  ShopManager* shop = Manager::KelvoManager::shopManager();
  if (auto* image = mark.get()) image->SetEnabled(shop && shop->notable());
}

}  // namespace Kelvora::Shop::UI
