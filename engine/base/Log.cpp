/*
 * Sends log messages to one replaceable sink, or to stderr while none is set. The level shorthands
 * all go through Write, which looks the sink up anew for each message.
 */
#include "engine/base/Log.h"

#include <cstdio>

namespace engine {

namespace {
// Built on first use, so static initialisers elsewhere can log before main.
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
  auto& sink = CurrentSink();
  if (sink) return sink(level, message);
  // A string_view need not end in a null, hence the explicit length.
  std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(message.size()), message.data());
}

void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m) { Write(LogLevel::Error, m); }

Log::Sink Log::SetSink(Sink sink) {
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

}  // namespace engine
