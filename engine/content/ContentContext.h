#pragma once
// Reading inside one content file: where the read stands (file, object path, field path) and
// how problems are recorded. Internal to engine/content.
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Problem.h"
#include "engine/reflect/Codec.h"

namespace engine {

class ContentContext : public ReadContext {
 public:
  explicit ContentContext(std::string file, std::vector<Problem>* problems = nullptr) : problems_(problems) {
    source = std::move(file);
    strictFields = true;
  }

  std::string object;  // object path inside the file

  /// Records a problem at the current place (the field path in `path`).
  void Add(std::string message) { Record(FieldPath(), std::move(message)); }
  /// Records a problem at `field` below the current place.
  void Add(const std::string& field, std::string message) {
    std::string at = FieldPath();
    Record(at.empty() ? field : field.empty() ? at : at + (field[0] == '[' ? "" : ".") + field, std::move(message));
  }
  /// Records a problem at exactly this field path.
  void Record(std::string field, std::string message) {
    Problem p{source, object, std::move(field), std::move(message)};
    if (problems_) problems_->push_back(p);
    Assets::Report(p);
  }

  /// Runs one read; a ReadError becomes a problem. Returns whether it read.
  template <class F>
  bool Try(F&& read) {
    try {
      read();
      return true;
    } catch (const ReadError& e) {
      Record(e.detail.empty() ? FieldPath() : e.field, e.detail.empty() ? e.what() : e.detail);
    } catch (const std::exception& e) {
      Add(e.what());
    }
    return false;
  }

  std::shared_ptr<void> ResolveAsset(const AssetQuery& query) override {
    std::string error;
    auto asset = Assets::LoadErased(query, error);
    if (!asset) Fail(error);
    return asset;
  }

  Object* ResolveRef(const RefQuery&) override {
    Fail("a reference {\"ref\": ...} only resolves inside a scene or template file");
  }
  Object* ResolveActionTarget(const ActionQuery&) override {
    Fail("an action target only resolves inside a scene or template file");
  }

 private:
  std::vector<Problem>* problems_;
};

/// Reads the keys of a record file into `self`, one problem per key that does not read; "$type"
/// must name the type or one derived from it.
void ReadRecordFields(const TypeInfo& type, void* self, const Json& j, ContentContext& ctx);

}  // namespace engine
