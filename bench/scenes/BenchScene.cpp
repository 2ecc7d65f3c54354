/*
 * Builds what a render benchmark draws: a field of sphere bots under one root, and the in-game
 * canvas taken from a scene file. The two functions are independent and both load content through
 * engine::Assets. A level that does not load leaves just the bots, while a missing scene gives a
 * null canvas.
 */
#include "bench/scenes/BenchScene.h"

#include <random>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/render/Shape.h"
#include "engine/scene/GameObject.h"
#include "screens/GameCanvasController.h"

namespace kelvora::app::render {

using engine::Color;
using engine::GameObject;

GameObject* BuildCrowdField(int bots, unsigned seed) {
  GameObject* root = GameObject::Create("Field");
  if (auto level = engine::Assets::LoadTemplate("templates/levels/Level1-1.json")) engine::Instantiate(level, root->transform());
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> x(-1.6f, 1.6f), z(0.8f, 12.f);
  for (int i = 0; i < bots; ++i) {
    GameObject* bot = GameObject::Create(i % 8 == 0 ? "RedBot" : "BlueBot", root->transform());
    // Braces evaluate left to right, so x is drawn before z and a given seed repeats the same
    // layout.
    bot->transform()->localPosition = {x(rng), 0.1f, z(rng)};
    auto* shape = bot->AddComponent<engine::Shape>();
    shape->kind = engine::ShapeKind::Sphere;
    shape->size = glm::vec3(0.2f);
    shape->color = i % 8 == 0 ? Color{0.9f, 0.2f, 0.2f, 1} : Color{0.2f, 0.45f, 1.f, 1};
  }
  return root;
}

GameObject* BuildInGameCanvas() {
  auto scene = engine::Assets::LoadScene("scenes/Game.json");
  if (!scene) return nullptr;
  GameObject* canvas = nullptr;
  // Only the canvas: the level host and the sound manager would start a level of their own.
  for (GameObject* root : scene->InstantiateRoots()) {
    // The first root with the controller is kept; with no match, every root ends up inactive and
    // the result is null.
    if (!canvas && root->GetComponent<Kelvora::UI::GameCanvasController>()) canvas = root;
    else root->SetActive(false);
  }
  return canvas;
}

}  // namespace kelvora::app::render
