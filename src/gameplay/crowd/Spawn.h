#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/content/Template.h"
#include "engine/scene/GameObject.h"

/// An object template as the crowd components hold it.
using Prefab = std::shared_ptr<engine::Template>;

/// A copy of `prefab` at `position` with no rotation, as a root object; made inactive when asked,
/// so the caller can move it before its first-active step. Null when the template is empty.
engine::GameObject* SpawnCopy(const Prefab& prefab, const glm::vec3& position, bool active = true);

/// The first active object named "Caslte", the bots' walking target. A crowd of bots starting in
/// one frame shares one look-up.
engine::GameObject* FindCastleTarget();
