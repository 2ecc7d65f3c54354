#pragma once
// What the fuzz targets share: quiet logs, a scratch folder of their own, the shipped content,
// and a check that stops the run (libFuzzer keeps the input that broke it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace kelvora::fuzz {

/// Log lines and content problems go nowhere: a run would print millions.
void Quiet();
/// An empty folder of this process, removed when it exits.
const std::filesystem::path& Scratch();
/// The shipped content folder of the source tree.
std::filesystem::path Content();
/// Writes the bytes to `file` as they stand (not atomically: a plain input file).
void WriteFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);

/// Run with KELVORA_FUZZ_SEEDS=<folder> (scripts/fuzz does), a target writes the seeds that are
/// made rather than shipped into that folder and exits.
void WriteSeedsWhenAsked(const std::function<void(const std::filesystem::path& folder)>& write);

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace kelvora::fuzz

/// A property every input must keep; a broken one aborts, so the input is kept as a crash.
#define FUZZ_CHECK(condition)                                                                    \
  do {                                                                                           \
    if (!(condition)) {                                                                          \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);        \
      std::abort();                                                                              \
    }                                                                                            \
  } while (false)
