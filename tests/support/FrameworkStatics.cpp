// Every test World starts and ends with the framework's static events empty, so that no test
// clears them by hand and no handler of one test is called in the next. (Singletons hold weak
// handles and empty themselves when the World's objects go.)
#include "core/GameEvent.h"
#include "engine/testing/World.h"
#include "persistence/GameSaveManager.h"
#include "shop/Item.h"

namespace {

void ClearFrameworkStatics(engine::testing::World&) {
  Kelvora::Manager::GameEvent::ClearAll();
  Kelvora::GameSave::GameSaveManager::OnDataSaved.Clear();
  Kelvora::Shop::Item::ItemUpdated.Clear();
}

[[maybe_unused]] const bool kRegistered = [] {
  engine::testing::World::TeardownHooks().push_back(ClearFrameworkStatics);
  return true;
}();

}  // namespace
