// `kelvora save dump|verify`: reads a save as the game would, for a given data folder and device.
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/Command.h"
#include "engine/json/Json.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "persistence/EncryptedJsonSaver.h"
#include "persistence/GameSave.h"

namespace kelvora::app {

namespace {

using Kelvora::GameSave::EncryptedJsonSaver;
using Kelvora::GameSave::GameSave;
using Kelvora::GameSave::JsonSaver;

// Process exit codes. kUnreadable also covers a data path that is not a folder and a device
// identifier that is absent or cannot be read.
enum Exit { kLoads = 0, kMissing = 1, kUnreadable = 2 };

class SaveCommand : public Command {
 public:
  // Allowing zero subcommands lets a missing or misspelt action reach Run, which words the error
  // itself. Both subcommands bind to the same common options, so Run need not care which one was
  // given.
  void Setup(CLI::App& sub, CommonOptions& common) override {
    sub.require_subcommand(0, 1);
    // Anything else in the action's place is named in the error, not "a subcommand is required".
    sub.add_option("action", action_)->group("");
    dump_ = sub.add_subcommand("dump", "Print the decrypted save as JSON on standard output");
    verify_ = sub.add_subcommand("verify", "Check that the save loads: exit 0 when it does, 1 when there is none, 2 when it cannot be read");
    AddCommonOptions(*dump_, common, kDataDir | kContent | kDeviceId);
    AddCommonOptions(*verify_, common, kDataDir | kContent | kDeviceId);
  }

  // The data path and the device identifier are set on the engine before Dump or Verify creates a
  // saver, because decryption depends on the identifier.
  int Run(const CommonOptions& common) override {
    if (!dump_->parsed() && !verify_->parsed()) {
      if (action_.empty()) std::cerr << "kelvora save: say what to do: dump or verify\n";
      else std::cerr << "kelvora save: \"" << action_ << "\" is not something save does: use dump or verify\n";
      return kUsageError;
    }
    if (!common.dataDir.empty()) {
      // A mistyped folder is reported, not created.
      std::error_code ec;
      // The error_code overloads do not throw. A path that cannot be examined gives false in both
      // checks and so ends as "no folder" with exit code 1.
      if (std::filesystem::exists(common.dataDir, ec) && !std::filesystem::is_directory(common.dataDir, ec)) {
        std::cerr << "kelvora save: the data folder \"" << common.dataDir << "\" is not a folder\n";
        return kUnreadable;
      }
      if (!std::filesystem::is_directory(common.dataDir, ec)) {
        std::cout << "no save: there is no folder \"" << common.dataDir << "\"\n";
        return kMissing;
      }
      engine::Paths::SetPersistentDataPath(common.dataDir);
    } else {
      engine::Paths::SetPersistentDataPath(DefaultDataDir(common));
    }
    const auto file = JsonSaver::GetSaveFilename();
    // Tested before the identifier, so a folder holding neither save nor identifier reports a
    // missing save (1) and not an unreadable one (2).
    if (!engine::Files::Exists(file)) {
      std::cout << "no save at \"" << file.string() << "\"\n";
      return kMissing;
    }
    // An identifier from the command line wins, and the identifier file is then not looked at.
    if (!common.deviceId.empty()) {
      engine::Device::SetDeviceId(common.deviceId);
    } else {
      // Only read: making up or replacing an identifier here would lose the key of this save.
      const auto idFile = engine::Paths::persistentDataPath() / engine::Device::kDeviceIdFile;
      if (!engine::Files::Exists(idFile)) {
        std::cout << "no device identifier: this data folder has none, pass --device-id\n";
        return kUnreadable;
      }
      try {
        engine::Device::SetDeviceId(engine::Device::ReadIdentifierFile(idFile));
      } catch (const std::exception& e) {
        std::cout << "no device identifier: " << e.what() << "; pass --device-id\n";
        return kUnreadable;
      }
    }
    // At most one subcommand can be parsed and having none was turned away above, so anything but
    // dump is verify.
    return dump_->parsed() ? Dump(file) : Verify(file);
  }

 private:
  // Prints the decrypted text as it was read; the parsed result serves only as a check and is
  // dropped. Failures go to standard error, so standard output carries nothing but the JSON.
  static int Dump(const std::filesystem::path& file) {
    try {
      EncryptedJsonSaver saver;
      std::string text = saver.ReadText();
      engine::ParseJson(text, file.string());  // garbage from a lucky wrong key never passes as a save
      std::cout << text << "\n";
      return kLoads;
    } catch (const std::exception& e) {
      std::cerr << Reason(e) << "\n";
      return kUnreadable;
    }
  }

  // Stricter than Dump: the text must also fit the fields of GameSave, so valid JSON with a value
  // of the wrong kind can be dumped but fails here. The verdict is this command's output, so
  // failures go to standard output too.
  static int Verify(const std::filesystem::path& file) {
    try {
      GameSave save;
      EncryptedJsonSaver saver;
      saver.Load(save);
      std::cout << "save loads: \"" << file.string() << "\", player \"" << save.playerId() << "\", "
                << save.prefDictionary.size() << " prefs, " << save.itemDictionary.size() << " items, "
                << save.achievementDictionary.size() << " achievements\n";
      return kLoads;
    } catch (const std::exception& e) {
      std::cout << Reason(e) << "\n";
      return kUnreadable;
    }
  }

  // Turns an exception into a message by its type, and JSON errors further by phrases in their
  // text. Those phrases must match the wording of the JSON code; if it changes, the error falls
  // through to "a value does not fit the save".
  static std::string Reason(const std::exception& e) {
    std::string what = e.what();
    // The library's own words (error codes) mean nothing to whoever reads this.
    if (dynamic_cast<const engine::CryptoError*>(&e))
      return "save cannot be read: it was written for another device identifier (give the right one with --device-id), or the file is damaged";
    if (dynamic_cast<const engine::JsonError*>(&e)) {
      if (what.find("duplicate key") != std::string::npos) return "save cannot be read: duplicate keys: " + what;
      if (what.find("not valid JSON") != std::string::npos)
        return "save cannot be read: invalid JSON (a wrong device identifier gives this too, rarely): " + what;
      return "save cannot be read: a value does not fit the save: " + what;
    }
    return "save cannot be read: " + what;
  }

  // Catches a stray word: `save check` leaves "check" here for the error message.
  std::string action_;
  // Both are owned by the CLI app and kept so that Run can ask which one was parsed.
  CLI::App* dump_ = nullptr;
  CLI::App* verify_ = nullptr;
};

const bool kRegistered =
    RegisterCommand("save", "Print or check a save file for a device", [] { return std::make_unique<SaveCommand>(); });

}  // namespace

}  // namespace kelvora::app
