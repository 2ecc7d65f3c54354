/*
 * Creates copies of templates for the crowd code and finds the castle that bots walk to.
 */
#include "gameplay/crowd/Spawn.h"

#include "engine/base/Time.h"

engine::GameObject* SpawnCopy(const Prefab& prefab, const glm::vec3& position, bool active) {
  if (!prefab) return nullptr;
  engine::GameObject* go = prefab->Instantiate(position);
  if (go && !active) go->SetActive(false);
  return go;
}

engine::GameObject* FindCastleTarget() {
  static engine::Ref<engine::GameObject> cached;
  static int cachedFrame = -1;
  engine::GameObject* go = cached.get();
  // The cached object counts only within the same frame and while it is active and still so named;
  // a failed search is repeated on the next call.
  if (cachedFrame == engine::Time::frameCount && go && go->activeInHierarchy() && go->name() == "Caslte") return go;
  go = engine::GameObject::Find("Caslte");
  cached = go;
  cachedFrame = engine::Time::frameCount;
  return go;
}
