/*
 * Calls methods of a Java activity by name through JNI and takes messages from Java back into the
 * bridge's queue. Create resolves the class and static field that hold the activity and can bind a
 * native method for the messages; each call then reads the field afresh, builds a signature from
 * its arguments and looks the method up. A JNIEnv belongs to one thread, so every entry point asks
 * Env for its own, which attaches the thread if needed. Local references live in a LocalFrame, and
 * Failed must clear a pending Java exception before further JNI work. Failures are logged and end
 * as false or null.
 */
#include "engine/platform/ActivityJni.h"

#include <string_view>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Java strings are UTF-16; JNI's own "UTF" calls use a modified UTF-8 that differs from ours
// outside the Basic Multilingual Plane and at NUL, so text goes through UTF-16 both ways.
// Invalid input becomes U+FFFD rather than failing the call.
std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Continuation bytes the lead byte announces, or -1 when it cannot start a sequence: 0xE2 >> 4
    // is 0xE, so two follow.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    // The whole sequence must lie inside the text. With 3 bytes and a lead 0xE2 at index 1, 1 + 2
    // < 3 fails, so the loop below never reads past the end.
    bool ok = extra >= 0 && i + extra < s.size() + (extra == 0 ? 1 : 0);
    for (int k = 1; ok && k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point for each length. It rejects overlong forms: C0 80 decodes to 0, below
    // 0x80. The index is used only while ok holds, so it is never -1.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(u'\uFFFD');
      // One byte at a time, so a cut-off E2 82 becomes two replacement characters.
      ++i;  // resynchronise on the next byte
      continue;
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose top bits 0x3D give D83D and low
      // ten bits 0x200 give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Expects a code point that is no surrogate, which ToUtf8 sees to. U+20AC takes the three-byte
// branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string ToUtf8(const jchar* s, jsize n) {
  std::string out;
  out.reserve(static_cast<size_t>(n));
  for (jsize i = 0; i < n; ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Joins a pair back into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // The extra step of i skips the second half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string FromJava(JNIEnv* env, jstring s) {
  // A null string reads as empty, so a Java caller may leave out the message argument.
  if (!s) return {};
  const jsize n = env->GetStringLength(s);
  const jchar* chars = env->GetStringChars(s, nullptr);
  if (!chars) return {};  // out of memory, with the error pending for the caller's check
  std::string out = ToUtf8(chars, n);
  env->ReleaseStringChars(s, chars);
  return out;
}

jstring ToJava(JNIEnv* env, std::string_view s) {
  const std::u16string text = ToUtf16(s);
  // The length is passed explicitly, so an embedded NUL survives. On failure this is null with an
  // exception pending, which the caller must check.
  return env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
}

// Call only with no exception pending, since it makes JNI calls of its own. toString runs Java
// code that may throw too; that second exception is cleared and the fallback text used.
std::string Describe(JNIEnv* env, jthrowable error) {
  const std::string fallback = "an unprintable Java exception";
  jmethodID toString = env->GetMethodID(env->GetObjectClass(error), "toString", "()Ljava/lang/String;");
  if (!toString) {
    env->ExceptionClear();
    return fallback;
  }
  auto text = static_cast<jstring>(env->CallObjectMethod(error, toString));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return fallback;
  }
  std::string out = FromJava(env, text);
  // Drops an out-of-memory error that FromJava may have left.
  env->ExceptionClear();
  return out.empty() ? fallback : out;
}

// Logs and clears a pending Java exception; true when there was one.
bool Failed(JNIEnv* env, std::string_view what) {
  if (!env->ExceptionCheck()) return false;
  // The reference is taken before the clear, after which the exception could no longer be fetched.
  jthrowable error = env->ExceptionOccurred();
  env->ExceptionClear();
  Log::Error(std::string(what) + " failed: " + Describe(env, error));
  return true;
}

