// UI rectangles as the front end draws them: anchors, pivot and the canvas scale factor down to
// SDL pixels (origin top-left), filled parts of images, aspect fitting and text placement.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/render/SdlGeometry.h"
#include "engine/platform/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"

namespace {

using engine::GameObject;
using engine::Rect;
namespace render = kelvora::app::render;
namespace ui = engine::ui;

// Checks the geometry between UI layout and drawing, using numbers that can be worked out by hand.
// Rect transforms are placed under a canvas, located, and turned into four SDL corners, which are
// compared with an expected box. The fill, aspect and alignment helpers are called directly on
// plain rectangles. Layout has y upwards and SDL has it downwards, so the screen height is passed
// in to flip it.
struct Box {
  float left, top, right, bottom;  // SDL pixels
};

// Corner 0 is the top-left and corner 2 the bottom-right. Two opposite corners describe the whole
// shape only while it is not rotated, so turned quads are checked corner by corner instead.
void ExpectBox(const std::array<glm::vec2, 4>& q, const Box& b, const char* name) {
  SCOPED_TRACE(name);
  EXPECT_NEAR(q[0].x, b.left, 1e-3);
  EXPECT_NEAR(q[0].y, b.top, 1e-3);
  EXPECT_NEAR(q[2].x, b.right, 1e-3);
  EXPECT_NEAR(q[2].y, b.bottom, 1e-3);
}

TEST(LayoutTest, AnchorsPivotAndScaleFactorToSdlPixels) {
  engine::testing::World world;
  engine::Device::SetScreenSize(540, 960);
  GameObject* root = GameObject::Create("Canvas", nullptr, true);
  root->AddComponent<ui::Canvas>()->scaleFactor = 2;  // 270 x 480 canvas units
  struct Case {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    Box expected;
  };
  // Take the top-left case: the anchor is at (0, 480) units and the pivot at (10, 460), so the
  // rect spans x 10..50 and y 430..460. Doubled, that is 20..100 and 860..920, and flipped in 960
  // it gives y 40..100. With stretched anchors the size is added to the anchors' span: 270 - 20 =
  // 250 units, or 500 pixels.
  const std::vector<Case> cases = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {170, 430, 370, 530}},
      {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {40, 30}, {20, 40, 100, 100}},
      {"bottom-right, pivot bottom-right", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {50, 20}, {430, 910, 530, 950}},
      {"stretched across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-20, 60}, {20, 0, 520, 120}},
      {"stretched everywhere with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -80}, {40, 80, 500, 880}},
      {"moved off centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {25, 50}, {10, 10}, {310, 370, 330, 390}},
  };
  for (const Case& c : cases) {
    GameObject* go = GameObject::Create(c.name, root->transform(), true);
    auto* rt = go->rectTransform();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.position;
    rt->SetSizeDelta(c.size);
    auto e = ui::Locate(rt);
    ASSERT_TRUE(e) << c.name;
    EXPECT_FLOAT_EQ(render::PixelScale(*e), 2.f);
    EXPECT_TRUE(render::IsAxisAligned(*e));
    ExpectBox(render::SdlQuad(*e, e->local, 960), c.expected, c.name);
  }
}

TEST(LayoutTest, NestedScaleAndRotation) {
  engine::testing::World world;
  engine::Device::SetScreenSize(540, 960);
  GameObject* root = GameObject::Create("Canvas", nullptr, true);
  root->AddComponent<ui::Canvas>();
  GameObject* panel = GameObject::Create("Panel", root->transform(), true);
  panel->rectTransform()->SetSizeDelta({200, 200});
  // The parent's scale shrinks the child as well: 100 x 40 becomes 50 x 20 pixels around the
  // centre (270, 480).
  panel->transform()->localScale = {0.5f, 0.5f, 1};
  GameObject* child = GameObject::Create("Child", panel->transform(), true);
  child->rectTransform()->SetSizeDelta({100, 40});
  auto e = ui::Locate(child->rectTransform());
  ASSERT_TRUE(e);
  EXPECT_FLOAT_EQ(render::PixelScale(*e), 0.5f);
  ExpectBox(render::SdlQuad(*e, e->local, 960), {245, 470, 295, 490}, "half scale");

  child->transform()->SetLocalEulerAngles({0, 0, 90});
  // Located again, because the earlier result describes the child before its turn.
  e = ui::Locate(child->rectTransform());
  // A quarter turn counts as not aligned, even though its edges still run along the axes.
  EXPECT_FALSE(render::IsAxisAligned(*e));
  // A quarter turn anticlockwise on the screen: the top-left corner goes to the bottom-left.
  const auto q = render::SdlQuad(*e, e->local, 960);
  // The corner was (-25, 10) from the centre with y upwards. Turned by 90 degrees it is (-10,
  // -25), which is SDL (260, 505).
  EXPECT_NEAR(q[0].x, 260, 1e-3);
  EXPECT_NEAR(q[0].y, 505, 1e-3);
}

// Half the cross product of two edges for each triple of vertices. The absolute value makes the
// winding irrelevant, and an empty list gives 0. Overlapping triangles would be counted twice, so
// the sum also shows that the pieces don't overlap.
float Area(const std::vector<render::FillVertex>& tris) {
  float a = 0;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    const glm::vec2 u = tris[i + 1].position - tris[i].position, v = tris[i + 2].position - tris[i].position;
    a += std::abs(u.x * v.y - u.y * v.x) / 2;
  }
  return a;
}

TEST(LayoutTest, FilledImagesDrawTheirShare) {
  using ui::FillMethod;
  using ui::ImageType;
  const Rect r{-50, -25, 100, 50};
  struct Case {
    const char* name;
    ImageType type;
    FillMethod method;
    int origin;
    float amount;
    float area;
  };
  // The whole rect is 100 x 50 = 5000, and a filled image should cover its amount of that, so 0.3
  // gives 1500. The radial quarters are equal in area because the rect is symmetric about its
  // centre.
  const std::vector<Case> cases = {
      {"simple ignores the amount", ImageType::Simple, FillMethod::Horizontal, 0, 0.1f, 5000},
      {"horizontal 0.3", ImageType::Filled, FillMethod::Horizontal, 0, 0.3f, 1500},
      {"vertical 0.5 from the top", ImageType::Filled, FillMethod::Vertical, 1, 0.5f, 2500},
      {"radial quarter", ImageType::Filled, FillMethod::Radial360, 0, 0.25f, 1250},
      {"radial three quarters", ImageType::Filled, FillMethod::Radial360, 0, 0.75f, 3750},
      {"radial half", ImageType::Filled, FillMethod::Radial360, 0, 0.5f, 2500},
      {"radial full", ImageType::Filled, FillMethod::Radial360, 0, 1.f, 5000},
      {"nothing at 0", ImageType::Filled, FillMethod::Horizontal, 0, 0.f, 0},
      {"clamped above 1", ImageType::Filled, FillMethod::Vertical, 0, 3.f, 5000},
  };
  for (const Case& c : cases) EXPECT_NEAR(Area(render::FillTriangles(r, c.type, c.method, c.origin, c.amount)), c.area, 0.5f) << c.name;

  // A horizontal fill from the right keeps the right end, and its texture coordinates with it.
  const auto right = render::FillTriangles(r, ImageType::Filled, FillMethod::Horizontal, 1, 0.25f);
  // A quarter of the width is 25, so the strip from x 25 to 50 remains, with u from 0.75 to 1. The
  // picture is cut off, not squeezed into the strip.
  for (const auto& v : right) {
    EXPECT_GE(v.position.x, 25.f - 1e-4f);
    EXPECT_GE(v.uv.x, 0.75f - 1e-4f);
  }
  // A radial quarter, clockwise from the top, covers the top-right quadrant.
  for (const auto& v : render::FillTriangles(r, ImageType::Filled, FillMethod::Radial360, 0, 0.25f)) {
    // The rect is centred on the origin with y upwards, so its top-right quadrant is where both
    // coordinates are at least 0. The margin is for rounding.
    EXPECT_GE(v.position.x, -1e-4f);
    EXPECT_GE(v.position.y, -1e-4f);
  }
}

TEST(LayoutTest, AspectFitAndTextAlignment) {
  // The aspect is width over height. The largest rect of that shape is centred inside: at 1, a 200
  // x 100 area leaves 100 spare across, 50 on each side.
  EXPECT_EQ(render::FitAspect({0, 0, 200, 100}, 1.f), (Rect{50, 0, 100, 100}));
  EXPECT_EQ(render::FitAspect({0, 0, 100, 200}, 2.f), (Rect{0, 75, 100, 50}));
  const Rect r{0, 0, 100, 60};
  using ui::TextAnchor;
  // The result is the block's top-left corner with y upwards, so the y value is its upper edge.
  // For the middle, x is (100 - 40) / 2 = 30 and y is (60 + 20) / 2 = 40. At the bottom, y is the
  // block's own height, 20.
  EXPECT_EQ(render::AlignBlock(r, TextAnchor::UpperLeft, {40, 20}), glm::vec2(0, 60));
  EXPECT_EQ(render::AlignBlock(r, TextAnchor::MiddleCenter, {40, 20}), glm::vec2(30, 40));
  EXPECT_EQ(render::AlignBlock(r, TextAnchor::LowerRight, {40, 20}), glm::vec2(60, 20));
}

}  // namespace
