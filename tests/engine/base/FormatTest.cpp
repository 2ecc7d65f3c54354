/*
 * Compares engine::Format with expected strings through a table, then checks that malformed
 * patterns and specifiers that do not suit their argument throw FormatError.
 */
#include "engine/base/Format.h"

#include <gtest/gtest.h>

#include "core/Constants.h"

namespace {

using engine::Format;
using Kelvora::Manager::Constants;

TEST(FormatTest, Cases) {
  struct Case {
    std::string got, want;
  };
  // The Format calls run while this table is built, so one that throws ends the test before the
  // first comparison. D4 pads the digits and not the sign: -42 becomes -0042.
  const Case cases[] = {
      {Format("level-{0:d}-{1:d}", 0, 12), "level-0-12"},
      {Format("level-{0:d}-{1:d}", -1, -20), "level--1--20"},
      {Format(Constants::SAVE_FORMAT_CURRENCY, 1), "currency-1"},
      {Format(Constants::SAVE_FORMAT_LEVEL, 3, 7), "level-3-7"},
      {Format("{0:D}", 42), "42"},
      {Format("{0:D4}", -42), "-0042"},
      {Format("{1} and {0}", "a", "b"), "b and a"},
      {Format("{0}{0}", 5), "55"},
      {Format("x={0}", 1.5f), "x=1.5"},
      {Format("{0:F0}", 2.5), "2"},      // banker's-free: printf rounds half to even here
      {Format("{0:F0}", 3.7f), "4"},
      {Format("{0:F2}", -1.005), "-1.00"},
      {Format("{0:F1}", -0.04), "0.0"},  // no "-0.0"
      {Format("{0:F0}", 12), "12"},
      {Format("{0:N0}", 1234567), "1,234,567"},
      {Format("{0:N0}", -1234), "-1,234"},
      {Format("{0:N0}", 999), "999"},
      {Format("{0:N2}", 1234.5), "1,234.50"},
      {Format("{{{0}}}", 7), "{7}"},
      {Format("}}{{"), "}{"},
      {Format("plain"), "plain"},
      {Format("{0}", std::string("text")), "text"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FormatTest, MalformedIsAClearError) {
  // The call passes one argument, so {1} is out of range.
  const char* bad[] = {"{", "}", "{0", "{x}", "{}", "{1}", "{0:Q}", "{0:d}x{", "{0:F999}"};
  for (const char* f : bad) {
    try {
      (void)Format(f, 1);
      ADD_FAILURE() << "no error for " << f;
    } catch (const engine::FormatError& e) {
      // The message has to quote the whole pattern, so the bad string can be found from the error
      // alone.
      EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what();
    }
  }
  // Both specifiers are valid in themselves; the type of the argument makes them fail.
  EXPECT_THROW((void)Format("{0:d}", 1.5), engine::FormatError);
  EXPECT_THROW((void)Format("{0:N0}", "text"), engine::FormatError);
}

}  // namespace
