#include "app/walk/ProductWalk.h"

#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/script/ScriptDriver.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PointerRoute.h"
#include "core/KelvoManager.h"
#include "engine/base/Time.h"
#include "gameplay/crowd/CannonController.h"
#include "localization/LocalizationManager.h"
#include "shop/CategoryController.h"
#include "shop/Item.h"
#include "shop/ItemCategory.h"
#include "shop/ItemController.h"
#include "shop/ShopManager.h"
#include "ui/TweeningCanvas.h"

namespace kelvora::app::walk {

namespace {

using Kind = WalkStep::Kind;
using Miss = WalkStep::Miss;

// Seconds a button is in view before it is pressed.
constexpr float kReaction = 0.25f;

using Which = std::function<bool(const engine::GameObject&)>;

WalkStep Click(std::string target, float timeout = 5.f) { return {Kind::Click, std::move(target), timeout, Miss::Stop, {}}; }
// One of several alike buttons (a list's cells), or a button once it shows what it should.
WalkStep ClickOn(std::string target, Which which, float timeout = 5.f) {
  return {Kind::Click, std::move(target), timeout, Miss::Stop, std::move(which)};
}
WalkStep Shows(std::string target, Which which = {}) { return {Kind::Shows, std::move(target), 2.f, Miss::Stop, std::move(which)}; }
// A press on an offer that is not always made.
WalkStep ClickIfOffered(std::string target, float timeout) {
  return {Kind::Click, std::move(target), timeout, Miss::Allowed, {}};
}
WalkStep Win() { return {Kind::Win, {}, 90.f, Miss::Stop, {}}; }
WalkStep Lose() { return {Kind::Lose, {}, 90.f, Miss::Stop, {}}; }
WalkStep Event(std::string name, float timeout = 5.f) { return {Kind::Event, std::move(name), timeout, Miss::Stop, {}}; }
WalkStep Pause(float seconds) { return {Kind::Pause, {}, seconds, Miss::Allowed, {}}; }

// The shop's cell of this item.
Which ForItem(std::string id) {
  return [id = std::move(id)](const engine::GameObject& go) {
    const auto* cell = go.GetComponent<Kelvora::Shop::ItemController>();
    return cell && cell->item() && cell->item()->id == id;
  };
}
// The shop's tab of this category.
Which ForCategory(std::string name) {
  return [name = std::move(name)](const engine::GameObject& go) {
    const auto* tab = go.GetComponent<Kelvora::Shop::CategoryController>();
    return tab && tab->category() && tab->category()->name == name;
  };
}
// Showing the text of this localization key, in the language in use.
Which Saying(std::string key) {
  return [key = std::move(key)](const engine::GameObject& go) {
    auto* localization = Kelvora::Manager::KelvoManager::localizationManager();
    return localization && script::ScriptDriver::ShownText(&go) == localization->GetLocalizedValue(key);
  };
}
// Any button; what it shows is kept in `shown` (for a later step to compare with).
Which Noting(std::shared_ptr<std::string> shown) {
  return [shown = std::move(shown)](const engine::GameObject& go) {
    *shown = script::ScriptDriver::ShownText(&go);
    return true;
  };
}
// Showing what was kept in `shown` (or, not `same`, something else).
Which Showing(std::shared_ptr<const std::string> shown, bool same = true) {
  return [shown = std::move(shown), same](const engine::GameObject& go) {
    return (script::ScriptDriver::ShownText(&go) == *shown) == same;
  };
}

std::string KindName(Kind k) {
  switch (k) {
    case Kind::Click: return "click";
    case Kind::Shows: return "shows";
    case Kind::Win: return "win";
    case Kind::Lose: return "lose";
    case Kind::Event: return "event";
    case Kind::Pause: return "pause";
  }
  return "?";
}

// What a canvas is called in the screens list: its key, or the screen it belongs to.
std::string ScreenName(const Kelvora::UI::TweeningCanvas& canvas) {
  if (!canvas.key.empty()) return canvas.key;
  std::string name = canvas.gameObject()->name();
  if (const auto clone = name.find("(Clone)"); clone != std::string::npos) name.erase(clone);
  return name;
}

uint64_t CannonId() {
  CannonController* cannon = CannonController::instance.get();
  return cannon ? cannon->instanceId() : 0;
}

}  // namespace

std::vector<WalkStep> ProductWalk::Steps() {
  const std::string menu = "MenuCanvas/Main/Content/Animating/";
  const std::string game = "GameCanvas/";
  const std::string win = game + "Win/Content/Animating/";
  const std::string lose = game + "Lose/Content/Animating/";
  const std::string modal = "KelvoManager/UICanvas/";
  const std::string shop = "MenuCanvas/Shop/Content/Animating/Catalogue/";
  const std::string preview = "MenuCanvas/Shop/Content/Animating/Preview/";
  const std::string settings = "MenuCanvas/Setting/Content/Animating/";
  const auto language = std::make_shared<std::string>();
  return {
      // Loading takes its 5 s, then the menu, the category and the level lists.
      Click(menu + "Play", 10.f),
      Click("CategoryButton1"),
      Click("LevelButton1"),
      // 1-1 won, its coins tripled through a rewarded video (the simulator's takes 3 s).
      Win(),
      Click(win + "WithAward/ClaimExtra"),
      Event("ForwardLevel", 10.f),
      // 1-2 lost on purpose, restarted from the lose screen, then won with its coins and key; the
      // daily reward is offered on the way on, and claimed.
      Lose(),
      Click(lose + "Restart"),
      Event("RestartLevel"),
      Win(),
      Click(win + "WithAward/ClaimNormal"),
      Click(modal + "DailyReward/Content/Animating/Buttons/Normal", 8.f),
      Click(modal + "RewardScreen/Content/Animating/Collect", 8.f),
      Event("ForwardLevel"),
      // 1-3 won (the third win may ask for a review: later); the key buys the spin wheel's offer. The
      // category's last level leads back to the menu.
      Win(),
      ClickIfOffered(modal + "ConfirmReview/Content/Animating/Cancel", 2.f),
      Click(win + "WithoutAward/Next"),
      Click(modal + "ConfirmSpinWheel/Content/Animating/Confirm", 8.f),
      Click(modal + "SpinWheel/Content/Animating/SpinTicket", 8.f),
      Click(modal + "RewardScreen/Content/Animating/Collect", 15.f),
      Click(modal + "SpinWheel/Content/Animating/Close"),
      // The shop: coins from its videos (300 for the bot, 160 for the upgrade), a bot bought, a
      // power upgraded, the ninja (unlocked by the category's last level) activated.
      Click(menu + "Shop", 10.f),
      Click(shop + "WatchVideo"),
      Event("CurrencyUpdated", 8.f),
      Click(shop + "WatchVideo"),
      Event("CurrencyUpdated", 8.f),
      Click(shop + "WatchVideo"),
      Event("CurrencyUpdated", 8.f),
      Click(shop + "WatchVideo"),
      Event("CurrencyUpdated", 8.f),
      ClickOn(shop + "List/ShopItem", ForItem("ITEM_BOT_ROBOT")),
      ClickOn(preview + "Action", Saying("UNLOCK")),
      Event("CurrencyUpdated"),  // paid
      ClickOn(shop + "Tabs/ShopCategory", ForCategory("ITEM_CATEGORY_POWER")),
      ClickOn(shop + "List/ShopItem", ForItem("ITEM_POWER_COINS")),
      ClickOn(preview + "Action", Saying("UPGRADE")),
      Event("CurrencyUpdated"),
      ClickOn(shop + "Tabs/ShopCategory", ForCategory("ITEM_CATEGORY_BOT")),
      ClickOn(shop + "List/ShopItem", ForItem("ITEM_BOT_NINJA")),
      ClickOn(preview + "Action", Saying("ACTIVATE")),
      Pause(0.5f),
      Click("MenuCanvas/Shop/Content/Animating/Close"),
      // The settings: the language switched and back (the button names the language in use).
      Click(menu + "Setting"),
      ClickOn(settings + "Language", Noting(language)),
      ClickOn(settings + "Language", Showing(language, false)),  // once the switch has taken
      Shows(settings + "Language", Showing(language)),
      Click(settings + "Back"),
      // The promotion view, opened from its icon and closed.
      Click(menu + "Promotion/IconRoot/Icon"),
      Click(modal + "SpreadView/Content/Animating/Interface/Close"),
      // The second category from the menu, each level won. Level2-1 has two castles: the first
      // to fall already wins and shows Win, the cannon fires on at the second.
      Click(menu + "Play"),
      Click("CategoryButton2"),
      Click("LevelButton1"),
      Win(),
      Click(win + "WithAward/ClaimNormal"),
      Event("ForwardLevel"),
      Win(),
      Click(win + "WithoutAward/Next"),
      Event("ForwardLevel"),
      Win(),
      // The category never ends (its levels come round again): the next one is left for the menu.
      Click(win + "WithoutAward/Next"),
      Event("ForwardLevel"),
      Click(game + "InGame/Content/Animating/TopBar/Pause"),
      Click(game + "Pause/Content/Animating/Menu"),
      // Back on the menu: the walk is over.
      Shows(menu + "Play"),
  };
}

ProductWalk::ProductWalk() : ProductWalk(Steps()) {}

ProductWalk::ProductWalk(std::vector<WalkStep> steps) : steps_(std::move(steps)) {
  player_.tapInterval = 1e9f;  // it only steers; the walk does the pressing
  previousSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view message) {
    if (level == engine::LogLevel::Error) ++errors_;
    if (previousSink_) return previousSink_(level, message);
    std::fprintf(stderr, "[%s] %.*s\n", engine::ToString(level), static_cast<int>(message.size()), message.data());
  });
}

