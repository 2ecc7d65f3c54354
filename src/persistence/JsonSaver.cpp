/*
 * Saves and loads the game record as one JSON file, passing the whole text through memory. Save
 * serialises the record and gives it to the writer from GetWriteStream, whose Close hands the
 * gathered text to Deliver; Load and ReadText go the other way through GetReadStream. Both stream
 * getters are virtual, so a derived saver can change the stored bytes without touching these
 * paths. WriteBehind knows the file by its path, so Deliver, TakeOutcome and Flush must agree on
 * GetSaveFilename.
 */
#include "persistence/JsonSaver.h"

#include <functional>

#include "engine/json/Json.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "persistence/GameSave.h"

namespace Kelvora::GameSave {

namespace fs = std::filesystem;
using engine::Files;
using engine::WriteBehind;

namespace {
class FileTextWriter : public TextWriter {
 public:
  explicit FileTextWriter(std::function<void(std::string)> deliver) : deliver_(std::move(deliver)) {}
  void Write(std::string_view text) override { text_.append(text); }
  // Text only gathers in memory until Close; a writer dropped before that leaves the old file as
  // it was.
  void Close() override { deliver_(std::move(text_)); }

 private:
  std::function<void(std::string)> deliver_;
  std::string text_;
};

class FileTextReader : public TextReader {
 public:
  explicit FileTextReader(fs::path path) : path_(std::move(path)) {}
  std::string ReadToEnd() override { return Files::ReadAllText(path_); }

 private:
  fs::path path_;
};
}  // namespace

fs::path JsonSaver::GetSaveFilename() { return Files::Join(engine::Paths::persistentDataPath(), s_Filename); }

fs::path JsonSaver::GetUnreadableFilename() {
  fs::path p = GetSaveFilename();
  p += ".unreadable";
  return p;
}

bool JsonSaver::KeepUnreadableAside() { return Files::MoveAside(GetSaveFilename(), GetUnreadableFilename()); }

void JsonSaver::Save(GameSave& save) {
  const std::string text = engine::ToJson(save);
  auto writer = GetWriteStream();
  writer->Write(text);
  writer->Close();
}

bool JsonSaver::SaveBehind(GameSave& save) {
  behind_ = true;
  // The flag must drop even when serialising or writing throws, or a later plain Save would go
  // through WriteBehind instead of straight to the file.
  try {
    Save(save);
  } catch (...) {
    behind_ = false;
    throw;
  }
  behind_ = false;
  return false;
}

void JsonSaver::Deliver(std::string bytes) {
  if (behind_) WriteBehind::Shared().Replace(GetSaveFilename(), std::move(bytes));
  else Files::WriteAllText(GetSaveFilename(), bytes);
}

WriteBehind::Outcome JsonSaver::TakeOutcome() {
  return WriteBehind::Shared().Take(GetSaveFilename());
}

void JsonSaver::Flush() { WriteBehind::Settle(GetSaveFilename()); }

bool JsonSaver::Load(GameSave& save) {
  // A missing file returns before the record is touched, so the caller keeps what it already had.
  if (!Files::Exists(GetSaveFilename())) return false;
  auto reader = GetReadStream();
  const std::string text = reader->ReadToEnd();
  engine::FromJsonOverwrite(text, save, GetSaveFilename().string());
  reader->Close();
  return true;
}

void JsonSaver::Delete() { Files::Delete(GetSaveFilename()); }

std::string JsonSaver::ReadText() {
  auto reader = GetReadStream();
  std::string text = reader->ReadToEnd();
  reader->Close();
  return text;
}

std::unique_ptr<TextWriter> JsonSaver::GetWriteStream() {
  // The lambda holds a bare this, so the writer must not outlive the saver.
  return std::make_unique<FileTextWriter>([this](std::string bytes) { Deliver(std::move(bytes)); });
}

std::unique_ptr<TextReader> JsonSaver::GetReadStream() { return std::make_unique<FileTextReader>(GetSaveFilename()); }

}  // namespace Kelvora::GameSave
