#pragma once
// A booted central manager with the cross-promotion switch on, an English localization child, a
// UI canvas, and a loopback server playing the cross-promotion endpoint and its picture files.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/GameSettings.h"
#include "core/KelvoManager.h"
#include "engine/json/Json.h"
#include "engine/platform/Activity.h"
#include "engine/platform/Http.h"
#include "engine/platform/Images.h"
#include "engine/testing/NetWorld.h"
#include "engine/testing/World.h"
#include "localization/LocalizationManager.h"
#include "network/SpreadManager.h"
#include "support/LoopbackServer.h"

namespace spread_test {

using engine::GameObject;
using Kelvora::Manager::KelvoManager;
using Kelvora::Spread::SpreadConfig;
using Kelvora::Spread::SpreadManager;

/// A small PNG of `width` x 2 pixels.
inline std::string Png(int width) {
  engine::Texture t{"t", width, 2, std::vector<uint8_t>(static_cast<size_t>(width) * 2 * 4, 200)};
  auto bytes = engine::Images::EncodePng(t);
  return std::string(bytes.begin(), bytes.end());
}

inline SpreadConfig BuiltinApp(int step = 0) {
  SpreadConfig c;
  c.zhName = "方块";
  c.enName = "Blocks";
  c.appId = "blocks";
  c.iconUrl = "Knob";
  c.converZhUrl = "Background";
  c.converEnUrl = "White";
  c.marketUrl = "market://details?id=blocks";
  c.marketWebUrl = "https://blocks.example/app";
  c.step = step;
  return c;
}

class SpreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Kelvora::Spread::SpreadManager::SpreadAppUpdated.Clear();
    server.server.Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      std::lock_guard lock(mutex);
      auto it = files.find(req.matches[1]);
      if (it == files.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "image/png");
    });
    server.server.Get("/spread/update.php", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      std::lock_guard lock(mutex);
      res.set_content(nextApp, "application/json");
    });
    server.Start();
    settings = std::make_shared<Kelvora::Manager::GameSettings>();
    settings->switchers = {{Kelvora::Manager::SwitcherType::SPREAD, true}};
    settings->marketInfo.marketId = "desktop";
    settings->marketInfo.marketPackage = "org.market";
    settings->spreadHostEnUrl = settings->spreadHostZhUrl = server.Url("/spread/update.php");
    settings->spreadConfig = BuiltinApp();
    world.runtime().scenes().SetBuildList({
        {"Start", [this] { AddManager(); }},
        {"Main", [] { GameObject::Create("menu"); }},
    });
  }

  void AddManager() {
    auto* go = GameObject::Create("KelvoManager");
    go->SetActive(false);
    go->AddComponent<KelvoManager>()->gameSettings = settings;
    auto* loc = GameObject::Create("Localization", go->transform());
    loc->AddComponent<Kelvora::Localization::LocalizationManager>()->defaultyLanguage =
        Kelvora::Localization::LocalizationManager::Language::ENGLISH;
    auto* canvas = GameObject::Create("UICanvas", go->transform());
    go->GetComponent<KelvoManager>()->UICanvas = canvas;
    go->SetActive(true);
  }

  /// Loads the first scene and runs the frames in which the managers are added and start.
  void Boot() {
    world.runtime().LoadFirstScene(0);
    world.RunFrames(3);
  }
  SpreadManager* spread() { return KelvoManager::spreadManager(); }

  void ServeFile(const std::string& name, std::string bytes) {
    std::lock_guard lock(mutex);
    files[name] = std::move(bytes);
  }
  void ServeNextApp(std::string text) {
    std::lock_guard lock(mutex);
    nextApp = std::move(text);
  }
  /// The targets the server has seen, in order.
  std::vector<std::string> Targets() {
    std::vector<std::string> out;
    for (auto& s : server.seen()) out.push_back(s.target);
    return out;
  }
  bool WaitForRequests(size_t n) {
    return engine::testing::RunUntilTransfers(world, [&] { return server.seen().size() >= n; }) &&
           engine::testing::RunUntilTransfers(world, [&] { return !engine::Http::Current()->pending(); });
  }

  /// The "type" of every "spread" analytics event the activity received, in order.
  std::vector<std::string> SpreadEvents() {
    std::vector<std::string> out;
    for (auto& call : engine::testing::Activity(world).CallsTo("customEvent")) {
      if (call.args.at(0).AsString() != "spread") continue;
      auto data = engine::ParseJson(call.args.at(1).AsString());
      for (auto& pair : data["eventData"])
        if (pair["key"] == "type") out.push_back(pair["value"]);
    }
    return out;
  }

  std::shared_ptr<Kelvora::Manager::GameSettings> settings;
  // Gone in reverse order: the world first, closing its kept-alive connections, so that the
  // server stops at once; the server before what its handlers read.
  std::mutex mutex;
  std::map<std::string, std::string> files;
  std::string nextApp;
  kelvora::testing::LoopbackServer server;
  engine::testing::World world;
};

}  // namespace spread_test