ProductWalk::~ProductWalk() { engine::Log::SetSink(std::move(previousSink_)); }

void ProductWalk::OnEvent(const std::string& event) {
  events_.push_back(event);
  player_.OnEvent(event);
  if ((event == "LevelComplete" || event == "LevelFail") && !levelCounted_) {
    // A level counts once, however many castles fall in it.
    (event == "LevelComplete" ? completed_ : failed_) += 1;
    levelCounted_ = true;
  }
}

void ProductWalk::Finish(bool passed, const std::string& why) {
  const WalkStep& s = steps_[next_];
  const std::string name = "walk step " + std::to_string(next_ + 1) + " (" + KindName(s.kind) +
                           (s.target.empty() ? "" : " " + s.target) + ")";
  if (passed) {
    engine::Log::Info(name + " done in frame " + std::to_string(engine::Time::frameCount) + ", after " +
                      std::to_string(elapsed_) + " s");
  } else if (s.miss == Miss::Allowed) {
    engine::Log::Info(name + ": " + why + "; moving on");
  } else {
    std::string listing;
    for (const std::string& line : script::ScriptDriver::UiListing()) listing += "\n  " + line;
    engine::Log::Error(name + ": " + why + (s.miss == Miss::Stop ? "; the walk stops" : "; moving on") +
                       "\n  what can be pressed:" + (listing.empty() ? " nothing" : listing));
  }
  ++next_;
  if (!passed && s.miss == Miss::Stop) next_ = steps_.size();
  elapsed_ = ready_ = 0;
  eventMark_ = events_.size();
}

