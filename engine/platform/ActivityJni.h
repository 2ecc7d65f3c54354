#pragma once
// The activity of an Android app (or of any JVM) over JNI.
//
//   JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
//     if (auto activity = engine::JniActivity::Create(vm)) engine::ActivityBridge::SetCurrent(activity);
//     return JNI_VERSION_1_6;
//   }
//
// Only jni.h is needed: the VM is the app's, so nothing links against a JVM library.
#include <jni.h>

#include <memory>
#include <string>

#include "engine/platform/Activity.h"

namespace engine {

struct JniActivityConfig {
  /// The class whose static field holds the current activity (JNI form, with slashes), the
  /// field and its type. The defaults are SDL's activity class, which keeps its instance there.
  std::string holderClass = "org/libsdl/app/SDLActivity";
  std::string holderField = "mSingleton";
  std::string holderFieldType = "Lorg/libsdl/app/SDLActivity;";
  /// The class declaring `static native void sendMessage(String object, String method, String arg)`
  /// that the activity calls to send a message to a named object; empty to register none.
  std::string messengerClass = "org/kelvora/engine/ActivityMessages";
  std::string messengerMethod = "sendMessage";
};

/// Calls instance methods of the activity found in the configured static field: String, int and
/// boolean arguments, void or boolean results. Any thread; a thread the VM does not know is
/// attached for the call and detached when it ends. A Java exception is logged and answered as
/// no activity (no effect, false).
class JniActivity : public ActivityObject {
 public:
  /// Resolves the classes and registers the native method. Call it where the app's class loader
  /// is in reach (JNI_OnLoad, or a native method called from Java): a thread attached from native
  /// code sees only the system classes. None, with the reason logged, when something is missing.
  static std::shared_ptr<JniActivity> Create(JavaVM* vm, const JniActivityConfig& config = {});
  ~JniActivity() override;
  JniActivity(const JniActivity&) = delete;
  JniActivity& operator=(const JniActivity&) = delete;

  void Call(std::string_view method, const ActivityArgs& args = {}) override;
  bool CallBool(std::string_view method, const ActivityArgs& args = {}) override;
  /// Whether the static field holds an activity now.
  bool IsPresent() override;

  /// The calling thread's JNI environment, attaching the thread when needed; none on failure.
  static JNIEnv* Env(JavaVM* vm);

 private:
  JniActivity(JavaVM* vm, jclass holder, jfieldID field);
  bool Invoke(std::string_view method, const ActivityArgs& args, bool wantsResult);

  JavaVM* vm_;
  jclass holder_;  // a global reference
  jfieldID field_;
};

}  // namespace engine
