/*
 * Opens SDL_ttf fonts on demand, picks a font that has the glyphs a text needs, and keeps finished
 * text pictures and measures for reuse. One process-wide library owns the open fonts; a TextCache
 * asks it for one only when its own maps have no entry, then makes a texture for its renderer.
 * Callers choose a font first, then measure or fetch with it, and call EndFrame once per frame,
 * since entries age by that count.
 */
#include "app/render/Fonts.h"

#include <system_error>

#include "app/render/RichText.h"
#include "engine/base/Log.h"

namespace kelvora::app::render {

namespace fs = std::filesystem;

FontLibrary& FontLibrary::Instance() {
  static FontLibrary library;
  return library;
}

FontLibrary::FontLibrary() {
  if (!TTF_WasInit() && TTF_Init() != 0) engine::Log::Error(std::string("SDL_ttf could not start: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() { Clear(); }

void FontLibrary::Clear() {
  // TTF_CloseFont may only be called while SDL_ttf is running; after TTF_Quit the pointers are
  // just forgotten.
  if (TTF_WasInit())
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  fonts_.clear();
  coverage_.clear();
}

fs::path FontLibrary::DefaultLatin() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

fs::path FontLibrary::DefaultCjk() { return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"; }

TTF_Font* FontLibrary::Get(const fs::path& file, int pixels, int style, int outline) {
  if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
  pixels = std::max(pixels, 1);
  Key key{file.string(), pixels, style, outline};
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // Failure is remembered per file, not per size, so one bad path costs one open attempt and one
  // log line.
  if (unreadable_.count(file.string())) return nullptr;
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixels);
  if (!font) {
    engine::Log::Error("font \"" + file.string() + "\" cannot be opened (" + TTF_GetError() +
                       "): install fonts-dejavu-core and fonts-wqy-microhei, or fix content/fonts.json");
    unreadable_[file.string()] = true;
    return nullptr;
  }
  // Style and outline are set on the font object itself, which is why both belong to the key:
  // callers need not switch a shared font back.
  TTF_SetFontStyle(font, style);
  if (outline > 0) TTF_SetFontOutline(font, outline);
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  fonts_.emplace(key, font);
  return font;
}

bool FontLibrary::Covers(const fs::path& file, std::string_view text) {
  std::string key = file.string();
  key += '\n';
  key += text;
  if (auto it = coverage_.find(key); it != coverage_.end()) return it->second;
  TTF_Font* font = Get(file, 16);
  bool all = font != nullptr;
  for (size_t i = 0; all && i < text.size();) {
    const char32_t c = NextCodePoint(text, i);
    // Control characters such as line breaks must not force the fallback font.
    if (c < 0x20 || c == U'\uFFFD') continue;
    if (!TTF_GlyphIsProvided32(font, static_cast<Uint32>(c))) all = false;
  }
  // Emptied whole past 4096 entries, so texts that keep changing cannot grow it without end.
  if (coverage_.size() > 4096) coverage_.clear();
  coverage_.emplace(std::move(key), all);
  return all;
}

fs::path FontLibrary::Choose(const fs::path& preferred, std::string_view text) {
  fs::path first = preferred;
  std::error_code ec;
  if (first.empty() || !fs::is_regular_file(first, ec)) first = DefaultLatin();
  // Covers is also false for a font that fails to open, so the CJK font gets its turn then too.
  if (Covers(first, text)) return first;
  if (Covers(DefaultCjk(), text)) return DefaultCjk();
  return first;
}

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {}

TextCache::~TextCache() {
  for (auto& [key, e] : pictures_)
    if (e.picture.texture) SDL_DestroyTexture(e.picture.texture);
}

// The text goes last, so a '|' inside it cannot shift the numbers before it; bold "Hi" at 24
// pixels ends in |24|1|0|Hi.
std::string TextCache::KeyOf(const fs::path& font, int pixels, int style, std::string_view text, int outline) {
  std::string key = font.string();
  key += '|' + std::to_string(pixels) + '|' + std::to_string(style) + '|' + std::to_string(outline) + '|';
  key += text;
  return key;
}

const TextPicture& TextCache::Get(const fs::path& font, int pixels, int style, std::string_view text, int outline) {
  static const TextPicture none;
  if (text.empty()) return none;
  std::string key = KeyOf(font, pixels, style, text, outline);
  if (auto it = pictures_.find(key); it != pictures_.end()) {
    it->second.lastUsed = frame_;
    return it->second.picture;
  }
  Entry entry;
  entry.lastUsed = frame_;
  if (TTF_Font* f = FontLibrary::Instance().Get(font, pixels, style, outline)) {
    const std::string s(text);
    if (SDL_Surface* surface = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255})) {
      entry.picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      entry.picture.width = surface->w;
      entry.picture.height = surface->h;
      if (entry.picture.texture) SDL_SetTextureBlendMode(entry.picture.texture, SDL_BLENDMODE_BLEND);
      SDL_FreeSurface(surface);
    }
  }
  // A failed render is stored too, with a null texture, so it is not retried each frame. The
  // reference stays good until EndFrame erases the entry.
  return pictures_.emplace(std::move(key), entry).first->second.picture;
}

glm::vec2 TextCache::Measure(const fs::path& font, int pixels, int style, std::string_view text) {
  std::string key = KeyOf(font, pixels, style, text, 0);
  if (auto it = measures_.find(key); it != measures_.end()) {
    it->second.lastUsed = frame_;
    return it->second.size;
  }
  glm::vec2 size{0.f};
  if (TTF_Font* f = FontLibrary::Instance().Get(font, pixels, style)) {
    int w = 0, h = 0;
    const std::string s(text);
    if (!s.empty()) TTF_SizeUTF8(f, s.c_str(), &w, &h);
    // Height is the font's line skip, so an empty line still takes up its row.
    size = {static_cast<float>(w), static_cast<float>(TTF_FontLineSkip(f))};
  }
  measures_.emplace(std::move(key), Measured{size, frame_});
  return size;
}

void TextCache::EndFrame() {
  ++frame_;
  constexpr long kKeepFrames = 180;
  // Sweeps only every 60 frames: an entry last used at frame 60 survives frame 240 (180 old) and
  // goes at 300.
  if (frame_ % 60 != 0) return;
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      if (it->second.picture.texture) SDL_DestroyTexture(it->second.picture.texture);
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = measures_.begin(); it != measures_.end();)
    it = frame_ - it->second.lastUsed > kKeepFrames ? measures_.erase(it) : std::next(it);
}

}  // namespace kelvora::app::render
