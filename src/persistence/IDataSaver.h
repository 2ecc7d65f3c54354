#pragma once
#include <memory>
#include <string>
#include <string_view>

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
};

}  // namespace Kelvora::GameSave