bool ProductWalk::Act(const WalkStep& s, float dt) {
  const auto seen = [&](const std::string& event) {
    for (size_t i = eventMark_; i < events_.size(); ++i)
      if (events_[i] == event) return true;
    return false;
  };
  switch (s.kind) {
    case Kind::Click:
    case Kind::Shows: {
      std::string why;
      if (engine::ui::PointerRoute::blocked()) return false;
      auto buttons = script::ScriptDriver::Clickable(s.target, why);
      if (s.which)
        std::erase_if(buttons, [&](auto* b) { return !s.which(*b->gameObject()); });
      if (buttons.size() != 1) {
        ready_ = 0;
        return false;
      }
      if (s.kind == Kind::Shows) return true;
      // A player looks before pressing: the screen settles (a preview refills) meanwhile.
      if ((ready_ += dt) < kReaction) return false;
      const glm::vec2 at = engine::ui::Locate(buttons[0]->gameObject()->rectTransform())->center();
      engine::ui::PointerRoute::Down(at);
      engine::ui::PointerRoute::Up(at);
      return true;
    }
    case Kind::Win:
      // Play on until the cannon stops (every castle down) and let go before anything is pressed.
      return !player_.Steer(dt) && seen("LevelComplete");
    case Kind::Lose: return seen("LevelFail");
    case Kind::Event: return seen(s.target);
    case Kind::Pause: return elapsed_ >= s.timeout;
  }
  return false;
}

