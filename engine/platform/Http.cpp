#include "engine/platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"

namespace engine {

// One transfer and everything curl points into while it runs. Curl holds raw addresses of the job,
// its body and its errorText, so a job must stay where it is until its easy handle is gone:
// shared_ptr keeps it in place for the service, and PostSync keeps it on the stack for the whole
// call.
struct HttpJob {
  Http* service = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;  // the request body: curl reads it in place
  std::string where;  // the URL without its query, for the log
  int64_t maxBody = 0;
  // Set by WriteBody when it refuses data, so that Conclude can name the size limit instead of
  // curl's general write error.
  bool tooLarge = false;
  bool local = false;
  // Also set just before delivery, which makes a handle to the transfer read as finished inside
  // its own callback.
  bool cancelled = false;
  bool attached = false;  // added to the multi handle
  bool hasOwner = false;
  Ref<Component> owner;
  std::function<void(HttpResponse&)> callback;
  HttpResponse response;
  // Starts empty, so Conclude can tell whether curl wrote a message of its own.
  char errorText[CURL_ERROR_SIZE] = {};

  // The easy handle goes first because it still refers to the header list, which curl does not
  // copy. The job must already be out of the multi handle by then.
  ~HttpJob() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
  // An owner that was never given and one that was destroyed both test false; hasOwner tells them
  // apart, so a transfer without an owner is never dropped here.
  bool OwnerGone() const { return hasOwner && !owner; }
};

namespace {

// Both the service and PostSync come through here; call_once makes curl's global setup happen
// once, even if threads arrive together.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Curl calls this for each piece of the body. The size is checked before appending, so the stored
// body never exceeds maxBody: with a limit of 10 and 8 bytes held, a piece of 4 is refused, while
// a piece of 2 still fits.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<HttpJob*>(user);
  const size_t n = size * count;
  if (static_cast<int64_t>(job->response.body.size() + n) > job->maxBody) {
    job->tooLarge = true;
    return 0;  // makes curl fail the transfer
  }
  job->response.body.append(data, n);
  return n;
}

bool IsLocal(std::string_view url) {
  return url.size() >= 7 && curl_strnequal(url.data(), "file://", 7);
}

// Why a file URL cannot be read without blocking (a named pipe waits for a writer for ever):
// only regular files are read. Empty when it can be tried; a missing file is left to curl.
std::string LocalFileProblem(CURL* easy, const std::string& url) {
  std::string rest = url.substr(7);
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
  int length = 0;
  char* raw = curl_easy_unescape(easy, rest.c_str(), static_cast<int>(rest.size()), &length);
  if (!raw) return {};
  const std::filesystem::path path(std::string(raw, static_cast<size_t>(length)));
  curl_free(raw);
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return {};
  return "\"" + path.string() + "\" is not a regular file";
}

// Settings shared by the asynchronous and the blocking paths.
void Configure(CURL* easy, HttpJob& job, const std::string& url, bool follow, long maxRedirects, bool verify) {
  // Curl copies string options such as this one, so the caller's url may go away afterwards. The
  // pointers to the job set below are not copied.
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A server must not be able to send us to a local file.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, maxRedirects);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L);
  // Refuses a body whose announced length is already too large; WriteBody catches those that
  // announce none.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBody));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job.errorText);
  // Keeps curl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Lets Pump find the job again from the bare easy handle in curl's message.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &job);
}

void SetBody(CURL* easy, HttpJob& job, const std::string& method) {
  // GET is curl's default, so nothing is set, and a body given with a GET is not sent.
  if (method == "GET") return;
  if (method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (method != "GET" && method != "HEAD") {
    // Curl reads these bytes in place, so job.body must not change until the transfer ends. The
    // explicit size lets the body contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
  }
}

// Fills in the outcome of a transfer that curl has ended with `code`.
void Conclude(HttpJob& job, CURLcode code) {
  HttpResponse& r = job.response;
  if (code == CURLE_OK) {
    curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &r.status);
    // Reading a file yields no HTTP status, so curl reports 0; a successful read is shown as 200.
    if (job.local && r.status == 0) r.status = 200;
    return;
  }
  // Whatever arrived before the failure is dropped, so a caller never mistakes part of a body for
  // an answer.
  r.connectionFailed = true;
  r.status = 0;
  r.body.clear();
  if (job.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "the body is larger than " + std::to_string(job.maxBody) + " bytes";
  } else if (job.errorText[0]) {
    r.error = job.errorText;
  } else {
    r.error = curl_easy_strerror(code);
  }
}

