#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/platform/Http.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/Component.h"

namespace Kelvora::Utils {

/// The framework's one asynchronous HTTP transport: GET and form POST with a callback that gets
/// the response, or none on a connection failure. Accepts http(s) URLs, file URLs and local paths.
class WebRequest : public engine::Component {
  KV_COMPONENT(WebRequest)
 public:
  /// The response is valid only while the callback runs.
  using Callback = std::function<void(const engine::HttpResponse*)>;

  /// With non-empty `data` the URL becomes url + "?" + data, joined as they stand.
  void HttpGet(const std::string& url, const std::string& data, Callback callback);
  /// With no data at all: `url` as it stands.
  void HttpGet(const std::string& url, Callback callback) { HttpGet(url, std::string(), std::move(callback)); }
  /// Sends `data` as a form, one field per entry in the map's order.
  void HttpPost(const std::string& url, const std::map<std::string, std::string>& data, Callback callback);

 private:
  engine::Coroutine Run(engine::HttpRequest request, Callback callback);
};

}  // namespace Kelvora::Utils
