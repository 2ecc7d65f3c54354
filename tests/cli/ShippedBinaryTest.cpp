// What the shipped executable carries: the test fixture stays out of it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

TEST(ShippedBinary, CarriesNoTestFixture) {
  // The -C option demangles the symbols, so C++ names can be searched as written.
  const std::string command = std::string("nm -C ") + KELVORA_BINARY + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string symbols;
  std::array<char, 65536> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) symbols.append(buf.data(), n);
  const int status = pclose(pipe);
  if (status != 0 && symbols.empty()) GTEST_SKIP() << "nm is not installed";
  // Guards the last check: a binary stripped of its symbols would not contain the fixture's names
  // either, and would pass without proof.
  ASSERT_NE(symbols.find("engine::Runtime::Step"), std::string::npos) << "symbols were read";
  EXPECT_EQ(symbols.find("engine::testing::"), std::string::npos);
}

}  // namespace
