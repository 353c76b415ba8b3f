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
  // Path of "name.type" (type may be empty, or already in the name; a leading "." of the
  // type is ignored), searched in the bundle folder; files and folders both count; nothing
  // when missing. An empty name with a type gives the first such file (sorted). Names or
  // types with "/", "..", or NUL are refused (nothing, and a log line).
  std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;
  // The same, searched in a sub-folder of the bundle ("images", "a/b"; no "..", not absolute).
  std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                             const std::string& subdirectory) const;
  // A nested resource bundle "<name>.bundle" ("Res" gives "Res.bundle"), or nothing.
  std::optional<Bundle> resourceBundle(const std::string& name) const;
  // The information dictionary (Info.plist), an empty object when missing or unreadable.
  Value infoDictionary() const;
  std::optional<Value> objectForInfoDictionaryKey(const std::string& key) const;
  // Entries of a sub-folder, recursively, as paths relative to it, in a stable order:
  // depth first, each folder's entries sorted by name, a folder before its contents
  // ("a", "a/b", "a.txt"). Hidden files count; symbolic links are listed, not followed.
  // Empty when the folder is missing or the relative path is refused ("..", absolute, NUL).
  std::vector<std::string> recursiveListing(const std::string& relativeFolder) const;
  bool folderExists(const std::string& relativeFolder) const;

 private:
  std::string path_;
};

}  // namespace zentu
