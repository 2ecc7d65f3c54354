/*
 * Draws one frame through an SDL renderer without a depth buffer: pictures for cameras with a
 * target texture first, then the 3D world, then the UI that may show those pictures, then the
 * overlays. World shapes are projected on the CPU, sorted far to near and batched as triangles in
 * geometry_, which must be flushed before anything is drawn over them. camera_, size_, only_ and
 * clear_ describe the view being drawn and are swapped while a camera target is filled. Textures
 * are cached across frames, and stale ones are dropped once the frame is done.
 */
#include "app/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/SdlGeometry.h"
#include "app/render/RichText.h"
#include "engine/render/Camera.h"
#include "engine/render/Shape.h"
#include "engine/render/WorldText.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/crowd/Caslte.h"
#include "localization/LocalizationManager.h"

namespace kelvora::app::render {

using engine::Color;

// A fallen castle keeps this share of its height, in this colour.
constexpr float kRuinHeight = 0.3f;
const Color kRuinColor{0.52f, 0.5f, 0.5f, 1.f};
using engine::Rect;
using engine::ui::Element;

namespace {

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// Red sits in the top byte and alpha in the lowest, the order SphereTexture unpacks. Rounding to
// bytes also lets nearly equal colours share one cached sphere.
uint32_t Pack(Color c) {
  return (uint32_t{Byte(c.r)} << 24) | (uint32_t{Byte(c.g)} << 16) | (uint32_t{Byte(c.b)} << 8) | Byte(c.a);
}

Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Light from above, a little from the left and from the camera's side.
const glm::vec3 kLight = glm::normalize(glm::vec3(-0.35f, 0.85f, -0.4f));

// Needs a unit normal. A face turned away from the light keeps 0.55, one facing it gets 1, and a
// level roof about 0.93.
float Lit(const glm::vec3& normal) { return 0.55f + 0.45f * std::max(0.f, glm::dot(normal, kLight)); }

// Text pictures are made at a few sizes and scaled, so that zooming labels do not make one per frame.
int QuantizePixels(float px) {
  // Sizes up to 24 stay exact, up to 64 they go to the nearest multiple of 4, above that to a
  // multiple of 8 with 192 as the limit: 30 gives 32, 100 gives 104, 250 gives 192. DrawLabel
  // scales the picture by what is left over.
  const int p = std::max(1, static_cast<int>(std::lround(px)));
  if (p <= 24) return p;
  if (p <= 64) return (p + 2) / 4 * 4;
  return std::min(192, (p + 4) / 8 * 8);
}

int StyleOf(const TextRun& run) { return (run.bold ? TTF_STYLE_BOLD : 0) | (run.italic ? TTF_STYLE_ITALIC : 0); }

// The tint stays on the texture after the call, and cached textures are shared, so it has to be
// set again before each copy that relies on it.
void SetMod(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(t, Byte(c.a));
}

// The camera's basis, computed once per frame.
struct View {
  glm::vec3 eye, right, up, forward;
  float focal, cx, cy, nearPlane;
  explicit View(const Camera& c)
      : eye(c.position), right(c.right()), up(c.up()), forward(c.forward()), focal(c.focalPixels()),
        cx(c.width * 0.5f), cy(c.height * 0.5f), nearPlane(c.nearPlane) {}
  // Gives the distances to the right, up and forward of the eye; z is the depth used for sorting
  // and clipping.
  glm::vec3 ToView(const glm::vec3& p) const {
    const glm::vec3 d = p - eye;
    return {glm::dot(d, right), glm::dot(d, up), glm::dot(d, forward)};
  }
  // Divides by depth, so v.z must be positive: callers clip or reject against the near plane
  // first. SDL's y grows downwards, hence the minus. With focal 800 on a 1280x720 view, (1, 1, 4)
  // lands at (840, 160).
  glm::vec2 Screen(const glm::vec3& v) const { return {cx + focal * v.x / v.z, cy - focal * v.y / v.z}; }
};

}  // namespace

// One entry of the painter's list: either shape or label is set, not both. The pointers are
// borrowed from live components, so an item must not be kept beyond the DrawWorld call that made
// it.
struct Renderer::WorldItem {
  float depth = 0;
  bool ground = false;
  bool outlined = false;  // edges drawn dark, so that boxes side by side read apart
  bool fallen = false;    // a castle whose counter has run out
  const engine::Shape* shape = nullptr;
  const engine::WorldText* label = nullptr;
  glm::mat4 world{1.f};
};

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl), text_(sdl) {}

// These textures belong to sdl_, so a Renderer has to be destroyed before the SDL renderer it was
// given.
Renderer::~Renderer() {
  for (auto& [key, t] : textures_) SDL_DestroyTexture(t.texture);
  for (auto& [key, t] : spheres_) SDL_DestroyTexture(t);
  for (auto& [key, t] : targets_) SDL_DestroyTexture(t.texture);
  if (disc_) SDL_DestroyTexture(disc_);
}

// Overlays are borrowed, not owned: each must be removed before it is destroyed. Adding one twice
// has no effect, and they draw in the order they were added.
void Renderer::AddOverlay(Overlay* overlay) {
  if (std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end()) overlays_.push_back(overlay);
}

void Renderer::RemoveOverlay(Overlay* overlay) { std::erase(overlays_, overlay); }

