#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "persistence/IDataSaver.h"

namespace Kelvora::GameSave {

/// The record as plain compact JSON (UTF-8, no byte-order mark) in "kelvora.sav" in the
/// persistent data folder. Every write replaces the file atomically.
class JsonSaver : public IDataSaver {
 public:
  static inline const std::string s_Filename = "kelvora.sav";

  void Save(GameSave& save) override;
  bool Load(GameSave& save) override;
  void Delete() override;
  bool SaveBehind(GameSave& save) override;
  engine::WriteBehind::Outcome TakeOutcome() override;
  void Flush() override;

  /// The save's text as this saver reads it (decrypted, for the encrypted saver). Throws when
  /// there is no file or it cannot be read.
  std::string ReadText();

  static std::filesystem::path GetSaveFilename();
  /// Where an unreadable save is kept for recovery: "kelvora.sav.unreadable" beside it.
  static std::filesystem::path GetUnreadableFilename();
  /// Moves the save to GetUnreadableFilename(), replacing an older one; returns false when there
  /// was no save. Throws engine::FileError when it cannot.
  static bool KeepUnreadableAside();

 protected:
  virtual std::unique_ptr<TextWriter> GetWriteStream();
  virtual std::unique_ptr<TextReader> GetReadStream();
  /// Puts a finished file in place: at once, or through the disk writer during SaveBehind.
  void Deliver(std::string bytes);

 private:
  bool behind_ = false;
};

}  // namespace Kelvora::GameSave
