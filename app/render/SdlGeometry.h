#pragma once
// Geometry of UI widgets on the screen: where an element's rectangle lands in SDL pixels, the
// visible part of a filled image, aspect fitting and text block placement. Engine screen points
// have the origin at the bottom-left with y up; SDL's at the top-left with y down.
#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace kelvora::app::render {

/// An engine screen point in SDL pixels for a screen `screenHeight` pixels tall.
inline glm::vec2 ToSdl(glm::vec2 enginePoint, float screenHeight) { return {enginePoint.x, screenHeight - enginePoint.y}; }
/// An SDL pixel position as an engine screen point.
inline glm::vec2 FromSdl(glm::vec2 sdlPoint, float screenHeight) { return {sdlPoint.x, screenHeight - sdlPoint.y}; }

/// A local point of `element` (its own space, y up) in SDL pixels.
glm::vec2 LocalToSdl(const engine::ui::Element& element, glm::vec2 local, float screenHeight);

/// The corners of `local` (a rectangle in the element's space) in SDL pixels, in the order
/// top-left, top-right, bottom-right, bottom-left as seen on the screen when not rotated.
std::array<glm::vec2, 4> SdlQuad(const engine::ui::Element& element, const engine::Rect& local, float screenHeight);

/// Screen pixels per local unit (the canvas scale factor times the scales on the way down).
float PixelScale(const engine::ui::Element& element);

/// Whether the element is drawn without rotation or mirroring, so that an SDL rectangle covers it.
bool IsAxisAligned(const engine::ui::Element& element);

/// The largest rectangle of aspect `aspect` (width / height) centred in `r`.
engine::Rect FitAspect(const engine::Rect& r, float aspect);

/// A corner of the drawn part of an image: local position and texture coordinate (u right, v down).
struct FillVertex {
  glm::vec2 position{0.f};
  glm::vec2 uv{0.f};
};

/// The drawn part of an image as a list of triangles (three vertices each) in local units. A
/// simple image, or a filled one at 1, is the whole rectangle; a filled one at 0 is nothing.
std::vector<FillVertex> FillTriangles(const engine::Rect& r, engine::ui::ImageType type, engine::ui::FillMethod method,
                                      int origin, float amount);

/// The top-left corner (local units, y up) of a text block of `size` aligned in `r`.
glm::vec2 AlignBlock(const engine::Rect& r, engine::ui::TextAnchor anchor, glm::vec2 size);

}  // namespace kelvora::app::render