// Local references made by a thread that never returns to Java are freed only with a frame of
// their own: without one, every call would leak a few until the VM's table overflowed.
class LocalFrame {
 public:
  LocalFrame(JNIEnv* env, jint capacity) : env_(env), pushed_(env->PushLocalFrame(capacity) == 0) {}
  ~LocalFrame() {
    // Popping after a failed push would release the references of an enclosing frame.
    if (pushed_) env_->PopLocalFrame(nullptr);
  }
  bool pushed() const { return pushed_; }

 private:
  JNIEnv* env_;
  bool pushed_;
};

// Detaches a thread that Env() attached when the thread ends; the VM keeps an attached thread's
// Java side alive (and blocks its own shutdown) until then.
struct Attachment {
  // Stays null on threads that were attached already, so a thread the VM or other code attached is
  // not detached here.
  JavaVM* vm = nullptr;
  ~Attachment() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local Attachment t_attachment;

// Runs on whichever thread Java calls from, and only queues: the operation itself runs later, in
// the Deliver stage.
void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring arg) {
  try {
    if (!object || !method) {
      Log::Error("activity message without an object or a method name dropped");
      return;
    }
    std::string objectName = FromJava(env, object);
    std::string methodName = FromJava(env, method);
    std::string text = FromJava(env, arg);
    // Checked before sending, because a failed conversion returns an empty string that would pass
    // for real text.
    if (env->ExceptionCheck()) return;  // out of memory: Java sees the error
    ActivityBridge::SendMessage(std::move(objectName), std::move(methodName), std::move(text));
  } catch (const std::exception& e) {
    // A C++ exception must not unwind into the VM.
    Log::Error(std::string("activity message dropped: ") + e.what());
  }
}

// The NDK's jni.h takes JNIEnv** where the JDK's takes void**.
template <typename Vm>
jint AttachThread(Vm* vm, JNIEnv** env) {
  // The choice is made at compile time inside a template, so the call that does not fit this jni.h
  // is never compiled.
  if constexpr (requires { vm->AttachCurrentThread(env, nullptr); }) return vm->AttachCurrentThread(env, nullptr);
  else return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
}

// JNI type codes for String, int and boolean. GetMethodID matches them exactly, so a Java
// parameter of type long or Integer is not found.
const char* Signature(const ActivityArg& a) { return a.IsString() ? "Ljava/lang/String;" : a.IsInt() ? "I" : "Z"; }

}  // namespace

JNIEnv* JniActivity::Env(JavaVM* vm) {
  JNIEnv* env = nullptr;
  const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (got == JNI_OK) return env;
  if (got != JNI_EDETACHED) {
    Log::Error("JNI: the VM does not offer version 1.6");
    return nullptr;
  }
  if (AttachThread(vm, &env) != JNI_OK) {
    Log::Error("JNI: could not attach the calling thread");
    return nullptr;
  }
  // Set only after a successful attach; touching it also arms the detach at thread end.
  t_attachment.vm = vm;
  return env;
}

std::shared_ptr<JniActivity> JniActivity::Create(JavaVM* vm, const JniActivityConfig& config) {
  JNIEnv* env = vm ? Env(vm) : nullptr;
  if (!env) {
    Log::Error("JNI activity: no Java VM");
    return nullptr;
  }
  LocalFrame frame(env, 8);
  if (Failed(env, "JNI activity set-up")) return nullptr;
  // FindClass takes the class loader of the calling Java code. On Android a thread attached from
  // native code gets the system loader, which does not know the app's classes, so Create belongs
  // on a thread that came from Java.
  jclass holder = env->FindClass(config.holderClass.c_str());
  if (Failed(env, "finding the activity class " + config.holderClass) || !holder) return nullptr;
  jfieldID field = env->GetStaticFieldID(holder, config.holderField.c_str(), config.holderFieldType.c_str());
  if (Failed(env, "finding the static field " + config.holderField + " " + config.holderFieldType) || !field)
    return nullptr;
  if (!config.messengerClass.empty()) {
    jclass messenger = env->FindClass(config.messengerClass.c_str());
    if (Failed(env, "finding the message class " + config.messengerClass) || !messenger) return nullptr;
    // The Java method must be static, as the callback receives a class, and must take three
    // strings and return void. The casts only satisfy the struct's field types.
    const JNINativeMethod native{const_cast<char*>(config.messengerMethod.c_str()),
                                 const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                                 reinterpret_cast<void*>(&NativeSendMessage)};
    if (env->RegisterNatives(messenger, &native, 1) != JNI_OK) {
      // RegisterNatives can report an error without an exception, and then Failed logs nothing,
      // hence the separate message.
      if (!Failed(env, "registering " + config.messengerClass + "." + config.messengerMethod))
        Log::Error("registering " + config.messengerClass + "." + config.messengerMethod + " failed");
      return nullptr;
    }
  }
  // The local reference dies with the frame. A global one is valid on every thread and keeps the
  // class loaded, on which the field ID depends.
  auto global = static_cast<jclass>(env->NewGlobalRef(holder));
  if (!global) {
    Failed(env, "keeping the activity class");
    return nullptr;
  }
  return std::shared_ptr<JniActivity>(new JniActivity(vm, global, field));
}

