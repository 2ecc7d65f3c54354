#pragma once
// Scenes for the renderer's benchmark and tests: a crowd level full of bots, and the in-game
// canvas. They are only drawn, never played.
namespace engine {
class GameObject;
}

namespace kelvora::app::render {

/// The first crowd level (templates/levels/Level1-1.json under the content root, when it loads)
/// with `bots` blue and red bots spread over the lanes. Needs a current runtime.
engine::GameObject* BuildCrowdField(int bots, unsigned seed = 7);

/// The game scene's in-game canvas (the root of scenes/Game.json under the content root that holds
/// the game canvas controller) without the rest of that scene; null when the scene does not load
/// or has none.
engine::GameObject* BuildInGameCanvas();

}  // namespace kelvora::app::render