std::filesystem::path Renderer::DefaultFont() const { return defaultFont_; }

void Renderer::DrawFrame() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  size_ = {w, h};
  camera_ = Camera::Game(static_cast<float>(w), static_cast<float>(h));
  // Counts start over here, before the camera targets, so shapes and labels drawn into those are
  // counted as well.
  stats_ = {};
  // Looked up afresh each frame, so a change of the localization font shows on the next one
  // without any notice to the renderer.
  defaultFont_ = FontLibrary::DefaultLatin();
  if (engine::Runtime::Current())
    if (auto* loc = engine::GameObject::FindObjectOfType<Kelvora::Localization::LocalizationManager>())
      if (auto font = loc->font(); font && !font->file.empty()) defaultFont_ = font->file;
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  if (engine::Runtime::Current()) {
    DrawCameraTargets();
    DrawWorld();
    DrawUi();
  } else {
    SDL_SetRenderDrawColor(sdl_, 40, 44, 52, 255);
    SDL_RenderClear(sdl_);
  }
  for (Overlay* o : overlays_) o->Draw(*this);
  // Eviction waits until the overlays are done, because text pictures are handed out by reference
  // and may be destroyed here.
  text_.EndFrame();
  PurgeCameraTargets();
  for (auto it = textures_.begin(); it != textures_.end();) {
    // The cache holds only a weak reference, so it does not keep a picture alive; once the last
    // owner lets go, the SDL copy follows at the end of the frame.
    if (it->second.source.expired()) {
      SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// While a camera with a root is drawn, only that root and its descendants pass. Otherwise
// everything passes except the subtrees in setApart_, which keeps objects staged for a camera out
// of the main view.
bool Renderer::Seen(const engine::GameObject* go) const {
  const auto under = [go](const engine::GameObject* root) {
    const engine::Transform* t = go->transform();
    return t == root->transform() || t->IsChildOf(root->transform());
  };
  if (only_) return under(only_);
  return std::none_of(setApart_.begin(), setApart_.end(), under);
}

void Renderer::DrawCameraTargets() {
  setApart_.clear();
  const auto cameras = engine::GameObject::FindObjectsOfType<engine::Camera>();
  // The roots are gathered in a pass of their own, before any drawing, so that a camera without a
  // root also leaves out the subtrees of cameras that come later in the list.
  for (const engine::Camera* camera : cameras)
    if (camera->isActiveAndEnabled() && camera->root) setApart_.push_back(camera->root.get());
  for (const engine::Camera* camera : cameras)
    if (camera->isActiveAndEnabled() && camera->targetTexture && camera->targetTexture->IsCreated())
      DrawCameraTarget(*camera);
}

void Renderer::DrawCameraTarget(const engine::Camera& camera) {
  const auto& rt = camera.targetTexture;
  CameraTarget& target = targets_[rt.get()];
  const glm::ivec2 size{rt->width, rt->height};
  // The map is keyed by address, and an address can be reused after its render texture dies.
  // Comparing the weak reference catches that; comparing the size catches a resize.
  if (target.texture && (target.source.lock() != rt || target.size != size)) {
    SDL_DestroyTexture(target.texture);
    target.texture = nullptr;
  }
  if (!target.texture) {
    target.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
    if (!target.texture) {
      // Leaves no entry with a null texture behind; DrawRawImage takes a found entry as drawable,
      // and the next frame tries again.
      targets_.erase(rt.get());
      return;
    }
    SDL_SetTextureBlendMode(target.texture, SDL_BLENDMODE_BLEND);
    target.source = rt;
    target.size = size;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
  // Nothing has been swapped yet at this point, so returning leaves the main view as it was.
  if (SDL_SetRenderTarget(sdl_, target.texture) != 0) return;
  // DrawWorld and its helpers read the view from these members rather than from parameters, so the
  // main view is saved here and put back below.
  const glm::ivec2 screen = size_;
  const Camera game = camera_;
  const engine::Transform* t = camera.transform();
  const glm::quat rotation = t->rotation();
  camera_ = Camera{};
  camera_.position = t->position();
  // A camera looks along its object's local +z, with local +y as up; taking up from the rotation
  // keeps any roll.
  camera_.target = camera_.position + rotation * glm::vec3(0.f, 0.f, 1.f);
  camera_.worldUp = rotation * glm::vec3(0.f, 1.f, 0.f);
  camera_.fovY = camera.fieldOfView;
  camera_.nearPlane = camera.nearClipPlane;
  camera_.width = static_cast<float>(size.x);
  camera_.height = static_cast<float>(size.y);
  size_ = size;
  only_ = camera.root ? camera.root.get() : nullptr;
  // A set clear_ replaces the sky and ground, and is also what an empty view is filled with.
  clear_ = camera.backgroundColor;
  DrawWorld();
  // Both must be reset before the main world is drawn, or it would show only this camera's subtree
  // over this camera's colour.
  only_ = nullptr;
  clear_.reset();
  camera_ = game;
  size_ = screen;
  SDL_SetRenderTarget(sdl_, previous);
}

void Renderer::PurgeCameraTargets() {
  for (auto it = targets_.begin(); it != targets_.end();) {
    const auto source = it->second.source.lock();
    // Runs after the UI, so a target released during the frame is found here and its SDL texture
    // freed. The cast holds because entries are only made from a camera's targetTexture.
    if (!source || !static_cast<const engine::RenderTexture&>(*source).IsCreated()) {
      SDL_DestroyTexture(it->second.texture);
      it = targets_.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::DrawBackground() {
  if (clear_) {
    const SDL_Color c = ToSdl(*clear_);
    SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(sdl_);
    return;
  }
  SDL_SetRenderDrawColor(sdl_, 150, 196, 240, 255);
  SDL_RenderClear(sdl_);
  // Ground from the horizon down.
  const View v(camera_);
  // A far point at eye height, straight ahead on the level, projects onto the horizon line. A
  // level camera puts it at mid-screen; one tilted 45 degrees down with focal 360 on a 720 high
  // view puts it at 360 - 360 = 0, so the ground fills the screen.
  glm::vec3 flat(v.forward.x, 0.f, v.forward.z);
  // Looking straight up or down leaves no heading, and normalizing a zero vector would give NaN.
  if (glm::length(flat) < 1e-4f) return;
  const glm::vec3 far = v.ToView(camera_.position + glm::normalize(flat) * 1000.f);
  // A horizon above or below the view is clamped to its edge, giving a full or an empty ground
  // rectangle instead of a negative height.
  const float horizon = std::clamp(v.Screen(far).y, 0.f, static_cast<float>(size_.y));
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl_, 122, 170, 110, 255);
  const SDL_FRect ground{0.f, horizon, static_cast<float>(size_.x), static_cast<float>(size_.y) - horizon};
  SDL_RenderFillRectF(sdl_, &ground);
  // DrawFrame sets blending once for the whole frame, and later fills count on it.
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

// Works in three steps: collect the visible shapes and labels, sort them, and paint them over one
// another. Sorting goes by one depth per item, the view depth of its origin, not by pixel.
void Renderer::DrawWorld() {
  const View v(camera_);
  std::vector<WorldItem> items;
  for (engine::GameObject* go : engine::GameObject::AllObjects()) {
    // Objects with a rect transform belong to the UI and are left to DrawUi.
    if (!go->activeInHierarchy() || go->rectTransform() || !Seen(go)) continue;
    for (auto& c : go->components()) {
      if (!c->enabled()) continue;
      WorldItem item;
      if (auto* s = dynamic_cast<const engine::Shape*>(c.get())) item.shape = s;
      else if (auto* t = dynamic_cast<const engine::WorldText*>(c.get()); t && !t->text.empty()) item.label = t;
      else continue;
      item.world = go->transform()->localToWorldMatrix();
      item.depth = v.ToView(glm::vec3(item.world[3])).z;
      if (item.shape) {
        // The columns of the world matrix are the object's axes, so their lengths are its scale
        // with the parents' scale included.
        const glm::vec3 scale(glm::length(glm::vec3(item.world[0])), glm::length(glm::vec3(item.world[1])),
                              glm::length(glm::vec3(item.world[2])));
        const glm::vec3 extent = item.shape->size * scale;
        // Half the diagonal is the radius of a sphere round the shape, so only shapes wholly
        // before the near plane are dropped. A 2x2x2 box reaches 1.73: at depth -1 it still gets
        // to 0.73 and is kept.
        const float reach = glm::length(extent) * 0.5f;
        if (item.depth + reach < v.nearPlane) continue;
        // A thin, wide box counts as floor. The centre of a big floor can be nearer than things
        // standing on its far half, so sorted by depth alone it would paint over them.
        item.ground = item.shape->kind == engine::ShapeKind::Box && extent.y <= 0.05f && extent.x * extent.z > 1.f;
        item.outlined = item.shape->kind == engine::ShapeKind::Box && !item.ground;
        if (const Caslte* castle = go->GetComponent<Caslte>(); castle && castle->completed) {
          // Fallen: a low grey ruin on the same footprint.
          item.fallen = true;
          const float h = item.shape->size.y * 0.5f;
          // Scales first, then moves down in unscaled local units, so the base stays put. A box of
          // height 2 spans -1 to 1; it shrinks to -0.3 to 0.3 and drops by 0.7, ending at -1 to
          // -0.4.
          item.world = item.world * glm::translate(glm::mat4(1.f), {0.f, -h * (1.f - kRuinHeight), 0.f}) *
                       glm::scale(glm::mat4(1.f), {1.f, kRuinHeight, 1.f});
        }
      } else {
        // A fallen castle's counter sits on its ruin, not where the roof was.
        if (engine::Transform* parent = go->transform()->parent()) {
          const Caslte* castle = parent->gameObject()->GetComponent<Caslte>();
          const auto* body = castle ? parent->gameObject()->GetComponent<engine::Shape>() : nullptr;
          // Only the text the castle itself names as its counter is moved; other labels under the
          // same parent stay where they are.
          if (body && castle->completed && castle->casltecounttext.get() == item.label) {
            const glm::mat4 castleWorld = parent->localToWorldMatrix();
            // Lowers the label by as much as the roof sank, along the castle's own up axis and
            // scale: for height 2 that is 1.4, from 1 to -0.4.
            item.world[3] -= castleWorld[1] * (body->size.y * (1.f - kRuinHeight));
            // The label has moved, so the depth taken above no longer fits.
            item.depth = v.ToView(glm::vec3(item.world[3])).z;
          }
        }
        if (item.depth < v.nearPlane) continue;
        // Pulls the label slightly nearer, so that it sorts after a shape at the same depth and is
        // painted on top of it.
        item.depth -= 0.05f;  // over the object it labels
      }
      items.push_back(item);
    }
  }
  // With nothing to show, the view is filled with one flat colour instead of sky and ground.
  if (items.empty()) {
    if (clear_) return DrawBackground();
    SDL_SetRenderDrawColor(sdl_, 40, 44, 52, 255);
    SDL_RenderClear(sdl_);
    return;
  }
  DrawBackground();
  // Painter's order: the ground first, then far to near.
  std::sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.ground != b.ground) return a.ground;
    return a.depth > b.depth;
  });
  std::vector<glm::vec3> poly;
  for (const WorldItem& item : items) {
    const glm::mat4& m = item.world;
    if (item.label) {
      // The triangles batched so far lie farther away and must reach the screen before the label
      // does.
      FlushGeometry();
      const auto p = camera_.Project(glm::vec3(m[3]));
      if (!p) continue;
      // The label's size is in world units and shrinks with distance: size 0.5 with focal 800 at
      // depth 20 gives 20 pixels. Under 4 pixels it is skipped.
      const float px = item.label->size * v.focal / p->depth;
      if (px < 4) continue;
      DrawLabel(item.label->text, p->screen, px, item.label->color, true);
      ++stats_.labels;
      continue;
    }
    const engine::Shape& s = *item.shape;
    ++stats_.shapes;
    const glm::vec3 h = s.size * 0.5f;
    switch (s.kind) {
      case engine::ShapeKind::Sphere: {
        const glm::vec3 centre = v.ToView(glm::vec3(m[3]));
        // A sphere is not clipped: once its centre passes the near plane it disappears whole,
        // since projecting the centre would divide by zero or a negative depth.
        if (centre.z < v.nearPlane) break;
        // The x size is taken as the diameter and the largest axis scale is applied, so an
        // unevenly scaled sphere still draws as a round disc.
        const float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
        const float radius = h.x * scale * v.focal / centre.z;
        DrawSphere(v.Screen(centre), radius, s.color);
        break;
      }
      case engine::ShapeKind::Box: {
        glm::vec3 corner[8];
        // The bits of i pick the sides: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 (binary 101)
        // is +x, -y, +z.
        for (int i = 0; i < 8; ++i)
          corner[i] = glm::vec3(m * glm::vec4(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z, 1.f));
        // Each row walks round one face, in the same order as normals: 1, 3, 7, 5 all have bit 0
        // set and form the +x face. The walk must follow the edges, because AddPolygon fans it
        // into triangles, and entries 0 and 2 must stay opposite corners for the midpoint below.
        static const int faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
        static const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int f = 0; f < 6; ++f) {
          const glm::vec3 n = glm::normalize(glm::mat3(m) * normals[f]);
          const glm::vec3 mid = (corner[faces[f][0]] + corner[faces[f][2]]) * 0.5f;
          // Skips faces turned away from the eye. What remains of a convex box does not overlap on
          // screen, so its faces need no sorting among themselves.
          if (glm::dot(mid - v.eye, n) >= 0) continue;
          poly.clear();
          for (int k = 0; k < 4; ++k) poly.push_back(v.ToView(corner[faces[f][k]]));
          const Color color = item.fallen ? kRuinColor : s.color;
          AddPolygon(poly, Shade(color, Lit(n)));
          // Drawn right after its face, so that a nearer box painted later also covers these
          // lines.
          if (item.outlined) DrawOutline(poly, Shade(color, 0.45f));
        }
        break;
      }
      case engine::ShapeKind::Cylinder: {
        const glm::vec3 centre = v.ToView(glm::vec3(m[3]));
        const float pixels = centre.z > v.nearPlane ? h.x * glm::length(glm::vec3(m[0])) * v.focal / centre.z : 64.f;
        // One segment per two pixels of radius, within 10 to 32: a radius of 40 pixels gives 20
        // sides. A centre at or before the near plane has no usable size and counts as 64 pixels,
        // which gives the full 32.
        const int segments = std::clamp(static_cast<int>(pixels / 2), 10, 32);
        std::vector<glm::vec3> bottom(segments), top(segments);
        for (int i = 0; i < segments; ++i) {
          const float a = 2.f * static_cast<float>(M_PI) * static_cast<float>(i) / static_cast<float>(segments);
          bottom[i] = glm::vec3(m * glm::vec4(h.x * std::cos(a), -h.y, h.x * std::sin(a), 1.f));
          top[i] = glm::vec3(m * glm::vec4(h.x * std::cos(a), h.y, h.x * std::sin(a), 1.f));
        }
        for (int i = 0; i < segments; ++i) {
          // Wraps round, so the last panel joins back to the first corner.
          const int j = (i + 1) % segments;
          // The half step aims the normal at the middle of the panel between corners i and i + 1,
          // giving each panel one flat shade.
          const float a = 2.f * static_cast<float>(M_PI) * (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
          const glm::vec3 n = glm::normalize(glm::mat3(m) * glm::vec3(std::cos(a), 0.f, std::sin(a)));
          const glm::vec3 mid = (bottom[i] + top[j]) * 0.5f;
          if (glm::dot(mid - v.eye, n) >= 0) continue;
          poly = {v.ToView(bottom[i]), v.ToView(bottom[j]), v.ToView(top[j]), v.ToView(top[i])};
          AddPolygon(poly, Shade(s.color, Lit(n)));
        }
        const glm::vec3 axis = glm::normalize(glm::mat3(m) * glm::vec3(0.f, 1.f, 0.f));
        const glm::vec3 topMid = glm::vec3(m * glm::vec4(0.f, h.y, 0.f, 1.f));
        // Only one cap is painted: the top when the eye is on its outer side, otherwise the
        // bottom. It comes after the sides.
        const bool seeTop = glm::dot(topMid - v.eye, axis) < 0;
        poly.clear();
        for (int i = 0; i < segments; ++i) poly.push_back(v.ToView(seeTop ? top[i] : bottom[i]));
        AddPolygon(poly, Shade(s.color, Lit(seeTop ? axis : -axis) * 1.05f));
        break;
      }
    }
  }
  // Triangles left in the batch would otherwise land in whichever render target or layer is drawn
  // next.
  FlushGeometry();
}

void Renderer::DrawOutline(const std::vector<glm::vec3>& view, Color color) {
  // The outline is not clipped: if one corner lies before the near plane the whole line loop is
  // left out, while AddPolygon still draws the face itself.
  for (const glm::vec3& p : view)
    if (p.z < camera_.nearPlane) return;
  // The face is still waiting in the batch; without this flush it would later be painted over its
  // own outline.
  FlushGeometry();
  const View v(camera_);
  std::vector<SDL_FPoint> line;
  // Runs one step past the end and wraps, so four corners give five points and a closed loop.
  for (size_t i = 0; i <= view.size(); ++i) {
    const glm::vec2 p = v.Screen(view[i % view.size()]);
    line.push_back({p.x, p.y});
  }
  const SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
  SDL_RenderDrawLinesF(sdl_, line.data(), static_cast<int>(line.size()));
}

// Takes a convex polygon in view space with its corners in order, and only queues triangles;
// nothing shows until FlushGeometry.
void Renderer::AddPolygon(const std::vector<glm::vec3>& view, Color color) {
  // Clip against the near plane, so that shapes reaching behind the camera still draw.
  const float n = camera_.nearPlane;
  std::vector<glm::vec3> clipped;
  clipped.reserve(view.size() + 2);
  for (size_t i = 0; i < view.size(); ++i) {
    const glm::vec3& a = view[i];
    const glm::vec3& b = view[(i + 1) % view.size()];
    const bool ina = a.z >= n, inb = b.z >= n;
    if (ina) clipped.push_back(a);
    // The edge crosses the plane, so a point is added where it does. With n = 0.1, a.z = 0.5 and
    // b.z = -0.3 the factor is -0.4 / -0.8 = 0.5, the middle of the edge. The ends lie on
    // different sides, so the divisor is not zero.
    if (ina != inb) clipped.push_back(a + (b - a) * ((n - a.z) / (b.z - a.z)));
  }
  if (clipped.size() < 3) return;
  const View v(camera_);
  const SDL_Color c = ToSdl(color);
  const glm::vec2 first = v.Screen(clipped[0]);
  // A fan from the first corner, which is only right for convex shapes. A four-sided face with one
  // corner clipped off has five corners and gives three triangles.
  for (size_t i = 1; i + 1 < clipped.size(); ++i) {
    const glm::vec2 b = v.Screen(clipped[i]), d = v.Screen(clipped[i + 1]);
    geometry_.push_back({{first.x, first.y}, c, {0, 0}});
    geometry_.push_back({{b.x, b.y}, c, {0, 0}});
    geometry_.push_back({{d.x, d.y}, c, {0, 0}});
  }
}

// Shapes that follow one another go out in a single SDL call. Code that draws by any other SDL
// call during the world pass has to flush first, or the far-to-near order breaks.
void Renderer::FlushGeometry() {
  if (geometry_.empty()) return;
  SDL_RenderGeometry(sdl_, nullptr, geometry_.data(), static_cast<int>(geometry_.size()), nullptr, 0);
  geometry_.clear();
}

// The diameter fills the upper half of the key and the packed colour the lower half. The result
// may be destroyed by the next call, when the full cache is emptied, so use it at once.
SDL_Texture* Renderer::SphereTexture(int d, uint32_t rgba) {
  const uint64_t key = (uint64_t(d) << 32) | rgba;
  if (auto it = spheres_.find(key); it != spheres_.end()) return it->second;
  if (spheres_.size() > 512) {
    for (auto& [k, t] : spheres_) SDL_DestroyTexture(t);
    spheres_.clear();
  }
  SDL_Texture* tex = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, d, d);
  if (!tex) return nullptr;
  const float r = ((rgba >> 24) & 0xFF) / 255.f, g = ((rgba >> 16) & 0xFF) / 255.f, b = ((rgba >> 8) & 0xFF) / 255.f,
              a = (rgba & 0xFF) / 255.f;
  // This light is fixed in the picture, with z towards the viewer, so the highlight does not move
  // with the camera.
  const glm::vec3 light = glm::normalize(glm::vec3(-0.4f, 0.6f, 0.7f));
  std::vector<uint32_t> pixels(static_cast<size_t>(d) * d);
  const float radius = d * 0.5f;
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      // Pixel centres are mapped to -1..1 with y up, while the rows run downwards.
      const float dx = (x + 0.5f - radius) / radius, dy = (radius - y - 0.5f) / radius;
      const float dist = std::sqrt(dx * dx + dy * dy);
      // Fades the rim over about one pixel: exactly on the edge coverage is 0.5, half a pixel
      // inside it is 1, half a pixel outside it is 0.
      const float coverage = std::clamp((1.f - dist) * radius + 0.5f, 0.f, 1.f);
      uint32_t out = 0;
      if (coverage > 0) {
        // Height of the unit sphere above this pixel. Rim pixels can lie just outside the circle,
        // and the limits keep the root from going negative there.
        const float nz = std::sqrt(std::max(0.f, 1.f - std::min(1.f, dist * dist)));
        const glm::vec3 n(dx, dy, nz);
        const float diffuse = std::max(0.f, glm::dot(n, light));
        const float shine = std::pow(std::max(0.f, glm::dot(glm::reflect(-light, n), glm::vec3(0, 0, 1))), 24.f) * 0.45f;
        const float k = 0.4f + 0.6f * diffuse;
        const auto ch = [&](float c) { return static_cast<uint32_t>(Byte(c * k + shine)); };
        // Coverage goes into alpha only; the colour stays unmultiplied, as SDL_BLENDMODE_BLEND
        // expects.
        out = (uint32_t{Byte(a * coverage)} << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
      }
      pixels[static_cast<size_t>(y) * d + x] = out;
    }
  SDL_UpdateTexture(tex, nullptr, pixels.data(), d * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  spheres_.emplace(key, tex);
  return tex;
}

void Renderer::DrawSphere(glm::vec2 centre, float radius, Color color) {
  FlushGeometry();
  if (radius < 0.5f) return;
  const float d = 2.f * radius;
  // Textures stop at 128 pixels and bigger spheres are stretched from that size. Radius 20.3
  // rounds to 41 and is copied one to one; radius 100 needs 200 pixels and takes the scaled path
  // below.
  const int pixels = std::clamp(static_cast<int>(std::lround(d)), 1, 128);
  SDL_Texture* tex = SphereTexture(pixels, Pack(color));
  if (!tex) return;
  if (pixels == static_cast<int>(std::lround(d))) {
    // Whole pixels at the texture's own size: the software renderer then blits without scaling.
    const SDL_Rect dst{static_cast<int>(std::lround(centre.x - pixels * 0.5f)),
                       static_cast<int>(std::lround(centre.y - pixels * 0.5f)), pixels, pixels};
    SDL_RenderCopy(sdl_, tex, nullptr, &dst);
    return;
  }
  const SDL_FRect dst{centre.x - d * 0.5f, centre.y - d * 0.5f, d, d};
  SDL_RenderCopyF(sdl_, tex, nullptr, &dst);
}

SDL_Texture* Renderer::DiscTexture() {
  if (disc_) return disc_;
  constexpr int d = 64;
  disc_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, d, d);
  if (!disc_) return nullptr;
  std::vector<uint32_t> pixels(d * d);
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      const float dx = x + 0.5f - d / 2.f, dy = y + 0.5f - d / 2.f;
      const float coverage = std::clamp(d / 2.f - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.f, 1.f);
      // White with the shape only in alpha, so a tint gives the disc any colour. It is built once
      // and kept for the Renderer's lifetime.
      pixels[y * d + x] = (uint32_t{Byte(coverage)} << 24) | 0xFFFFFF;
    }
  SDL_UpdateTexture(disc_, nullptr, pixels.data(), d * 4);
  SDL_SetTextureBlendMode(disc_, SDL_BLENDMODE_BLEND);
  return disc_;
}

// Uploads the pixels once per texture object; changing rgba afterwards does not reach a copy
// already cached. Returns null for an unusable picture, which callers draw as a plain coloured
// rectangle.
SDL_Texture* Renderer::TextureFor(const std::shared_ptr<engine::Texture>& texture) {
  // The byte count is checked because SDL_UpdateTexture reads width * height * 4 bytes whatever
  // the vector holds.
  if (!texture || texture->width <= 0 || texture->height <= 0 ||
      texture->rgba.size() < static_cast<size_t>(texture->width) * texture->height * 4)
    return nullptr;
  auto it = textures_.find(texture.get());
  if (it != textures_.end()) {
    if (it->second.source.lock() == texture) return it->second.texture;
    SDL_DestroyTexture(it->second.texture);  // the address was reused by another picture
    textures_.erase(it);
  }
  SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, texture->width, texture->height);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, texture->rgba.data(), texture->width * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  textures_.emplace(texture.get(), CachedTexture{texture, t});
  return t;
}

