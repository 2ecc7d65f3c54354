/*
 * Turns GET and form POST calls into coroutines that await an engine request and pass the outcome
 * to a callback. Both entry points only build the request; Run does the waiting and reporting.
 */
#include "network/WebRequest.h"

#include "engine/base/Log.h"
#include "engine/reflect/Describe.h"

namespace Kelvora::Utils {

KV_DESCRIBE(WebRequest, "Kelvora.Utils.WebRequest", engine::Component) {}

void WebRequest::HttpGet(const std::string& url, const std::string& data, Callback callback) {
  std::string target = data.empty() ? url : url + "?" + data;
  StartCoroutine(Run(engine::HttpRequest::Get(std::move(target)), std::move(callback)));
}

void WebRequest::HttpPost(const std::string& url, const std::map<std::string, std::string>& data, Callback callback) {
  engine::HttpForm form(data.begin(), data.end());
  StartCoroutine(Run(engine::HttpRequest::PostForm(url, form), std::move(callback)));
}

// Takes both parameters by value: the coroutine outlives the HttpGet or HttpPost call that started
// it, so references would dangle.
engine::Coroutine WebRequest::Run(engine::HttpRequest request, Callback callback) {
  engine::HttpResponse response = co_await std::move(request);
  if (!callback) co_return;
  try {
    callback(response.connectionFailed ? nullptr : &response);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("web request callback failed: ") + e.what());
  }
}

}  // namespace Kelvora::Utils