// Takes over the global reference, which the destructor gives back.
JniActivity::JniActivity(JavaVM* vm, jclass holder, jfieldID field) : vm_(vm), holder_(holder), field_(field) {}

JniActivity::~JniActivity() {
  // Only from a thread the VM knows: attaching one this late (at exit) is not worth a class.
  JNIEnv* env = nullptr;
  if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) env->DeleteGlobalRef(holder_);
}

void JniActivity::Call(std::string_view method, const ActivityArgs& args) { Invoke(method, args, false); }

bool JniActivity::CallBool(std::string_view method, const ActivityArgs& args) { return Invoke(method, args, true); }

bool JniActivity::IsPresent() {
  JNIEnv* env = Env(vm_);
  if (!env) return false;
  LocalFrame frame(env, 2);
  if (Failed(env, "reading the current activity")) return false;
  // Null in the static field means that there is no activity now.
  jobject activity = env->GetStaticObjectField(holder_, field_);
  return !Failed(env, "reading the current activity") && activity;
}

bool JniActivity::Invoke(std::string_view method, const ActivityArgs& args, bool wantsResult) {
  const std::string name(method);
  const std::string what = "activity call \"" + name + "\"";
  JNIEnv* env = Env(vm_);
  if (!env) return false;
  // Room for one string per argument plus the activity, its class and a possible exception: two
  // arguments ask for 6.
  LocalFrame frame(env, static_cast<jint>(args.size()) + 4);
  if (!frame.pushed()) {
    Failed(env, what);
    return false;
  }
  // The local reference keeps this activity alive through the call, even if Java changes the field
  // meanwhile.
  jobject activity = env->GetStaticObjectField(holder_, field_);
  if (Failed(env, what) || !activity) return false;

  std::string signature = "(";
  std::vector<jvalue> values(args.size());
  // Signature and values grow in step, since JNI reads each jvalue member by the type the
  // signature names.
  for (size_t i = 0; i < args.size(); ++i) {
    const ActivityArg& a = args[i];
    signature += Signature(a);
    if (a.IsString()) {
      values[i].l = ToJava(env, a.AsString());
      if (Failed(env, what)) return false;
    } else if (a.IsInt()) {
      values[i].i = a.AsInt();
    } else {
      values[i].z = a.AsBool() ? JNI_TRUE : JNI_FALSE;
    }
  }
  // A text and an int with a result wanted give "(Ljava/lang/String;I)Z".
  signature += wantsResult ? ")Z" : ")V";

  // Looked up on the object's actual class, so inherited methods and the overload with this exact
  // signature are found.
  jmethodID id = env->GetMethodID(env->GetObjectClass(activity), name.c_str(), signature.c_str());
  if (Failed(env, what + " " + signature) || !id) return false;
  if (!wantsResult) {
    env->CallVoidMethodA(activity, id, values.data());
    Failed(env, what);
    return false;
  }
  const jboolean answer = env->CallBooleanMethodA(activity, id, values.data());
  // After an exception the returned value means nothing, so the check comes first.
  return !Failed(env, what) && answer == JNI_TRUE;
}

}  // namespace engine
