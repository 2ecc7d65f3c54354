#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

/// A malformed composite format, or one that does not fit its arguments.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using FormatArg = std::variant<int64_t, double, std::string>;

namespace detail {
template <class T>
FormatArg ToFormatArg(const T& v) {
  if constexpr (std::is_same_v<T, bool>) return FormatArg(std::string(v ? "True" : "False"));
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return FormatArg(static_cast<int64_t>(v));
  else if constexpr (std::is_floating_point_v<T>) return FormatArg(static_cast<double>(v));
  else return FormatArg(std::string(std::string_view(v)));
}
}  // namespace detail

/// Composite formatting: "{0}", "{1:d}", "{0:F2}", "{0:N0}", "{{" and "}}". Throws FormatError
/// on a malformed format or a placeholder without its argument.
std::string FormatArgs(std::string_view format, const std::vector<FormatArg>& args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  return FormatArgs(format, std::vector<FormatArg>{detail::ToFormatArg(args)...});
}

}  // namespace engine
