#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/Files.h"

namespace Kelvora::GameSave {

class GameSave;

/// Where a saver writes the record's text. Close puts the text in place; a writer dropped
/// without Close leaves the previous file as it was.
class TextWriter {
 public:
  virtual ~TextWriter() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void Close() = 0;
};

/// Where a saver reads the record's text from.
class TextReader {
 public:
  virtual ~TextReader() = default;
  /// The whole UTF-8 text, a leading byte-order mark skipped.
  virtual std::string ReadToEnd() = 0;
  virtual void Close() {}
};

/// Writes and reads the save record.
class IDataSaver {
 public:
  virtual ~IDataSaver() = default;
  /// Throws when the record cannot be written; the previous file then stays as it was.
  virtual void Save(GameSave& save) = 0;
  /// False when there is no file (the record is untouched); throws when there is one that
  /// cannot be read back.
  virtual bool Load(GameSave& save) = 0;
  virtual void Delete() = 0;

  /// Save without waiting for the disk: the record is turned into the file's bytes now and put in
  /// place on the disk writer's thread. Returns false when the write was handed over (its outcome
  /// comes from TakeOutcome), true when it was made before returning (this default).
  virtual bool SaveBehind(GameSave& save) {
    Save(save);
    return true;
  }
  /// What became of the writes handed over by SaveBehind since the last call.
  virtual engine::WriteBehind::Outcome TakeOutcome() { return {}; }
  /// Blocks until the writes handed over by SaveBehind have finished.
  virtual void Flush() {}
};

}  // namespace Kelvora::GameSave
