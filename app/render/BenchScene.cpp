/*
 * Builds two object trees in code: a level template strewn with coloured spheres, and a HUD canvas
 * of nested rectangles. Each builder hangs its objects under one root and returns it, so the
 * caller can handle the scene as a whole. Rect and Label do the set-up that the HUD's parts share.
 * Values such as the progress and the coin count are fixed, which keeps the picture the same from
 * run to run.
 */
#include "app/render/BenchScene.h"

#include <random>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/render/Shape.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace kelvora::app::render {

using engine::Color;
using engine::GameObject;

GameObject* BuildCrowdField(int bots, unsigned seed) {
  GameObject* root = GameObject::Create("Field");
  // A template that fails to load is skipped, and the bots then stand in an otherwise empty field.
  if (auto level = engine::Assets::LoadTemplate("templates/levels/Level1-1.json")) engine::Instantiate(level, root->transform());
  // The same seed and bot count repeat the same layout with a given standard library; the
  // distributions may differ between libraries.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> x(-1.6f, 1.6f), z(0.8f, 12.f);
  for (int i = 0; i < bots; ++i) {
    // Every eighth bot, from the first on, is red: 20 bots give red ones at 0, 8 and 16, and 17
    // blue ones. The colour below uses the same test, so change both together.
    GameObject* bot = GameObject::Create(i % 8 == 0 ? "RedBot" : "BlueBot", root->transform());
    // Braces evaluate left to right, so x is drawn before z; swapping the draws would change the
    // layout for a given seed.
    bot->transform()->localPosition = {x(rng), 0.1f, z(rng)};
    auto* shape = bot->AddComponent<engine::Shape>();
    shape->kind = engine::ShapeKind::Sphere;
    shape->size = glm::vec3(0.2f);
    shape->color = i % 8 == 0 ? Color{0.9f, 0.2f, 0.2f, 1} : Color{0.2f, 0.45f, 1.f, 1};
  }
  return root;
}

namespace {

// The size is relative to the anchors: where they coincide it is the plain size, and where they
// span the parent it is added to the parent's extent, so negative values shrink.
GameObject* Rect(const char* name, GameObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                 glm::vec2 position, glm::vec2 size) {
  GameObject* go = GameObject::Create(name, parent->transform(), true);
  auto* rt = go->rectTransform();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->anchoredPosition = position;
  rt->SetSizeDelta(size);
  return go;
}

engine::ui::Text* Label(GameObject* go, const std::string& text, int size, Color color, engine::ui::TextAnchor anchor) {
  auto* t = go->AddComponent<engine::ui::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = anchor;
  // Text takes no pointer hits, so a press on it reaches whatever lies beneath.
  t->raycastTarget = false;
  return t;
}

}  // namespace

GameObject* BuildHud(const std::string& label) {
  using engine::ui::TextAnchor;
  GameObject* canvas = GameObject::Create("InGame", nullptr, true);
  canvas->AddComponent<engine::ui::Canvas>();

  // Anchored from 0 to 1 across, so width 0 means the canvas's full width; the height is 120 from
  // the top edge down.
  GameObject* bar = Rect("TopBar", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120});
  bar->AddComponent<engine::ui::Image>()->color = {0.08f, 0.1f, 0.16f, 0.55f};

  // Stretched over the bar: 200 narrower and 120 - 40 = 80 high, moved up by 14 to leave room for
  // the progress bar.
  GameObject* level = Rect("LevelLabel", bar, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 14}, {-200, -40});
  Label(level, label, 34, Color::White(), TextAnchor::MiddleCenter);

  GameObject* track = Rect("Progress", bar, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 16}, {300, 18});
  track->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 0.25f};
  GameObject* fill = Rect("Fill", track, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* fillImage = fill->AddComponent<engine::ui::Image>();
  fillImage->color = {1.f, 0.8f, 0.2f, 1};
  fillImage->type = engine::ui::ImageType::Filled;
  fillImage->fillAmount = 0.4f;

  GameObject* coin = Rect("Coin", bar, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {20, 0}, {40, 40});
  auto* coinImage = coin->AddComponent<engine::ui::Image>();
  coinImage->sprite = engine::Assets::BuiltinSprite("Knob");
  coinImage->color = {1.f, 0.78f, 0.15f, 1};
  // The coin covers 20 to 60 from the bar's left edge, so starting at 68 leaves a gap of 8.
  GameObject* coins = Rect("Coins", bar, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {68, 0}, {90, 40});
  Label(coins, "120", 28, Color::White(), TextAnchor::MiddleLeft);

  GameObject* pause = Rect("Pause", bar, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {64, 64});
  pause->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 0.9f};
  pause->AddComponent<engine::ui::Button>();
  // Strokes 10 wide, centred at -10 and 10, cover -15 to -5 and 5 to 15, leaving a gap of 10
  // between them.
  for (float x : {-10.f, 10.f}) {
    GameObject* stroke = Rect("Stroke", pause, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {10, 30});
    auto* img = stroke->AddComponent<engine::ui::Image>();
    img->color = {0.15f, 0.17f, 0.25f, 1};
    // Leaves the hit to the button's own image behind the strokes.
    img->raycastTarget = false;
  }
  return canvas;
}

}  // namespace kelvora::app::render
