/*
 * Makes a uniquely named folder with mkdtemp and deletes it on destruction; a failure leaves the
 * path empty, which makes the destructor skip the removal.
 */
#include "app/ScratchFolder.h"

#include <stdlib.h>

#include <system_error>

namespace kelvora::app {

ScratchFolder::ScratchFolder(const std::string& prefix) {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / (prefix + "-XXXXXX")).string();
  if (ec) return;
  if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace kelvora::app
