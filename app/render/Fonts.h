#pragma once
// Fonts through SDL2_ttf: files opened once per size and style, and white text pictures cached per
// renderer (drawn tinted, so colour changes and fades cost nothing).
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include <glm/glm.hpp>

namespace kelvora::app::render {

/// Every font file opened by the process, by file, pixel size, style and outline.
class FontLibrary {
 public:
  static FontLibrary& Instance();
  ~FontLibrary();

  /// An open font; null when the file cannot be opened (logged once per file).
  TTF_Font* Get(const std::filesystem::path& file, int pixels, int style = TTF_STYLE_NORMAL, int outline = 0);
  /// `preferred` when it has a glyph for every character of `text`, else the CJK font when it
  /// has them, else `preferred` all the same. An empty or unreadable `preferred` is the default.
  std::filesystem::path Choose(const std::filesystem::path& preferred, std::string_view text);
  /// Latin and CJK system fonts (fonts-dejavu-core, fonts-wqy-microhei).
  static std::filesystem::path DefaultLatin();
  static std::filesystem::path DefaultCjk();
  /// Closes every font (before TTF_Quit).
  void Clear();

 private:
  FontLibrary();
  bool Covers(const std::filesystem::path& file, std::string_view text);
  using Key = std::tuple<std::string, int, int, int>;
  std::map<Key, TTF_Font*> fonts_;
  std::map<std::string, bool> unreadable_;
  std::unordered_map<std::string, bool> coverage_;
};

/// A white text picture and its size in pixels.
struct TextPicture {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
};

/// Text pictures and measures for one SDL renderer; entries not used for a while are dropped.
class TextCache {
 public:
  explicit TextCache(SDL_Renderer* renderer);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// `text` in white at `pixels`; null texture for empty text or no usable font.
  const TextPicture& Get(const std::filesystem::path& font, int pixels, int style, std::string_view text, int outline = 0);
  /// Width and line height of `text`, as Get would draw it.
  glm::vec2 Measure(const std::filesystem::path& font, int pixels, int style, std::string_view text);
  /// Ends a frame: drops what was not used in the last few seconds of frames.
  void EndFrame();
  size_t size() const { return pictures_.size(); }

 private:
  struct Entry {
    TextPicture picture;
    long lastUsed = 0;
  };
  struct Measured {
    glm::vec2 size;
    long lastUsed = 0;
  };
  static std::string KeyOf(const std::filesystem::path& font, int pixels, int style, std::string_view text, int outline);
  SDL_Renderer* renderer_;
  std::unordered_map<std::string, Entry> pictures_;
  std::unordered_map<std::string, Measured> measures_;
  long frame_ = 0;
};

}  // namespace kelvora::app::render
