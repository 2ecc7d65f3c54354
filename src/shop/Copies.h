#pragma once
// Making and clearing the generated parts of the shop's screens and previews.
#include <memory>

#include "engine/content/Template.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::Shop {

/// A copy of `prefab` under `parent` at local position 0 with no rotation; none without either.
engine::GameObject* CopyAtOrigin(const std::shared_ptr<engine::Template>& prefab, engine::Transform* parent);

/// Destroys every child of `root`, switched off at once so that nothing lays out, draws or takes
/// a press in what goes at the end of the frame.
void ClearChildren(engine::Transform* root);

}  // namespace Kelvora::Shop