// Form escaping, byte by byte: a space becomes '+', and other bytes outside the plain set become
// %XX. The byte 0xC3 gives 12 and 3, hence "%C3". The unsigned loop variable keeps bytes above
// 0x7F from becoming negative indexes.
std::string Escape(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// One service per live runtime of this thread. The runtime's stage owns it, so it goes when the
// runtime's stages go; the weak entry then expires, even if a new runtime reuses the address.
struct ServiceEntry {
  Runtime* runtime;
  std::weak_ptr<Http> service;
};
thread_local std::vector<ServiceEntry> t_services;

}  // namespace

// The view points into body, so it is valid only while this response lives and its body is
// unchanged.
std::string_view HttpResponse::text() const {
  std::string_view t = body;
  if (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
  return t;
}

HttpRequest HttpRequest::Get(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  return r;
}

HttpRequest HttpRequest::PostForm(std::string url, const HttpForm& fields) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.body = Http::EncodeForm(fields);
  r.headers.emplace_back("Content-Type: application/x-www-form-urlencoded");
  return r;
}

// Awaiting a named request copies it, so it can be awaited again; a temporary is moved from.
HttpAwaiter HttpRequest::operator co_await() const& { return HttpAwaiter(*this); }
HttpAwaiter HttpRequest::operator co_await() && { return HttpAwaiter(std::move(*this)); }

bool HttpTransfer::IsPending() const {
  auto job = job_.lock();
  return job && !job->cancelled;
}

// The local shared_ptr keeps the job alive while Remove drops the service's reference. The flag
// matters as well: a job that Pump has already collected is no longer in jobs_, and the flag is
// what stops its callback.
void HttpTransfer::Cancel() {
  auto job = job_.lock();
  if (!job || job->cancelled) return;
  job->cancelled = true;
  job->service->Remove(*job);
}

Http::Http() {
  GlobalInit();
  multi_ = curl_multi_init();
}

Http::~Http() {
  for (auto& job : jobs_)
    if (job->attached) curl_multi_remove_handle(multi_, job->easy);
  // Destroys the easy handles while the multi handle still exists; transfers still held elsewhere
  // then read as finished.
  jobs_.clear();
  curl_multi_cleanup(multi_);
}

Http* Http::Current() {
  Runtime* rt = Runtime::Current();
  return rt ? &Of(*rt) : nullptr;
}

Http& Http::Of(Runtime& runtime) {
  // Expired entries go first, so a new runtime at an old address cannot match one, and lock()
  // below yields a live service.
  std::erase_if(t_services, [](const ServiceEntry& e) { return e.service.expired(); });
  for (auto& e : t_services)
    if (e.runtime == &runtime) return *e.service.lock();
  std::shared_ptr<Http> service(new Http());
  // The stage's copy of the pointer is the one that keeps the service alive; t_services holds only
  // a weak one.
  runtime.AddStage(FrameStage::Deliver, [service] { service->Pump(); });
  t_services.push_back({&runtime, service});
  return *service;
}

HttpTransfer Http::Get(std::string url, Ref<Component> owner, Callback callback) {
  return Send(HttpRequest::Get(std::move(url)), std::move(owner), std::move(callback));
}

HttpTransfer Http::PostForm(std::string url, const HttpForm& fields, Ref<Component> owner, Callback callback) {
  return Send(HttpRequest::PostForm(std::move(url), fields), std::move(owner), std::move(callback));
}