void ProductWalk::BeforeFrame(float dt) {
  if (done()) return;
  if (const uint64_t cannon = CannonId(); cannon && cannon != cannon_) {
    cannon_ = cannon;
    levelCounted_ = false;
  }
  const WalkStep& s = steps_[next_];
  if (Act(s, dt)) return Finish(true);
  elapsed_ += dt;
  if (elapsed_ > s.timeout && s.kind != Kind::Pause) {
    std::string why;
    if (s.kind == Kind::Click || s.kind == Kind::Shows) {
      const auto buttons = script::ScriptDriver::Clickable(s.target, why);
      if (buttons.size() > 1) why = std::to_string(buttons.size()) + " buttons match";
      if (why.empty()) why = "no such button";
    }
    Finish(false, "not within " + std::to_string(static_cast<int>(s.timeout)) + " s" + (why.empty() ? "" : ": " + why));
  }
}

void ProductWalk::AfterFrame() {
  std::set<uint64_t> open;
  for (auto* canvas : engine::GameObject::FindObjectsOfType<Kelvora::UI::TweeningCanvas>()) {
    engine::ui::CanvasGroup* content = canvas->contentGroup.get();
    if (!content || !content->gameObject()->activeInHierarchy()) continue;
    open.insert(canvas->instanceId());
    if (!open_.count(canvas->instanceId())) screens_.push_back(ScreenName(*canvas));
  }
  open_ = std::move(open);
}

std::vector<int> ProductWalk::Balances() {
  std::vector<int> out;
  if (auto* manager = Kelvora::Manager::KelvoManager::instance())
    for (size_t i = 0; i < manager->currencies().size(); ++i) out.push_back(manager->GetCurrency(static_cast<int>(i)));
  return out;
}

std::vector<std::string> ProductWalk::ItemsUnlocked() {
  std::vector<std::string> out;
  if (auto* shop = Kelvora::Manager::KelvoManager::shopManager())
    for (const auto& category : shop->shopItems())
      for (const auto& item : category.items)
        if (item && item->unlocked()) out.push_back(item->id);
  return out;
}

std::string ProductWalk::SummaryLine() const {
  nlohmann::ordered_json summary;
  summary["frames"] = engine::Time::frameCount;
  summary["levelsCompleted"] = completed_;
  summary["levelsFailed"] = failed_;
  summary["balances"] = Balances();
  summary["itemsUnlocked"] = ItemsUnlocked();
  summary["screens"] = screens_;
  summary["errors"] = errors_;
  return nlohmann::ordered_json{{"summary", summary}}.dump();
}

}  // namespace kelvora::app::walk
