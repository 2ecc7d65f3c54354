#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// An immutable string kept once for all its holders: the thousands of objects of a crowd share
/// one "Bot" and one "Untagged" instead of a copy each. One pointer wide.
class SharedName {
 public:
  SharedName() = default;
  explicit SharedName(std::string_view text);
  SharedName(const SharedName& other);
  SharedName& operator=(const SharedName& other);
  ~SharedName();

  const std::string& str() const { return entry_ ? entry_->text : Empty(); }
  bool operator==(std::string_view text) const { return str() == text; }

 private:
  struct Entry {
    std::string text;
    size_t refs;
  };
  static const std::string& Empty();
  void Release();
  Entry* entry_ = nullptr;  // null for the empty text
};

}  // namespace engine
