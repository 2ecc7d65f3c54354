#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/json/Json.h"
#include "engine/platform/ActivityJni.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "services/AdsManager.h"

// The VM lives until the process ends and keeps what it allocated; the leak checker of the
// sanitizer build would report all of it. (Unused in other builds.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\n"; }

namespace {

using engine::ActivityArgs;
using engine::ActivityBridge;
using engine::JniActivity;
using engine::LogLevel;
using Kelvora::Bridge::AdsManager;

// One VM for the process: a JVM cannot be started again once it has gone.
JavaVM* Jvm() {
  static JavaVM* vm = [] {
    std::string classPath = "-Djava.class.path=" KELVORA_JNI_CLASSES;
    std::string checks = "-Xcheck:jni";  // a misuse of JNI ends the test with a report
    JavaVMOption options[] = {{classPath.data(), nullptr}, {checks.data(), nullptr}};
    JavaVMInitArgs args{JNI_VERSION_1_8, 2, options, JNI_FALSE};
    JavaVM* created = nullptr;
    JNIEnv* env = nullptr;
    return JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) == JNI_OK ? created : nullptr;
  }();
  return vm;
}

engine::JniActivityConfig TestConfig() {
  engine::JniActivityConfig config;
  config.holderClass = "org/kelvora/test/TestActivity";
  config.holderField = "current";
  config.holderFieldType = "Lorg/kelvora/test/TestActivity;";
  return config;
}

// Static methods of the test activity's class, called the way a test would from Java.
class Java {
 public:
  Java() : env_(JniActivity::Env(Jvm())), activity_(Class("org/kelvora/test/TestActivity")) {}

  void Open(const std::string& readyNetwork) { CallStatic("open", readyNetwork); }
  void Close() { CallStatic("close"); }
  /// What the activity recorded since the last time, one entry a line.
  std::string TakeLog() {
    auto bytes = static_cast<jbyteArray>(
        env_->CallStaticObjectMethod(activity_, env_->GetStaticMethodID(activity_, "takeLog", "()[B")));
    Check();
    std::string out(static_cast<size_t>(env_->GetArrayLength(bytes)), '\0');
    env_->GetByteArrayRegion(bytes, 0, static_cast<jsize>(out.size()), reinterpret_cast<jbyte*>(out.data()));
    env_->DeleteLocalRef(bytes);
    return out;
  }
  bool LastCallerAlive() {
    const bool alive =
        env_->CallStaticBooleanMethod(activity_, env_->GetStaticMethodID(activity_, "lastCallerAlive", "()Z"));
    Check();
    return alive;
  }
  /// The Java side's way back, as the activity calls it; null for an empty argument.
  void SendMessage(const char* object, const char* method, const char* arg) {
    jclass messages = Class("org/kelvora/engine/ActivityMessages");
    jmethodID send = env_->GetStaticMethodID(messages, "sendMessage",
                                             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    auto str = [&](const char* s) { return s ? env_->NewStringUTF(s) : nullptr; };
    env_->CallStaticVoidMethod(messages, send, str(object), str(method), str(arg));
    Check();
  }

 private:
  void Check() {
    if (!env_->ExceptionCheck()) return;
    env_->ExceptionDescribe();
    ADD_FAILURE() << "Java exception";
  }
  jclass Class(const char* name) {
    jclass c = env_->FindClass(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  void CallStatic(const char* name) {
    env_->CallStaticVoidMethod(activity_, env_->GetStaticMethodID(activity_, name, "()V"));
    Check();
  }
  void CallStatic(const char* name, const std::string& arg) {
    jstring s = env_->NewStringUTF(arg.c_str());
    env_->CallStaticVoidMethod(activity_, env_->GetStaticMethodID(activity_, name, "(Ljava/lang/String;)V"), s);
    Check();
    env_->DeleteLocalRef(s);
  }

  JNIEnv* env_;
  jclass activity_;
};

Kelvora::Bridge::AdsIds Videos(int weight, const std::string& id) {
  Kelvora::Bridge::AdsIds ids;
  ids.weight = weight;
  ids.adsIds = {id};
  return ids;
}

// Two networks of which the activity has only "videonet" ready. Chinese and a character outside the
// BMP in the app ids make the configuration cross JNI as real UTF-16.
Kelvora::Bridge::AdsConfig TwoNetworks() {
  Kelvora::Bridge::AdsConfig config;
  config.version = 3;
  config.adsDatas.resize(2);
  config.adsDatas[0].key = "admob";
  config.adsDatas[0].appid = "应用";
  config.adsDatas[0].rewardedVideoAds = Videos(5, "admob-video");
  config.adsDatas[1].key = "videonet";
  config.adsDatas[1].appid = "🎮";
  config.adsDatas[1].rewardedVideoAds = Videos(1, "videonet-video");
  return config;
}

class ActivityJniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Jvm(), nullptr);
    java.Open("videonet");
    activity = JniActivity::Create(Jvm(), TestConfig());
    ASSERT_NE(activity, nullptr);
    ActivityBridge::SetCurrent(activity);
    java.TakeLog();
  }
  void TearDown() override {
    ActivityBridge::SetCurrent(nullptr);
    java.Close();
  }
  // The ads manager on the object the activity's messages name, with `config` before it starts.
  AdsManager* AddAdsManager(const Kelvora::Bridge::AdsConfig& config) {
    auto* ads = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    ads->adsConfig = config;
    return ads;
  }

