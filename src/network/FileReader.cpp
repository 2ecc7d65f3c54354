#include "network/FileReader.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace Kelvora::Utils {

KV_DESCRIBE(FileReader, "Kelvora.Utils.FileReader", engine::Component) {}

namespace {
// A receiver that was a scene object and has been destroyed since counts as none.
bool HasReceiver(const FileReadRequest& r) { return r.response && (!r.receiver.token() || r.receiver); }
}  // namespace

void FileReader::ReadText(const std::string& parentPath, const std::string& fileName, IFileReadResponse* response) {
  Enqueue(parentPath, fileName, response, FileReadType::TEXT);
}

void FileReader::ReadBytes(const std::string& parentPath, const std::string& fileName, IFileReadResponse* response) {
  Enqueue(parentPath, fileName, response, FileReadType::BYTES);
}

void FileReader::Enqueue(std::string parentPath, std::string fileName, IFileReadResponse* response, FileReadType type) {
  auto request = std::make_shared<FileReadRequest>();
  request->parentPath = std::move(parentPath);
  request->fileName = std::move(fileName);
  request->response = response;
  request->type = type;
  request->receiver = dynamic_cast<engine::Object*>(response);
  requests.push_back(std::move(request));
}

void FileReader::OnCreate() {
  Singleton::OnCreate();
  isReady = true;
}

void FileReader::OnUpdate() {
  if (requests.empty() || requesting) return;
  if (auto request = Fetch()) StartCoroutine(Read(std::move(request)));
}

std::shared_ptr<FileReadRequest> FileReader::Fetch() {
  const size_t count = requests.size();
  for (size_t examined = 1; examined <= count; ++examined) {
    if (nextItem >= requests.size()) nextItem = 0;
    if (auto item = requests[nextItem]) {
      nextItem = examined;
      return item;
    }
    ++nextItem;  // an empty slot must not hide the entries after it
  }
  return nullptr;
}

engine::Coroutine FileReader::Read(std::shared_ptr<FileReadRequest> request) {
  requesting = true;
  const std::string path = (std::filesystem::path(request->parentPath) / request->fileName).string();
  if (path.find("://") != std::string::npos) {
    // Packaged files behind a URL are not readable as local files; drop the request quietly.
    co_await engine::WaitForEndOfFrame{};
    Finish(request);
    co_return;
  }
  try {
    if (!engine::Files::Exists(path)) {
      engine::Log::Error("Cannot find file [" + path + "]");
    } else if (HasReceiver(*request)) {
      if (request->type == FileReadType::TEXT) request->response->OnFileRead(FileBody(engine::Files::ReadAllText(path)));
      else request->response->OnFileRead(FileBody(engine::Files::ReadAllBytes(path)));
    }
  } catch (const std::exception& e) {
    // A failed read or receiver drops this request only; the queue keeps moving.
    engine::Log::Error("reading [" + path + "] failed: " + e.what());
  }
  Finish(request);
}

void FileReader::Finish(const std::shared_ptr<FileReadRequest>& request) {
  auto it = std::find(requests.begin(), requests.end(), request);
  if (it != requests.end()) requests.erase(it);
  requesting = false;
}

}  // namespace Kelvora::Utils