// Elements are painted in the order they were collected, later ones on top, and one object may
// carry several drawable components. Elements faded to nothing still count in the statistics.
void Renderer::DrawUi() {
  engine::ui::CollectElements(elements_);
  for (const Element& e : elements_) {
    ++stats_.elements;
    if (e.groups.alpha <= 0.001f) continue;
    for (auto& c : e.object->components()) {
      if (!c->enabled()) continue;
      if (auto* image = dynamic_cast<const engine::ui::Image*>(c.get())) DrawImage(e, *image);
      else if (auto* raw = dynamic_cast<const engine::ui::RawImage*>(c.get())) DrawRawImage(e, *raw);
      else if (auto* text = dynamic_cast<const engine::ui::Text*>(c.get())) DrawText(e, *text);
    }
  }
  elements_.clear();
}

// A null texture means a plain coloured rectangle, a null source the whole texture. The rectangle
// is in the element's local units.
void Renderer::DrawTexturedRect(const Element& e, const Rect& local, SDL_Texture* texture, const SDL_Rect* source,
                                glm::ivec2 textureSize, Color color) {
  const float H = static_cast<float>(size_.y);
  const auto q = SdlQuad(e, local, H);
  if (IsAxisAligned(e)) {
    // The corners run top left, top right, bottom right, bottom left on screen, so 0, 1 and 3 are
    // enough for an upright rectangle.
    const SDL_FRect dst{q[0].x, q[0].y, q[1].x - q[0].x, q[3].y - q[0].y};
    if (texture) {
      SetMod(texture, color);
      SDL_RenderCopyF(sdl_, texture, source, &dst);
    } else {
      FillRect(dst, color);
    }
    return;
  }
  // A rotated or skewed element is drawn as two triangles. SDL_RenderGeometry ignores the
  // texture's tint, so the colour travels in the vertices.
  const SDL_Color c = ToSdl(color);
  SDL_Rect src = source ? *source : SDL_Rect{0, 0, textureSize.x, textureSize.y};
  // At least 1, because an untextured rectangle may come with size 0. A source 64 wide at x = 32
  // in a 256 wide texture gives u from 0.125 to 0.375.
  const float tw = std::max(1, textureSize.x), th = std::max(1, textureSize.y);
  const float u0 = src.x / tw, v0 = src.y / th, u1 = (src.x + src.w) / tw, v1 = (src.y + src.h) / th;
  const SDL_Vertex verts[4] = {{{q[0].x, q[0].y}, c, {u0, v0}},
                               {{q[1].x, q[1].y}, c, {u1, v0}},
                               {{q[2].x, q[2].y}, c, {u1, v1}},
                               {{q[3].x, q[3].y}, c, {u0, v1}}};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(sdl_, texture, verts, 4, indices, 6);
}

