#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/Singleton.h"
#include "engine/base/Object.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/Coroutine.h"

namespace Kelvora::Utils {

/// A file's contents: its text for a text read, its bytes for a bytes read.
using FileBody = std::variant<std::string, std::vector<uint8_t>>;

/// Receives the result of a queued file read.
class IFileReadResponse {
 public:
  virtual ~IFileReadResponse() = default;
  virtual void OnFileRead(const FileBody& body) = 0;
};

enum class FileReadType { TEXT, BYTES };

struct FileReadRequest {
  std::string parentPath;
  std::string fileName;
  IFileReadResponse* response = nullptr;
  FileReadType type = FileReadType::TEXT;
  /// Set when the receiver is a scene object, so that a destroyed one is never called.
  engine::Ref<engine::Object> receiver;
};

/// Serves queued reads of local files, one at a time and at most one a frame.
class FileReader : public Singleton<FileReader> {
  KV_COMPONENT(FileReader)
 public:
  /// Shared by every instance and outliving them; entries leave it once served or dropped.
  static inline std::vector<std::shared_ptr<FileReadRequest>> requests;

  bool IsReady() const { return isReady; }
  void ReadText(const std::string& parentPath, const std::string& fileName, IFileReadResponse* response);
  void ReadBytes(const std::string& parentPath, const std::string& fileName, IFileReadResponse* response);

  void OnCreate() override;
  void OnUpdate() override;

 private:
  static void Enqueue(std::string parentPath, std::string fileName, IFileReadResponse* response, FileReadType type);
  std::shared_ptr<FileReadRequest> Fetch();
  engine::Coroutine Read(std::shared_ptr<FileReadRequest> request);
  void Finish(const std::shared_ptr<FileReadRequest>& request);

  bool isReady = false;
  size_t nextItem = 0;
  bool requesting = false;
};

}  // namespace Kelvora::Utils
