/*
 * Keeps a lookup from key to canvas and turns requests by key into Open and Close calls on the
 * canvas found. Popping up and closing by key leave currentCanvas alone; switching is what uses
 * and moves it. A switch is a chain of callbacks: the end of the close starts the open, and the
 * end of the open records the new current canvas.
 */
#include "ui/TweeningCanvasController.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::UI {

using Self = TweeningCanvasController;

KV_DESCRIBE(TweeningCanvasController, "Kelvora.UI.TweeningCanvasController", engine::Component) {
  // The cast picks the overload that takes only a key, since the bare name would be ambiguous.
  type.Op("PopupCanvas", static_cast<void (Self::*)(const std::string&)>(&Self::PopupCanvas));
  type.Op("CloseCanvas", static_cast<void (Self::*)(const std::string&)>(&Self::CloseCanvas));
  type.Op("SwitchCanvas", &Self::SwitchCanvas);
}

void TweeningCanvasController::OnCreate() {
  for (TweeningCanvas* canvas : gameObject()->GetComponentsInChildren<TweeningCanvas>()) {
    // If several canvases are marked as default, the last one visited stays current.
    if (canvas->defaultCanvas) currentCanvas = canvas;
    auto [at, added] = tweeningCanvasDict.emplace(canvas->key, canvas);
    if (added) continue;
    // The first one keeps the key, so that the rest of the map is still usable.
    const TweeningCanvas* first = at->second.get();
    engine::Log::Error("TweeningCanvasController \"" + gameObject()->name() + "\": \"" +
                       (first ? first->gameObject()->name() : std::string("?")) + "\" and \"" +
                       canvas->gameObject()->name() + "\" both use the key \"" + canvas->key +
                       "\"; keys must be unique below one controller, so give one of them another key");
  }
}

TweeningCanvas* TweeningCanvasController::Find(std::string_view key) const {
  // The map's transparent std::less<> allows a search by string_view without building a string.
  auto it = tweeningCanvasDict.find(key);
  return it == tweeningCanvasDict.end() ? nullptr : it->second.get();
}

void TweeningCanvasController::PopupCanvas(const std::string& key) { PopupCanvas(key, nullptr); }

void TweeningCanvasController::PopupCanvas(const std::string& key, std::function<void()> callback) {
  if (TweeningCanvas* canvas = Find(key)) canvas->Open(std::move(callback));
}

void TweeningCanvasController::CloseCanvas(const std::string& key) { CloseCanvas(key, nullptr); }

void TweeningCanvasController::CloseCanvas(const std::string& key, std::function<void()> callback) {
  if (TweeningCanvas* canvas = Find(key)) canvas->Close(std::move(callback));
}

void TweeningCanvasController::OpenAsCurrent(TweeningCanvas* canvas) {
  engine::Ref<Self> self = this;
  engine::Ref<TweeningCanvas> next = canvas;
  // Until the fade-in completes, currentCanvas keeps its earlier value.
  canvas->Open([self, next] {
    if (self) self->currentCanvas = next;
  });
}

void TweeningCanvasController::SwitchCanvas(const std::string& key) {
  TweeningCanvas* current = currentCanvas.get();
  if (!current) {
    if (TweeningCanvas* next = Find(key)) OpenAsCurrent(next);
    return;
  }
  engine::Ref<Self> self = this;
  // The key is captured by copy because the close outlasts this call and the caller's string may
  // be gone by then. The lookup also waits until the close has ended.
  current->Close([self, key] {
    if (!self) return;
    if (TweeningCanvas* next = self->Find(key)) self->OpenAsCurrent(next);
  });
}

}  // namespace Kelvora::UI