void Renderer::DrawImage(const Element& e, const engine::ui::Image& image) {
  Color color = image.color;
  color.a *= e.groups.alpha;
  if (color.a <= 0.001f) return;
  SDL_Texture* tex = nullptr;
  SDL_Rect src{0, 0, 0, 0};
  glm::ivec2 texSize{0};
  if (image.sprite && image.sprite->texture) {
    const auto& t = image.sprite->texture;
    tex = TextureFor(t);
    texSize = {t->width, t->height};
    const glm::vec4 r = image.sprite->rect;
    // A sprite rectangle without a size stands for the whole texture.
    src = r.z > 0 && r.w > 0 ? SDL_Rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.z), static_cast<int>(r.w)}
                             : SDL_Rect{0, 0, t->width, t->height};
  } else if (image.sprite && image.sprite->name == "Knob") {
    // The sprite named Knob has no picture file behind it here; the generated disc takes its
    // place, and 64 must match the size in DiscTexture.
    tex = DiscTexture();
    texSize = {64, 64};
    src = {0, 0, 64, 64};
  }
  Rect r = e.local;
  if (image.preserveAspect && tex && src.h > 0) r = FitAspect(r, static_cast<float>(src.w) / static_cast<float>(src.h));
  const auto tris = FillTriangles(r, image.type, image.fillMethod, image.fillOrigin, image.fillAmount);
  if (tris.empty()) return;
  // A fully filled image on an upright element needs no triangles and takes the plain rectangle
  // path.
  const bool whole = image.type == engine::ui::ImageType::Simple || image.fillAmount >= 1.f;
  if (whole && IsAxisAligned(e)) {
    DrawTexturedRect(e, r, tex, tex ? &src : nullptr, texSize, color);
    return;
  }
  const float H = static_cast<float>(size_.y);
  const SDL_Color c = ToSdl(color);
  std::vector<SDL_Vertex> verts;
  verts.reserve(tris.size());
  const float tw = std::max(1, texSize.x), th = std::max(1, texSize.y);
  for (const FillVertex& fv : tris) {
    const glm::vec2 p = LocalToSdl(e, fv.position, H);
    // The fill's uv runs within the sprite's part of the texture: 0.5 across a part 64 wide at x =
    // 32 of 256 is (32 + 32) / 256 = 0.25.
    const SDL_FPoint uv = tex ? SDL_FPoint{(src.x + fv.uv.x * src.w) / tw, (src.y + fv.uv.y * src.h) / th} : SDL_FPoint{0, 0};
    verts.push_back({{p.x, p.y}, c, uv});
  }
  SDL_RenderGeometry(sdl_, tex, verts.data(), static_cast<int>(verts.size()), nullptr, 0);
}