HttpTransfer Http::Send(HttpRequest request, Ref<Component> owner, Callback callback) {
  std::function<void(HttpResponse&)> deliver;
  // An empty callback stays empty, so that Pump can tell there is nothing to call. Wrapping an
  // empty one would make it look callable.
  if (callback) deliver = [cb = std::move(callback)](HttpResponse& r) { cb(r); };
  return Start(std::move(request), std::move(owner), std::move(deliver));
}

// Never calls back from within the call: even a transfer that fails at once is queued in jobs_ and
// reported by a later Pump, so callers meet one order of events.
HttpTransfer Http::Start(HttpRequest request, Ref<Component> owner, std::function<void(HttpResponse&)> callback) {
  auto job = std::make_shared<HttpJob>();
  job->service = this;
  job->hasOwner = owner.token() != nullptr;
  job->owner = std::move(owner);
  job->callback = std::move(callback);
  // A request's own options replace the defaults as a whole; the two are not merged.
  const HttpOptions& o = request.options ? *request.options : defaults;
  const std::string url = ToUrl(request.url);
  job->local = IsLocal(url);
  job->maxBody = o.maxBodyBytes;
  job->body = std::move(request.body);
  job->easy = curl_easy_init();
  CURL* easy = job->easy;
  Configure(easy, *job, url, o.followRedirects, o.maxRedirects, o.verifyCertificates);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, o.stallBytesPerSecond);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, o.stallSeconds);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, o.totalTimeoutMs);
  SetBody(easy, *job, request.method);
  for (auto& h : request.headers) job->headers = curl_slist_append(job->headers, h.c_str());
  if (job->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, job->headers);
  job->where = url.substr(0, url.find('?'));
  if (std::string problem = job->local ? LocalFileProblem(easy, url) : std::string(); !problem.empty()) {
    job->response.connectionFailed = true;
    job->response.error = problem;
  } else if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) == CURLM_OK) {
    job->attached = true;
  } else {
    // Delivered as a failure at the next pump, like any other.
    job->response.connectionFailed = true;
    job->response.error = "the transfer could not be started";
  }
  jobs_.push_back(job);
  return HttpTransfer(job);
}

// May destroy the job if jobs_ held the last reference, so a caller that needs it afterwards must
// hold its own. Calling it for a job already removed does nothing.
void Http::Remove(HttpJob& job) {
  if (job.attached) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), job.easy);
    job.attached = false;
  }
  std::erase_if(jobs_, [&job](const std::shared_ptr<HttpJob>& j) { return j.get() == &job; });
}

void Http::Pump() {
  // A callback that calls Pump again returns here, leaving the outer delivery loop undisturbed.
  if (pumping_ || jobs_.empty()) return;
  pumping_ = true;
  auto* multi = static_cast<CURLM*>(multi_);
  // An owner that has gone frees its connection now rather than when the answer comes.
  for (size_t i = jobs_.size(); i-- > 0;)
    if (jobs_[i]->OwnerGone()) Remove(*jobs_[i]);

  int running = 0;
  curl_multi_perform(multi, &running);
  std::vector<std::shared_ptr<HttpJob>> finished;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    HttpJob* job = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&job));
    if (!job) continue;
    Conclude(*job, msg->data.result);
    // Copies the shared_ptr so the job outlives its removal from jobs_. Removal waits until the
    // message loop is over, since taking a handle out of the multi handle invalidates its message.
    for (auto& j : jobs_)
      if (j.get() == job) finished.push_back(j);
  }
  for (auto& j : jobs_)
    if (!j->attached && !j->cancelled) finished.push_back(j);  // never started
  // Everything finished leaves jobs_ before the first callback, so callbacks can change jobs_
  // freely and pending() no longer counts these.
  for (auto& job : finished) Remove(*job);

  // Callbacks may start or cancel transfers: those wait for the next pump.
  for (auto& job : finished) {
    // Tested again for each job, because an earlier callback in this loop may have cancelled this
    // one or destroyed its owner.
    if (job->cancelled || job->OwnerGone()) continue;
    // The callback learns only that it failed; the reason goes to the log, once.
    if (job->response.connectionFailed) Log::Warning("request to " + job->where + " failed: " + job->response.error);
    if (!job->callback) continue;
    job->cancelled = true;  // delivered: reads as finished
    try {
      job->callback(job->response);
    } catch (const std::exception& e) {
      // Logged rather than passed on, so the remaining answers are still delivered and pumping_ is
      // cleared.
      Log::Error(std::string("HTTP callback failed: ") + e.what());
    }
  }
  pumping_ = false;
}

