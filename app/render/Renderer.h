#pragma once
// Draws the current runtime onto an SDL renderer: the world through the fixed game camera, then
// every active canvas in order, then the front end's overlays.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/render/Camera.h"
#include "app/render/Fonts.h"
#include "engine/base/Color.h"
#include "engine/base/Texture.h"
#include "engine/ui/Layout.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine
namespace engine::ui {
class Image;
class RawImage;
class Text;
}  // namespace engine::ui

namespace kelvora::app::render {

class Renderer;

/// Something the front end draws over the game (the simulated video, the banner).
class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual void Draw(Renderer& renderer) = 0;
};

/// Counts of the last frame, for tests and the benchmark.
struct FrameStats {
  int shapes = 0;
  int labels = 0;
  int elements = 0;
  int texts = 0;
};

class Renderer {
 public:
  explicit Renderer(SDL_Renderer* sdl);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Draws one whole frame of the current runtime (nothing but the background without one).
  void DrawFrame();

  /// Overlays are drawn last, in the order added; the renderer does not own them.
  void AddOverlay(Overlay* overlay);
  void RemoveOverlay(Overlay* overlay);

  // Drawing helpers for overlays, in SDL pixels.
  void FillRect(const SDL_FRect& rect, engine::Color color);
  /// One line of text centred on `centre`, `pixels` tall.
  void DrawLabel(std::string_view text, glm::vec2 centre, float pixels, engine::Color color, bool outline = false);

  SDL_Renderer* sdl() const { return sdl_; }
  glm::ivec2 size() const { return size_; }
  const Camera& camera() const { return camera_; }
  const FrameStats& stats() const { return stats_; }
  /// The font drawn for texts that name none: the localization manager's when there is one.
  std::filesystem::path DefaultFont() const;

 private:
  struct WorldItem;
  void DrawBackground();
  /// Draws the world through `camera_`: everything but the preview sets, or only `only_`'s tree.
  void DrawWorld();
  bool Seen(const engine::GameObject* go) const;
  /// Off-screen cameras into their textures, before the screen's own frame.
  void DrawCameraTargets();
  void DrawCameraTarget(const engine::Camera& camera);
  void PurgeCameraTargets();
  void DrawUi();
  void DrawImage(const engine::ui::Element& e, const engine::ui::Image& image);
  void DrawRawImage(const engine::ui::Element& e, const engine::ui::RawImage& image);
  void DrawText(const engine::ui::Element& e, const engine::ui::Text& text);
  void DrawTexturedRect(const engine::ui::Element& e, const engine::Rect& local, SDL_Texture* texture,
                        const SDL_Rect* source, glm::ivec2 textureSize, engine::Color color);
  void DrawSphere(glm::vec2 centre, float radius, engine::Color color);
  void AddPolygon(const std::vector<glm::vec3>& view, engine::Color color);
  /// A closed polygon's edges, drawn at once over what is already there.
  void DrawOutline(const std::vector<glm::vec3>& view, engine::Color color);
  void FlushGeometry();
  SDL_Texture* TextureFor(const std::shared_ptr<engine::Texture>& texture);
  SDL_Texture* SphereTexture(int diameter, uint32_t rgba);
  SDL_Texture* DiscTexture();

  SDL_Renderer* sdl_;
  glm::ivec2 size_{0};
  Camera camera_;
  TextCache text_;
  std::vector<Overlay*> overlays_;
  std::vector<SDL_Vertex> geometry_;
  std::vector<engine::ui::Element> elements_;
  struct CachedTexture {
    std::weak_ptr<engine::Texture> source;
    SDL_Texture* texture = nullptr;
  };
  std::unordered_map<const engine::Texture*, CachedTexture> textures_;
  std::unordered_map<uint64_t, SDL_Texture*> spheres_;
  struct CameraTarget {
    std::weak_ptr<engine::Texture> source;
    SDL_Texture* texture = nullptr;
    glm::ivec2 size{0};
  };
  std::unordered_map<const engine::Texture*, CameraTarget> targets_;
  // Within a camera's pass: its tree alone, and what it clears to instead of sky and ground.
  const engine::GameObject* only_ = nullptr;
  std::optional<engine::Color> clear_;
  std::vector<const engine::GameObject*> setApart_;
  SDL_Texture* disc_ = nullptr;
  std::filesystem::path defaultFont_;
  FrameStats stats_;
};

}  // namespace kelvora::app::render
