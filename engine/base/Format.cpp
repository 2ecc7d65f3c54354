/*
 * Expands numbered placeholders in a format string. FormatArgs walks the format once, copies plain
 * text and doubled braces, splits a placeholder into index and specifier, and hands the argument
 * to Render, which picks the text form from the argument's type and the specifier's letter. Fixed
 * rounds to a number of decimals and Group adds commas to the result. A bad format or a misfit
 * argument ends in a FormatError that quotes the whole format.
 */
#include "engine/base/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

std::string Fixed(double v, int digits) {
  // The longest double has 309 digits before the point; with a sign, the point and the 99 decimals
  // Render allows that is 410 characters, so nothing is cut off.
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  std::string s(buf, n > 0 ? static_cast<size_t>(n) : 0);
  // "-0" is not a number a player should see.
  if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// Works on finished text, so rounding has already happened: "-1234567.50" has its sign skipped and
// its end at the point, and gets a comma where 6 and 3 digits are left, giving "-1,234,567.50".
std::string Group(const std::string& fixed) {
  size_t start = fixed[0] == '-' ? 1 : 0;
  size_t end = fixed.find('.');
  if (end == std::string::npos) end = fixed.size();
  std::string out = fixed.substr(0, start);
  for (size_t i = start; i < end; ++i) {
    out += fixed[i];
    size_t left = end - i - 1;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return out + fixed.substr(end);
}

std::string Shortest(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // Without a precision, to_chars writes the fewest digits that read back as the same double, so
  // 0.1 stays "0.1".
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string Render(const FormatArg& arg, std::string_view specifier, std::string_view whole) {
  auto fail = [&](const char* why) {
    return FormatError("format \"" + std::string(whole) + "\": " + why);
  };
  if (specifier.empty()) {
    if (auto* i = std::get_if<int64_t>(&arg)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&arg)) return Shortest(*d);
    return std::get<std::string>(arg);
  }
  char kind = specifier[0];
  // -1 means that no precision was written, which F and N treat differently from 0.
  int digits = -1;
  if (specifier.size() > 1) {
    int value = 0;
    auto r = std::from_chars(specifier.data() + 1, specifier.data() + specifier.size(), value);
    if (r.ec != std::errc() || r.ptr != specifier.data() + specifier.size() || value > 99)
      throw fail("bad precision in specifier");
    digits = value;
  }
  const bool isString = std::holds_alternative<std::string>(arg);
  if (isString) throw fail("numeric specifier applied to a text argument");
  double asDouble = std::holds_alternative<int64_t>(arg) ? static_cast<double>(std::get<int64_t>(arg))
                                                         : std::get<double>(arg);
  switch (kind) {
    case 'd':
    case 'D': {
      auto* i = std::get_if<int64_t>(&arg);
      if (!i) throw fail("decimal specifier applied to a non-integer argument");
      // Negating as unsigned also works for the lowest int64_t, whose positive value does not fit
      // the signed type. The sign goes on after the padding, so -5 with "d3" gives "-005".
      std::string s = std::to_string(*i < 0 ? -static_cast<uint64_t>(*i) : static_cast<uint64_t>(*i));
      if (digits > 0 && static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
      return *i < 0 ? "-" + s : s;
    }
    case 'F':
    case 'f':
      // An integer without decimals skips the double, which is exact only up to 2^53. So 5 with
      // "F" gives "5", while 5.0 gives "5.00".
      if (auto* i = std::get_if<int64_t>(&arg); i && digits <= 0) return std::to_string(*i);
      return Fixed(asDouble, digits < 0 ? 2 : digits);
    case 'N':
    case 'n':
      if (auto* i = std::get_if<int64_t>(&arg); i && digits <= 0) return Group(std::to_string(*i));
      return Group(Fixed(asDouble, digits < 0 ? 2 : digits));
    default: throw fail("unknown specifier");
  }
}

}  // namespace

std::string FormatArgs(std::string_view format, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(format.size() + 16);
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      throw FormatError("format \"" + std::string(format) + "\": lone '}' (write \"}}\" for a brace)");
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    // The first '}' ends the placeholder, so a specifier cannot contain one. "{0:N0}" splits into
    // index "0" and specifier "N0".
    size_t close = format.find('}', i);
    if (close == std::string_view::npos)
      throw FormatError("format \"" + std::string(format) + "\": '{' without '}' (write \"{{\" for a brace)");
    std::string_view body = format.substr(i + 1, close - i - 1);
    std::string_view specifier;
    if (size_t colon = body.find(':'); colon != std::string_view::npos) {
      specifier = body.substr(colon + 1);
      body = body.substr(0, colon);
    }
    size_t index = 0;
    auto r = std::from_chars(body.data(), body.data() + body.size(), index);
    // The end pointer must reach the end of the body, or "{0x}" would pass as argument 0.
    if (body.empty() || r.ec != std::errc() || r.ptr != body.data() + body.size())
      throw FormatError("format \"" + std::string(format) + "\": placeholder needs an argument number");
    if (index >= args.size())
      throw FormatError("format \"" + std::string(format) + "\": placeholder {" + std::to_string(index) +
                        "} but only " + std::to_string(args.size()) + " argument(s)");
    out += Render(args[index], specifier, format);
    i = close;
  }
  return out;
}

}  // namespace engine
