/*
 * Builds a session, then lets the walk press and the game step in turn, frame by frame, until the
 * walk is done or the frame limit is reached. Events pass from the game through the printer to the
 * walk, whose steps can wait for them. A return before the loop leaves `started` false.
 */
#include "app/walk/WalkRun.h"

#include <optional>
#include <ostream>

#include "app/ScratchFolder.h"
#include "app/Session.h"
#include "app/frontend/DesktopActivity.h"
#include "app/frontend/EventPrinter.h"
#include "app/walk/ProductWalk.h"
#include "engine/base/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/ui/PointerRoute.h"

namespace kelvora::app::walk {

namespace {
// Swallows what nobody wants to read.
class NullBuffer : public std::streambuf {
 protected:
  // Returning eof would put the stream in a failed state; not_eof gives a success value even when
  // `c` is itself eof.
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};
}  // namespace

WalkRunResult RunWalk(const WalkRunOptions& options) {
  WalkRunResult result;
  NullBuffer nothing;
  std::ostream dropped(&nothing);
  std::ostream& out = options.lines ? *options.lines : dropped;

  engine::Device::SetScreenSize(options.width, options.height);
  // Declared before `game`, so it outlives the session that uses the folder.
  std::optional<ScratchFolder> scratch;
  SessionOptions session;
  session.common = options.common;
  if (session.common.dataDir.empty()) {
    scratch.emplace("kelvora-walk");
    if (scratch->path().empty()) return result;
    session.common.dataDir = scratch->path().string();
  }
  frontend::EventPrinter printer(out);
  auto desktop = std::make_shared<frontend::DesktopActivity>();
  session.activityObject = printer.Wrap(desktop);
  Session game(session);
  if (!game.started()) return result;
  result.started = true;
  engine::ui::PointerRoute::Attach(game.runtime());
  {
    ProductWalk walk;
    // Holds `walk` by reference while `printer` lives on past this block, hence the reset at the
    // end.
    printer.onEvent = [&](const std::string& e) { walk.OnEvent(e); };
    TransferPacer transfers(engine::Http::Of(game.runtime()));
    for (int i = 0; i < options.maxFrames && !walk.done(); ++i) {
      transfers.BeforeFrame();
      walk.BeforeFrame(session.frameStep);
      desktop->Tick(session.frameStep);
      // Asked after Tick, so the block matches the video state of the frame about to be stepped.
      engine::ui::PointerRoute::SetBlocked(desktop->videoPlaying());
      game.Step();
      walk.AfterFrame();
      if (options.afterFrame) options.afterFrame();
    }
    // Logged before errors() is read, so running out of frames counts in the result.
    if (!walk.done()) engine::Log::Error("the walk did not finish within " + std::to_string(options.maxFrames) + " frames");
    result.finished = walk.done();
    result.frames = engine::Time::frameCount;
    result.errors = walk.errors();
    result.summary = walk.SummaryLine();
    out << result.summary << std::endl;
    game.Shutdown();
    printer.onEvent = nullptr;
  }
  return result;
}

}  // namespace kelvora::app::walk
