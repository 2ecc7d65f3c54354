#include "core/KelvoUtils.h"

#include <cctype>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/platform/Http.h"

namespace Kelvora::Utils {

namespace {

bool StartsWithNoCase(const std::string& text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != lowerPrefix[i]) return false;
  return true;
}

// One "?" per character outside ASCII: a whole UTF-8 sequence, or a stray byte on its own.
std::string ToAscii(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    size_t length = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + length > text.size()) length = 1;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 1;
    out += '?';
    i += length;
  }
  return out;
}

}  // namespace

std::optional<std::string> KelvoUtils::HttpPost(const std::string& url, const std::string& data) {
  engine::HttpSyncOptions options;
  options.timeoutMs = httpPostTimeoutMs;
  options.followRedirects = true;
  options.userAgent = httpPostUserAgent;
  options.accept = "*/*";
  options.contentType = "application/x-www-form-urlencoded";
  options.verifyCertificates = true;
  options.http10 = StartsWithNoCase(url, "https");
  // Only web addresses: the transport would also take a local path, which is no web request.
  const bool web = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
  try {
    if (web) {
      engine::HttpResponse response = engine::Http::PostSync(url, ToAscii(data), options);
      if (!response.connectionFailed && response.status < 400) return std::string(response.text());
    }
  } catch (const std::exception&) {
    // Reported below like every other failure.
  }
  // The details may carry the address or the reply; the line stays generic on purpose.
  engine::Log::Error("KelvoUtils.HttpPost: the web request failed");
  return std::nullopt;
}

}  // namespace Kelvora::Utils