void Renderer::DrawRawImage(const Element& e, const engine::ui::RawImage& image) {
  Color color = image.color;
  color.a *= e.groups.alpha;
  if (color.a <= 0.001f) return;
  if (image.texture && image.texture->renderTarget) {
    // Nothing until its camera has drawn into it (and nothing once it is released).
    const auto it = targets_.find(image.texture.get());
    if (it == targets_.end() || it->second.source.lock() != image.texture ||
        !static_cast<const engine::RenderTexture&>(*image.texture).IsCreated())
      return;
    DrawTexturedRect(e, e.local, it->second.texture, nullptr, it->second.size, color);
    return;
  }
  // With no usable texture this falls through to a rectangle in the image's own colour.
  SDL_Texture* tex = TextureFor(image.texture);
  const glm::ivec2 size = tex ? glm::ivec2(image.texture->width, image.texture->height) : glm::ivec2(0);
  DrawTexturedRect(e, e.local, tex, nullptr, size, color);
}

void Renderer::DrawText(const Element& e, const engine::ui::Text& text) {
  if (text.text.empty()) return;
  // Text is rasterized at its final pixel size and laid out in pixels, then divided by this scale
  // to return to local units. Font size 20 at scale 1.5 uses a 30 pixel font, and a picture 90
  // pixels wide covers 60 units.
  const float scale = PixelScale(e);
  if (scale <= 0) return;
  ++stats_.texts;
  const std::filesystem::path preferred = text.font && !text.font->file.empty() ? text.font->file : defaultFont_;
  // Markup is stripped first, so that only characters that will be shown decide the font. One font
  // serves the whole text.
  const std::filesystem::path font = FontLibrary::Instance().Choose(preferred, text.richText ? PlainText(text.text) : text.text);
  TextRun base;
  base.color = text.color;
  base.size = static_cast<float>(text.fontSize) * scale;
  const std::vector<TextRun> runs = ParseRichText(text.text, base, text.richText, scale);
  const auto measure = [&](const TextRun& run, std::string_view s) {
    return text_.Measure(font, static_cast<int>(std::lround(run.size)), StyleOf(run), s);
  };
  const Rect r = e.local;
  // Runs and measures are in pixels, so the wrap width must be too; AlignBlock below works in
  // local units.
  const TextBlock block = WrapText(runs, r.width * scale, measure);
  const glm::vec2 topLeft = AlignBlock(r, text.alignment, {block.width / scale, block.height / scale});
  // Alignments are numbered in rows of three, left, centre, right: value 4 gives column 1, the
  // centre.
  const int column = static_cast<int>(text.alignment) % 3;
  std::vector<float> lineTop(block.lineHeights.size(), 0.f);
  // Running sum of the heights above each line: heights 30, 40, 30 give tops 0, 30, 70.
  for (size_t l = 1; l < lineTop.size(); ++l) lineTop[l] = lineTop[l - 1] + block.lineHeights[l - 1];
  const float rectWidthPx = r.width * scale;
  for (const PlacedPiece& piece : block.pieces) {
    const TextRun& run = runs[piece.run];
    const TextPicture& pic = text_.Get(font, static_cast<int>(std::lround(run.size)), StyleOf(run), piece.text);
    if (!pic.texture) continue;
    const float lineWidth = block.lineWidths[piece.line];
    const float lineX = column == 0 ? 0.f : column == 1 ? (rectWidthPx - lineWidth) / 2 : rectWidthPx - lineWidth;
    const float lineH = block.lineHeights[piece.line];
    const float w = pic.width / scale, h = pic.height / scale;
    const float x = r.x + (lineX + piece.x) / scale;
    // Local y grows upwards, so lines go down by subtraction. Pieces rest on the bottom of their
    // line, which puts smaller text at the foot of a taller row.
    const float bottom = topLeft.y - (lineTop[piece.line] + lineH) / scale;
    Color c = run.color;
    c.a *= e.groups.alpha;
    DrawTexturedRect(e, Rect{x, bottom, w, h}, pic.texture, nullptr, {pic.width, pic.height}, c);
  }
}

