// Bundles: a folder with resources. The main bundle is the game's folder given
// at start-up (Runtime bundle path); its "Info.plist" is the information
// dictionary. Nested bundles ("QNSDK.bundle") are bundles too. Any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace zentu {

class Bundle {
 public:
  explicit Bundle(std::string path);
  static Bundle mainBundle();
  // The bundle at a path, or nothing when the folder does not exist.
  static std::optional<Bundle> atPath(const std::string& path);

  const std::string& bundlePath() const { return path_; }
  // Path of "name.type" (type may be empty, or already in the name), searched in the
  // bundle folder; nothing when missing. Names with "..", NUL or an absolute path are refused.
  std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;
  // The information dictionary (Info.plist), an empty object when missing or unreadable.
  Value infoDictionary() const;
  std::optional<Value> objectForInfoDictionaryKey(const std::string& key) const;
  // Entries of a sub-folder, recursively, as paths relative to it, in a stable order
  // (sorted); empty when the folder is missing.
  std::vector<std::string> recursiveListing(const std::string& relativeFolder) const;
  bool folderExists(const std::string& relativeFolder) const;

 private:
  std::string path_;
};

}  // namespace zentu
