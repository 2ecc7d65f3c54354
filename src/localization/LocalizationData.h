#pragma once
#include <string>
#include <vector>

#include "engine/reflect/Describe.h"

namespace Kelvora::Localization {

/// One text of a table: the lookup key and the text shown.
struct LocalizationItem {
  KV_RECORD(LocalizationItem)
  std::string key;
  std::string value;
};

/// A localization table as its asset holds it: {"items": [{"key": .., "value": ..}, ...]}.
struct LocalizationData {
  KV_RECORD(LocalizationData)
  std::vector<LocalizationItem> items;
};

}  // namespace Kelvora::Localization
