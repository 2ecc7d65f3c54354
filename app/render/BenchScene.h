#pragma once
// Scenes for the renderer's benchmark and tests: a crowd level full of bots, and a HUD canvas
// like the in-game one. They are only drawn, never played.
#include <string>

namespace engine {
class GameObject;
}

namespace kelvora::app::render {

/// The first crowd level (templates/levels/Level1-1.json under the content root, when it loads)
/// with `bots` blue and red bots spread over the lanes. Needs a current runtime.
engine::GameObject* BuildCrowdField(int bots, unsigned seed = 7);

/// A canvas with a level label, a progress bar, a coin counter and a pause button. `label` is
/// the level label's text (Chinese works: the CJK font steps in).
engine::GameObject* BuildHud(const std::string& label = "Level 1-1");

}  // namespace kelvora::app::render