void Http::Wait(int ms) {
  // Only waits; a Pump must follow to move data and deliver.
  curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, ms, nullptr);
}

bool Http::Settle(int ms) {
  if (pumping_ || jobs_.empty()) return true;
  auto* multi = static_cast<CURLM*>(multi_);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Ended transfers stay in curl's message queue until Pump reads them.
  for (int running = 1;;) {
    curl_multi_perform(multi, &running);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    // Tested before the deadline, so even with ms at 0 one step is made and a transfer that ends
    // in it counts.
    if (running == 0) return true;
    if (left <= 0) return false;
    // Wakes early on network activity and otherwise after at most 50 ms: with 120 ms left and no
    // activity, the waits are about 50, 50 and 20.
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<long long>(left, 50)), nullptr);
  }
}

std::string Http::EncodeForm(const HttpForm& fields) {
  std::string out;
  for (auto& [key, value] : fields) {
    // Every field adds at least '=', so the text is non-empty from the second field on, even when
    // the first has an empty key and value.
    if (!out.empty()) out += '&';
    out += Escape(key);
    out += '=';
    out += Escape(value);
  }
  return out;
}

std::string Http::ToUrl(std::string_view target) {
  if (target.find("://") != std::string_view::npos) return std::string(target);
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(target), ec);
  if (ec) path = std::filesystem::path(target);
  std::string url = "file://";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : path.generic_string()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

// The job can live on the stack because curl_easy_perform returns only when the transfer has
// ended. Failures are not logged here; they are reported only in the returned response.
HttpResponse Http::PostSync(const std::string& url, std::string_view body, const HttpSyncOptions& options) {
  GlobalInit();
  HttpJob job;
  job.maxBody = options.maxBodyBytes;
  job.body = std::string(body);
  const std::string target = ToUrl(url);
  job.local = IsLocal(target);
  job.easy = curl_easy_init();
  CURL* easy = job.easy;
  Configure(easy, job, target, options.followRedirects, 10, options.verifyCertificates);
  // One limit serves both for the whole transfer and for connecting.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.timeoutMs);
  if (options.http10) curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  if (!options.userAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
  SetBody(easy, job, "POST");
  job.headers = curl_slist_append(job.headers, ("Accept: " + options.accept).c_str());
  job.headers = curl_slist_append(job.headers, ("Content-Type: " + options.contentType).c_str());
  // A 1.0 server does not know "Expect: 100-continue"; never wait for it.
  job.headers = curl_slist_append(job.headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, job.headers);
  Conclude(job, curl_easy_perform(easy));
  return std::move(job.response);
}

// Destroying a routine that is still waiting stops its transfer; after delivery this does nothing.
HttpAwaiter::~HttpAwaiter() { transfer_.Cancel(); }

void HttpAwaiter::Start(CoroutineRecord* record) {
  Http* http = Http::Current();
  if (!http) {
    state_->done = true;
    state_->response.connectionFailed = true;
    state_->response.error = "no runtime to carry the transfer";
    return;
  }
  Ref<Component> owner = record ? record->owner : nullptr;
  CoroutineWaker waker = WaitForWake::MakeWaker(record);
  // The routine's frame may be gone when the answer comes: the state is shared, not borrowed.
  // Moving the answer into it spares a copy of a large body.
  transfer_ = http->Start(std::move(request_), std::move(owner), [state = state_, waker](HttpResponse& r) {
    state->done = true;
    state->response = std::move(r);
    waker.Wake();
  });
}

// Moves the answer out, so it can be taken once.
HttpResponse HttpAwaiter::await_resume() { return std::move(state_->response); }

}  // namespace engine
