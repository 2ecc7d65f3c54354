#pragma once
// Asynchronous HTTP on libcurl's multi interface, pumped in frame step 1:
//
//   engine::Http::Current()->Get(url, this, [](const engine::HttpResponse& r) { ... });
//
//   engine::Coroutine Fetch() {
//     engine::HttpResponse r = co_await engine::HttpRequest::Get(url);
//   }
//
// Callbacks and resumed routines run on the main thread. A transfer belongs to a component: once
// that component is destroyed the transfer is dropped and its callback never runs.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Object.h"
#include "engine/scene/Coroutine.h"

namespace engine {

class Component;
class Runtime;
class Http;
struct HttpJob;

/// A form's fields, sent in this order.
using HttpForm = std::vector<std::pair<std::string, std::string>>;

/// Limits applied to a transfer. The defaults are chosen so that no request hangs forever.
struct HttpOptions {
  long connectTimeoutMs = 10000;
  /// A transfer slower than `stallBytesPerSecond` for `stallSeconds` is aborted.
  long stallBytesPerSecond = 1;
  long stallSeconds = 30;
  /// Whole-transfer limit; 0 means none (the stall limit still applies).
  long totalTimeoutMs = 0;
  /// A larger body fails the transfer.
  int64_t maxBodyBytes = int64_t{32} << 20;
  bool followRedirects = true;
  long maxRedirects = 10;
  bool verifyCertificates = true;
};

/// What a transfer brought back. The status is reported, not judged: a 500 carries its body.
struct HttpResponse {
  /// No HTTP answer: refused, unreachable, timed out, stalled, too large, unreadable file.
  bool connectionFailed = false;
  /// Why it failed (empty on success).
  std::string error;
  /// HTTP status; 200 for a local file that was read.
  long status = 0;
  /// The body exactly as received.
  std::string body;

  /// The body as UTF-8 text (a leading byte-order mark is not part of the text).
  std::string_view text() const;
  std::span<const uint8_t> bytes() const {
    return {reinterpret_cast<const uint8_t*>(body.data()), body.size()};
  }
};

class HttpAwaiter;

/// What to send. `url` may be http(s)://, file:// or a plain local path.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::string body;
  /// Extra header lines, "Name: value".
  std::vector<std::string> headers;
  /// Overrides the service's defaults for this transfer.
  std::shared_ptr<const HttpOptions> options;

  static HttpRequest Get(std::string url);
  /// A POST of `fields` as "application/x-www-form-urlencoded" (UTF-8, fields in order).
  static HttpRequest PostForm(std::string url, const HttpForm& fields);

  /// Awaiting a request sends it, owned by the routine's component, and yields the response.
  HttpAwaiter operator co_await() const&;
  HttpAwaiter operator co_await() &&;
};

/// Identifies a transfer in flight; reads as finished once it has called back or been dropped.
class HttpTransfer {
 public:
  HttpTransfer() = default;
  explicit HttpTransfer(std::weak_ptr<HttpJob> job) : job_(std::move(job)) {}
  bool IsPending() const;
  /// Stops the transfer; its callback never runs.
  void Cancel();

 private:
  std::weak_ptr<HttpJob> job_;
};

/// Options of the blocking POST.
struct HttpSyncOptions {
  long timeoutMs = 5000;
  std::string userAgent;
  std::string accept = "*/*";
  std::string contentType = "application/x-www-form-urlencoded";
  bool followRedirects = true;
  bool verifyCertificates = true;
  /// Speak HTTP/1.0 instead of 1.1.
  bool http10 = false;
  int64_t maxBodyBytes = int64_t{32} << 20;
};

/// The transfers of one runtime. Made on first use and gone with its runtime; dropping it drops
/// every transfer without calling back.
class Http {
 public:
  using Callback = std::function<void(const HttpResponse&)>;

  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  /// The service of this thread's current runtime; none without a runtime.
  static Http* Current();
  static Http& Of(Runtime& runtime);

  /// Applied to every transfer started from now on that carries no options of its own.
  HttpOptions defaults;

  /// Starts a transfer. `callback` runs in frame step 1 once it has ended, unless `owner` was
  /// given and has been destroyed by then. An empty `owner` means nobody: the callback always runs.
  HttpTransfer Send(HttpRequest request, Ref<Component> owner, Callback callback);
  HttpTransfer Get(std::string url, Ref<Component> owner, Callback callback);
  HttpTransfer PostForm(std::string url, const HttpForm& fields, Ref<Component> owner, Callback callback);

  /// Advances the transfers and delivers the finished ones (frame step 1 calls it).
  void Pump();
  /// Blocks for up to `ms` until a transfer has something to do; for headless loops and tests.
  void Wait(int ms);
  /// Blocks for up to `ms` until every started transfer has ended (false when some have not); they
  /// are still delivered by the next Pump. Headless runs call it between frames, so an answer lands
  /// in the frame after its request however long it took in real time.
  bool Settle(int ms);
  /// Transfers started and not yet delivered.
  size_t pending() const { return jobs_.size(); }

  /// Form encoding: "a=1&b=x+y", UTF-8 bytes escaped as %XX except letters, digits and "*-._".
  static std::string EncodeForm(const HttpForm& fields);
  /// Turns a plain path into a file:// URL; URLs pass through unchanged.
  static std::string ToUrl(std::string_view target);
  /// A blocking POST of `body`, independent of any runtime. Network failures come back flagged.
  static HttpResponse PostSync(const std::string& url, std::string_view body, const HttpSyncOptions& options = {});

 private:
  friend class HttpTransfer;
  friend class HttpAwaiter;
  Http();
  HttpTransfer Start(HttpRequest request, Ref<Component> owner, std::function<void(HttpResponse&)> callback);
  void Remove(HttpJob& job);

  void* multi_ = nullptr;
  std::vector<std::shared_ptr<HttpJob>> jobs_;
  bool pumping_ = false;
};

/// The awaitable behind `co_await request`.
class HttpAwaiter {
 public:
  explicit HttpAwaiter(HttpRequest request) : request_(std::move(request)) {}
  HttpAwaiter(HttpAwaiter&&) = default;
  ~HttpAwaiter();

  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto* record = h.promise().record;
    detail::Suspend(record, h, WaitKind::External);
    Start(record);
  }
  HttpResponse await_resume();

 private:
  struct State {
    bool done = false;
    HttpResponse response;
  };
  void Start(CoroutineRecord* record);

  HttpRequest request_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  HttpTransfer transfer_;
};

}  // namespace engine
