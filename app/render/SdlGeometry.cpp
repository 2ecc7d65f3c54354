/*
 * Works out where UI rectangles, filled images and text blocks land, by arithmetic alone, with no
 * stored state. Screen positions go through the element's toScreen matrix and then a flip of y.
 * FitAspect, FillTriangles and AlignBlock stay in the space of the rectangle they are given, so
 * local results still need LocalToSdl to become pixels.
 */
#include "app/render/SdlGeometry.h"

#include <algorithm>
#include <cmath>

namespace kelvora::app::render {

using engine::Rect;
using engine::ui::Element;

glm::vec2 LocalToSdl(const Element& e, glm::vec2 local, float screenHeight) {
  return ToSdl(glm::vec2(e.toScreen * glm::vec3(local, 1.f)), screenHeight);
}

std::array<glm::vec2, 4> SdlQuad(const Element& e, const Rect& r, float screenHeight) {
  return {LocalToSdl(e, {r.x, r.y + r.height}, screenHeight), LocalToSdl(e, {r.x + r.width, r.y + r.height}, screenHeight),
          LocalToSdl(e, {r.x + r.width, r.y}, screenHeight), LocalToSdl(e, {r.x, r.y}, screenHeight)};
}

// The determinant is the area scale, so its root is the geometric mean of both axes: scales 2 and
// 8 give 4. Rotation and mirroring don't change it.
float PixelScale(const Element& e) { return std::sqrt(std::abs(glm::determinant(glm::mat2(e.toScreen)))); }

bool IsAxisAligned(const Element& e) {
  constexpr float eps = 1e-4f;
  // The signs matter because a half turn also has zero off-diagonal terms, but negative diagonal
  // ones.
  return std::abs(e.toScreen[0][1]) < eps && std::abs(e.toScreen[1][0]) < eps && e.toScreen[0][0] > 0 &&
         e.toScreen[1][1] > 0;
}

Rect FitAspect(const Rect& r, float aspect) {
  if (aspect <= 0 || r.width <= 0 || r.height <= 0) return r;
  // Wider than wanted, so the height sets the size: 200 by 100 at aspect 1 becomes 100 by 100,
  // moved right by 50.
  if (r.width / r.height > aspect) {
    const float w = r.height * aspect;
    return {r.x + (r.width - w) / 2, r.y, w, r.height};
  }
  const float h = r.width / aspect;
  return {r.x, r.y + (r.height - h) / 2, r.width, h};
}

namespace {

FillVertex At(const Rect& r, glm::vec2 p) {
  // Coordinates are relative to the whole rectangle, not the drawn part, so a partial fill crops
  // the texture instead of squeezing it. v is flipped because local y runs up.
  return {p, {r.width > 0 ? (p.x - r.x) / r.width : 0.f, r.height > 0 ? 1.f - (p.y - r.y) / r.height : 0.f}};
}

void Quad(std::vector<FillVertex>& out, const Rect& r, const Rect& part) {
  const FillVertex a = At(r, {part.x, part.y}), b = At(r, {part.x + part.width, part.y}),
                   c = At(r, {part.x + part.width, part.y + part.height}), d = At(r, {part.x, part.y + part.height});
  out.insert(out.end(), {a, b, c, a, c, d});
}

// Where a ray from the centre at `angle` (radians clockwise from straight up) leaves `r`.
glm::vec2 RimPoint(const Rect& r, float angle) {
  const glm::vec2 c = r.center();
  const glm::vec2 dir(std::sin(angle), std::cos(angle));
  const float hx = r.width / 2, hy = r.height / 2;
  float t = 1e30f;
  if (std::abs(dir.x) > 1e-6f) t = std::min(t, hx / std::abs(dir.x));
  if (std::abs(dir.y) > 1e-6f) t = std::min(t, hy / std::abs(dir.y));
  return c + dir * t;
}

}  // namespace

std::vector<FillVertex> FillTriangles(const Rect& r, engine::ui::ImageType type, engine::ui::FillMethod method, int origin,
                                      float amount) {
  using engine::ui::FillMethod;
  std::vector<FillVertex> out;
  if (type != engine::ui::ImageType::Filled) amount = 1;
  amount = std::clamp(amount, 0.f, 1.f);
  if (amount <= 0 || r.width <= 0 || r.height <= 0) return out;
  switch (method) {
    case FillMethod::Horizontal: {
      const float w = r.width * amount;
      // Origin 1 fills from the right, any other value from the left: 200 wide at 0.25 draws the
      // last 50, with u from 0.75 to 1.
      Quad(out, r, origin == 1 ? Rect{r.x + r.width - w, r.y, w, r.height} : Rect{r.x, r.y, w, r.height});
      break;
    }
    case FillMethod::Vertical: {
      const float h = r.height * amount;
      Quad(out, r, origin == 1 ? Rect{r.x, r.y + r.height - h, r.width, h} : Rect{r.x, r.y, r.width, h});
      break;
    }
    case FillMethod::Radial360: {
      if (amount >= 1) {
        Quad(out, r, r);
        break;
      }
      // The rim is straight between corners, so the sweep is cut at every corner it passes.
      const float end = amount * 2.f * static_cast<float>(M_PI);
      std::vector<float> angles{0.f};
      const float hx = r.width / 2, hy = r.height / 2;
      const float corner = std::atan2(hx, hy);  // top-right corner, clockwise from up
      for (float a : {corner, static_cast<float>(M_PI) - corner, static_cast<float>(M_PI) + corner,
                      2.f * static_cast<float>(M_PI) - corner})
        if (a < end) angles.push_back(a);
      // A square at 0.5 ends at pi, so the angles are 0, pi/4, 3pi/4 and pi: three triangles
      // around the centre.
      angles.push_back(end);
      const FillVertex centre = At(r, r.center());
      for (size_t i = 0; i + 1 < angles.size(); ++i)
        out.insert(out.end(), {centre, At(r, RimPoint(r, angles[i])), At(r, RimPoint(r, angles[i + 1]))});
      break;
    }
  }
  return out;
}

glm::vec2 AlignBlock(const Rect& r, engine::ui::TextAnchor anchor, glm::vec2 size) {
  const int a = static_cast<int>(anchor);
  // Relies on anchors being numbered row by row from the top-left, three to a row: 4 is column 1,
  // row 1. With y up, the result is the block's top edge: a height of 40 centred in 0 to 100 gives
  // 70.
  const int column = a % 3, row = a / 3;  // row 0 is the top
  const float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - size.x) / 2 : r.x + r.width - size.x;
  const float top = r.y + r.height;
  const float y = row == 0 ? top : row == 1 ? top - (r.height - size.y) / 2 : r.y + size.y;
  return {x, y};
}

}  // namespace kelvora::app::render
