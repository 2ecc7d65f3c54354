#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>

#include "app/Command.h"

namespace kelvora::app {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

const char* ContentType(const fs::path& path) {
  const std::string ext = path.extension().string();
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

void Serve(const fs::path& path, httplib::Response& res) {
  if (auto body = ReadFile(path)) {
    res.status = 200;
    res.set_content(std::move(*body), ContentType(path));
  } else {
    res.status = 404;
  }
}

// A plain file name: no folders, no way up, nothing left encoded (the path arrives decoded once).
bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c == '%' || c < 0x20 || c == 0x7f) return false;
  return true;
}

// The step names a file, so only a small whole number is taken from the query.
bool IsStep(const std::string& step) {
  const size_t digits = step.size() - (step.starts_with('-') ? 1 : 0);
  if (digits == 0 || digits > 9) return false;
  return step.find_first_not_of("0123456789", step.size() - digits) == std::string::npos;
}

/// `kelvora devserver`: the ads-configuration and cross-promotion endpoints and their pictures,
/// served from JSON files on loopback for play and tests.
class DevServerCommand : public Command {
 public:
  void Setup(CLI::App& sub, CommonOptions& common) override {
    AddCommonOptions(sub, common, kContent);
    sub.add_option("--port", port_, "Port on 127.0.0.1 (0 picks a free one)")->check(CLI::Range(0, 65535));
    sub.add_option("--root", root_, "Folder of ads.json, spread*.json and files/ (default: <content>/devserver)");
  }

  int Run(const CommonOptions& common) override {
    std::error_code ec;
    const fs::path root = root_.empty() ? fs::path(ContentRoot(common)) / "devserver" : fs::path(root_);
    if (!fs::is_directory(root, ec)) {
      std::cerr << "kelvora devserver: " << root.string() << " is not a folder\n";
      return 1;
    }
    root_ = fs::canonical(root, ec).string();
    Routes();

    // The signals are taken by one waiting thread; every server thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const int port = port_ == 0 ? server_.bind_to_any_port(kHost) : (server_.bind_to_port(kHost, port_) ? port_ : -1);
    if (port <= 0) {
      std::cerr << "kelvora devserver: cannot listen on " << kHost << ":" << port_ << "\n";
      return 1;
    }
    Print("kelvora devserver: serving " + root_ + " on http://" + kHost + ":" + std::to_string(port));

    std::thread waiter([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      server_.stop();
    });
    const bool listened = server_.listen_after_bind();
    // Wakes the waiter if the server ended on its own; a signal already taken makes this a no-op.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    Print("kelvora devserver: stopped");
    return listened ? 0 : 1;
  }

 private:
  static constexpr const char* kHost = "127.0.0.1";

  void Routes() {
    const fs::path root = root_;
    server_.Get("/ads/update.php", [root](const httplib::Request&, httplib::Response& res) {
      Serve(root / "ads.json", res);
    });
    server_.Get("/spread/update.php", [root](const httplib::Request& req, httplib::Response& res) {
      const std::string step = req.get_param_value("spreadStep");
      fs::path file = root / "spread.json";
      std::error_code ec;
      if (IsStep(step) && fs::is_regular_file(root / ("spread-" + step + ".json"), ec))
        file = root / ("spread-" + step + ".json");
      Serve(file, res);
    });
    server_.Get(R"(/files/(.*))", [root](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
      const fs::path files = root / "files";
      std::error_code ec;
      // A link inside files/ must not lead out of it either.
      const fs::path real = fs::weakly_canonical(files / name, ec);
      const fs::path base = fs::weakly_canonical(files, ec);
      if (!IsPlainName(name) || ec || real.parent_path() != base) {
        res.status = 403;
        return;
      }
      Serve(real, res);
    });
    server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      // The raw target: the decoded path could carry line breaks into the log.
      const size_t q = req.target.find('?');
      const std::string path = req.target.substr(0, q);
      const std::string query = q == std::string::npos ? "-" : req.target.substr(q + 1);
      Print(req.method + " " + path + " " + (query.empty() ? "-" : query) + " " + std::to_string(res.status));
    });
  }

  void Print(const std::string& line) {
    std::lock_guard lock(printing_);
    std::cout << line << std::endl;
  }

  int port_ = 8089;
  std::string root_;
  httplib::Server server_;
  std::mutex printing_;
};

const bool kRegistered = RegisterCommand("devserver", "Serve the ads and cross-promotion endpoints on 127.0.0.1",
                                         [] { return std::make_unique<DevServerCommand>(); });

}  // namespace
}  // namespace kelvora::app
