/*
 * Describes the table records to the reflection layer, which LocalizationManager uses to read them
 * from JSON by these field names.
 */
#include "localization/LocalizationData.h"

namespace Kelvora::Localization {

KV_DESCRIBE_RECORD(LocalizationItem, "Kelvora.Localization.LocalizationItem") {
  type.Field("key", &LocalizationItem::key);
  type.Field("value", &LocalizationItem::value);
}

KV_DESCRIBE_RECORD(LocalizationData, "Kelvora.Localization.LocalizationData") {
  type.Field("items", &LocalizationData::items);
}

}  // namespace Kelvora::Localization
