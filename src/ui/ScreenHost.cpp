/*
 * Keeps tracked kinds of screen to one at a time, through a flag found by class name and lowered
 * on dismissal.
 */
#include "ui/ScreenHost.h"

#include "engine/base/FrameCost.h"
#include "engine/base/Log.h"

namespace Kelvora::UI {

bool* ScreenHost::FlagOf(std::string_view key) {
  for (Kind& k : kinds_)
    if (k.key == key) return k.flag;
  return nullptr;
}

engine::GameObject* ScreenHost::Copy(const std::shared_ptr<engine::Template>& screen, bool* flag) {
  if (flag && *flag) return nullptr;
  engine::CostScope cost(engine::Cost::ScreenOpen);
  // Raised before the copy is made, so an Open of the same kind during Instantiate is refused.
  if (flag) *flag = true;
  if (!screen) {
    engine::Log::Error("ScreenHost: no screen template is set for this kind of screen");
    return nullptr;
  }
  return screen->Instantiate(canvas_.get());
}

bool ScreenHost::Dismissed(engine::Object* screen) {
  if (!screen) return false;
  // The test also accepts derived classes, so a derived kind has to be tracked before its base.
  for (Kind& k : kinds_)
    if (k.is(screen)) {
      *k.flag = false;
      return true;
    }
  return false;
}

}  // namespace Kelvora::UI
