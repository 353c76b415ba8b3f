/*
 * Resolves resources inside a bundle folder. Every caller-given name, type or sub-folder first
 * passes the fileutil name checks, and only then is joined onto the bundle path and looked up on
 * disk. Folder reads are sorted, so type-only lookups and recursive listings give stable answers.
 * Info.plist is read afresh on each call, so nothing is cached between calls.
 */
#include "platform/Bundle.h"

#include <algorithm>
#include <filesystem>

#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "platform/Plist.h"
#include "platform/Runtime.h"

namespace zentu {
namespace {

namespace fs = std::filesystem;

// symlink_status does not follow links, so a dangling symbolic link still counts as present; an
// error counts as absent.
bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Unlike exists(), this follows links, so a link to a folder counts as a folder here.
bool isFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// An empty relative part gives the folder itself, and trailing slashes are trimmed: ("/b", "a/c/")
// gives "/b/a/c".
std::string joined(const std::string& folder, const std::string& relative) {
  if (relative.empty()) return folder;
  std::string out = folder;
  if (out.empty() || out.back() != '/') out.push_back('/');
  out += relative;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Returns names only, sorted by byte value, so "B" comes before "a". A folder that cannot be
// opened, or an error part way through, gives the names read so far.
std::vector<std::string> sortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Lists depth first, each entry before its contents. symlink_status keeps links to folders from
// being entered, which also rules out loops. Folders nested deeper than 64 levels are listed but
// not opened.
void listInto(const std::string& folder, const std::string& prefix, int depth, std::vector<std::string>& out) {
  if (depth > 64) return;
  for (const auto& name : sortedEntries(folder)) {
    const std::string relative = prefix.empty() ? name : prefix + "/" + name;
    out.push_back(relative);
    const std::string full = folder + "/" + name;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(full, ec))) listInto(full, relative, depth + 1, out);
  }
}

// A caller's name as a log shows it (a NUL as \0).
std::string printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\0') {
      out += "\\0";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

// Trailing slashes are dropped, except for a lone "/", so "Game.app/" and "Game.app" name the same
// bundle.
Bundle::Bundle(std::string path) : path_(std::move(path)) {
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
}

Bundle Bundle::mainBundle() { return Bundle(Runtime::bundlePath()); }

std::optional<Bundle> Bundle::atPath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos || !isFolder(path)) return std::nullopt;
  return Bundle(path);
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const {
  return pathForResource(name, type, "");
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& rawType,
                                                   const std::string& subdirectory) const {
  // ".png" and "png" are treated as the same type.
  const std::string type = !rawType.empty() && rawType.front() == '.' ? rawType.substr(1) : rawType;
  if ((!name.empty() && !fileutil::isSafeFileName(name)) || (!type.empty() && !fileutil::isSafeFileName(type)) ||
      !fileutil::isSafeRelativePath(subdirectory)) {
    logLine("Bundle: refused resource \"" + printable(name) + "\" of type \"" + printable(type) + "\" in \"" +
            printable(subdirectory) + "\"");
    return std::nullopt;
  }
  const std::string folder = joined(path_, subdirectory);
  // With no name, the result is the first sorted entry that ends in ".type" and is longer than it,
  // so an entry named exactly ".png" is skipped. An empty name and an empty type together give
  // nothing.
  if (name.empty()) {
    if (type.empty()) return std::nullopt;
    const std::string suffix = "." + type;
    for (const auto& entry : sortedEntries(folder)) {
      if (entry.size() > suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return folder + "/" + entry;
      }
    }
    return std::nullopt;
  }
  const std::string file = type.empty() ? name : name + "." + type;
  // ("icon", "png") looks for "icon.png". ("Info.plist", "plist") first tries "Info.plist.plist",
  // which misses, and then falls through to the suffix check below.
  if (exists(folder + "/" + file)) return folder + "/" + file;
  // The type already in the name ("Info.plist" of type "plist").
  const std::string suffix = "." + type;
  if (!type.empty() && name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 && exists(folder + "/" + name)) {
    return folder + "/" + name;
  }
  return std::nullopt;
}

std::optional<Bundle> Bundle::resourceBundle(const std::string& name) const {
  // A plain file named "<name>.bundle" is found by pathForResource but refused by the folder
  // check.
  auto path = pathForResource(name, "bundle");
  if (!path || !isFolder(*path)) return std::nullopt;
  return Bundle(*path);
}

Value Bundle::infoDictionary() const {
  // A plist whose root is not a dictionary also gives the empty object.
  auto value = plist::readFile(path_ + "/Info.plist");
  if (!value || !value->is_object()) return Value::object();
  return std::move(*value);
}

std::optional<Value> Bundle::objectForInfoDictionaryKey(const std::string& key) const {
  // Re-reads Info.plist for every key asked for and returns a copy of the value.
  Value info = infoDictionary();
  auto it = info.find(key);
  if (it == info.end()) return std::nullopt;
  return *it;
}

std::vector<std::string> Bundle::recursiveListing(const std::string& relativeFolder) const {
  std::vector<std::string> out;
  if (!fileutil::isSafeRelativePath(relativeFolder)) {
    logLine("Bundle: refused folder \"" + printable(relativeFolder) + "\"");
    return out;
  }
  const std::string folder = joined(path_, relativeFolder);
  // A missing folder, or a path that names a file, gives an empty list without a log line, unlike
  // a refused path.
  if (!isFolder(folder)) return out;
  listInto(folder, "", 0, out);
  return out;
}

bool Bundle::folderExists(const std::string& relativeFolder) const {
  return fileutil::isSafeRelativePath(relativeFolder) && isFolder(joined(path_, relativeFolder));
}

}  // namespace zentu