  // Frames until `done` holds, waiting in real time for the Java side's threads between them.
  bool RunUntilJava(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      world.RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::string Errors() const {
    std::string out;
    for (auto& line : world.log())
      if (line.level == LogLevel::Error) out += line.text + "\n";
    return out;
  }

  engine::testing::World world;
  Java java;
  std::shared_ptr<JniActivity> activity;
};

TEST_F(ActivityJniTest, RewardedVideoFlowReachesTheGameOnTheMainThread) {
  auto* ads = AddAdsManager(TwoNetworks());
  world.RunFrames(1);  // its start hands the activity the configuration
  const std::string config = engine::ToJson(TwoNetworks());
  EXPECT_EQ(java.TakeLog(), "initAds " + config);

  EXPECT_TRUE(ads->IsRewardedVideoAdReady(0));
  EXPECT_EQ(java.TakeLog(), "isRewardedVideoAdReady admob 0\nisRewardedVideoAdReady videonet 0");

  std::vector<bool> results;
  std::vector<std::thread::id> threads;
  ads->ShowRewardedVideoAd(
      [&](bool rewarded) {
        results.push_back(rewarded);
        threads.push_back(std::this_thread::get_id());
      },
      0);
  // Only the ready network can be picked, whatever the weights.
  EXPECT_EQ(java.TakeLog(),
            "isRewardedVideoAdReady admob 0\nisRewardedVideoAdReady videonet 0\n"
            "isRewardedVideoAdReady admob 0\nisRewardedVideoAdReady videonet 0\nshowRewardedVideoAd videonet 0");
  ASSERT_TRUE(RunUntilJava([&] { return !results.empty(); }));
  world.RunFrames(2);

  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  EXPECT_FALSE(ads->callback);
  EXPECT_EQ(world.CountLog(LogLevel::Error), 0);
}

TEST_F(ActivityJniTest, JavaExceptionsAreLoggedAndAnsweredAsNoActivity) {
  struct Case {
    const char* method;
    ActivityArgs args;
    bool wantsResult;
    const char* error;
    const char* detail;
  };
  const Case cases[] = {
      {"isBannerAdShown", {}, true, "java.lang.IllegalStateException", "banner service gone"},
      {"customEvent", {"playTimes", "{}"}, false, "java.lang.UnsupportedOperationException", "no analytics for playTimes"},
      {"isPackageInstalled", {"com.market"}, true, "java.lang.NoSuchMethodError", "(Ljava/lang/String;)Z"},
      {"removeSlash", {}, true, "java.lang.NoSuchMethodError", "()Z"},  // it returns nothing
      {"initAds", {7}, false, "java.lang.NoSuchMethodError", "(I)V"},        // it takes a String
  };
  for (const Case& c : cases) {
    world.ClearLog();
    const bool answer = c.wantsResult ? activity->CallBool(c.method, c.args) : (activity->Call(c.method, c.args), false);
    EXPECT_FALSE(answer) << c.method;
    EXPECT_EQ(world.CountLog(LogLevel::Error), 1) << c.method << ": " << Errors();
    for (std::string part : {std::string("\"") + c.method + "\"", std::string(c.error), std::string(c.detail)})
      EXPECT_EQ(world.CountLog(LogLevel::Error, part), 1) << part << ": " << Errors();
  }
  // Nothing is left pending: the next call goes through.
  EXPECT_TRUE(activity->CallBool("isRewardedVideoAdReady", {"videonet", 1}));
  EXPECT_EQ(java.TakeLog(), "isRewardedVideoAdReady videonet 1");
}

TEST_F(ActivityJniTest, CurrentActivityIsReadAfreshFromTheStaticField) {
  std::ostringstream printed;
  engine::LoggingActivity logging(activity, printed);  // a wrapper follows what it wraps
  EXPECT_EQ(ActivityBridge::Current(), activity.get());
  EXPECT_TRUE(logging.IsPresent());
  java.Close();
  EXPECT_EQ(ActivityBridge::Current(), nullptr);
  EXPECT_FALSE(logging.IsPresent());
  activity->Call("removeSlash");
  EXPECT_FALSE(activity->CallBool("isRewardedVideoAdReady", {"videonet", 0}));
  EXPECT_EQ(java.TakeLog(), "");
  java.Open("admob");
  ASSERT_EQ(ActivityBridge::Current(), activity.get());
  EXPECT_TRUE(ActivityBridge::Current()->CallBool("isRewardedVideoAdReady", {"admob", 0}));
  EXPECT_EQ(world.CountLog(LogLevel::Error), 0);
}

TEST_F(ActivityJniTest, ArgumentsKeepTheirTypesAndOtherThreadsAreAttachedForTheCall) {
  // Bytes that are not UTF-8 become one replacement character, not a failed call.
  activity->Call("mixed", {"主页 🎮 \xff", -7, true});
  activity->Call("mixed", {"", 2147483647, false});
  activity->Call("removeSlash");
  std::thread other([&] { activity->Call("removeSlash"); });
  other.join();
  EXPECT_EQ(java.TakeLog(),
            "mixed 主页 🎮 \uFFFD 7 -7 true\nmixed  0 2147483647 false\nremoveSlash on main\nremoveSlash on another thread");
  EXPECT_FALSE(java.LastCallerAlive());  // detached when it ended
  EXPECT_EQ(world.CountLog(LogLevel::Error), 0);
}

TEST_F(ActivityJniTest, MessagesFromJavaNeedAnObjectAndAMethod) {
  AddAdsManager(TwoNetworks());
  world.RunFrames(1);
  java.TakeLog();
  java.SendMessage(nullptr, "Refresh", "");
  java.SendMessage("AdsManager", nullptr, "");
  EXPECT_EQ(ActivityBridge::PendingMessages(), 0u);
  EXPECT_EQ(world.CountLog(LogLevel::Error, "without an object or a method name"), 2);

  java.SendMessage("AdsManager", "Refresh", nullptr);  // a null argument is empty
  EXPECT_EQ(java.TakeLog(), "");                     // only in the next frame
  world.RunFrames(1);
  EXPECT_EQ(java.TakeLog(), "refresh " + engine::ToJson(TwoNetworks()));
}

TEST_F(ActivityJniTest, SetUpWithAMissingClassOrFieldIsLoggedAndGivesNone) {
  struct Case {
    std::function<void(engine::JniActivityConfig&)> change;
    const char* logged;
  };
  const Case cases[] = {
      {[](auto& c) { c.holderClass = "org/kelvora/test/NoSuchActivity"; }, "NoClassDefFoundError"},
      {[](auto& c) { c.holderField = "mSingleton"; }, "NoSuchFieldError"},
      {[](auto& c) { c.holderFieldType = "Ljava/lang/String;"; }, "NoSuchFieldError"},
      {[](auto& c) { c.messengerClass = "org/kelvora/engine/NoMessages"; }, "NoClassDefFoundError"},
      {[](auto& c) { c.messengerMethod = "send"; }, "NoSuchMethodError"},
  };
  for (const Case& c : cases) {
    world.ClearLog();
    auto config = TestConfig();
    c.change(config);
    EXPECT_EQ(JniActivity::Create(Jvm(), config), nullptr) << c.logged;
    EXPECT_EQ(world.CountLog(LogLevel::Error, c.logged), 1) << c.logged;
  }
  EXPECT_NE(JniActivity::Create(Jvm(), TestConfig()), nullptr);
}

}  // namespace