void Renderer::FillRect(const SDL_FRect& rect, Color color) {
  const SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(sdl_, &rect);
}

void Renderer::DrawLabel(std::string_view text, glm::vec2 centre, float pixels, Color color, bool outline) {
  if (text.empty() || pixels < 1) return;
  const int px = QuantizePixels(pixels);
  // The picture is made at the rounded size and stretched the rest of the way: 30 pixels uses a 32
  // pixel font at 0.9375.
  const float k = pixels / static_cast<float>(px);
  const std::filesystem::path font = FontLibrary::Instance().Choose(defaultFont_, text);
  const int style = outline ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
  if (outline) {
    const int width = std::max(1, px / 10);
    // The outlined picture is larger than the plain one. Both are centred on the same point, so
    // the dark rim shows evenly on each side; at 40 pixels it is 4 wide.
    const TextPicture& back = text_.Get(font, px, style, text, width);
    if (back.texture) {
      // The rim's alpha follows the label's, so both fade together.
      SetMod(back.texture, Color{0.08f, 0.08f, 0.12f, 0.85f * color.a});
      const SDL_FRect dst{centre.x - back.width * k / 2, centre.y - back.height * k / 2, back.width * k, back.height * k};
      SDL_RenderCopyF(sdl_, back.texture, nullptr, &dst);
    }
  }
  const TextPicture& pic = text_.Get(font, px, style, text);
  if (!pic.texture) return;
  SetMod(pic.texture, color);
  const SDL_FRect dst{centre.x - pic.width * k / 2, centre.y - pic.height * k / 2, pic.width * k, pic.height * k};
  SDL_RenderCopyF(sdl_, pic.texture, nullptr, &dst);
}

}  // namespace kelvora::app::render
