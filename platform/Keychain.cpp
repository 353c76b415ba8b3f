/*
 * Stores service/account items in one plist file, read whole before each operation and rewritten
 * whole after each change. save, load and remove go on only when readItems reports kReadable,
 * which covers a missing file (an empty list) and a malformed file it moved aside. save and remove
 * build a fresh array from what was read and hand it to writeItems, which makes the folder before
 * the atomic write.
 */
#include "platform/Keychain.h"

#include <cerrno>
#include <filesystem>

#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "platform/Plist.h"
#include "platform/Runtime.h"
#include "platform/Singleton.h"

namespace zentu {
namespace {

namespace fs = std::filesystem;

// Entries that are not objects, or lack either key, never match, so save and remove carry them
// over unchanged.
bool matches(const Value& item, const std::string& service, const std::string& account) {
  return item.is_object() && item.value("service", Value()) == service && item.value("account", Value()) == account;
}

}  // namespace

Keychain& Keychain::shared() { return Singleton<Keychain>::instance(); }

Keychain::Keychain() : path_(Runtime::dataFolder() + "/Keychain/items.plist") {}

std::string Keychain::filePath() const { return path_; }

Keychain::StoreState Keychain::readItems(Value& items) {
  items = Value::array();
  int code = 0;
  std::string reason;
  auto bytes = fileutil::readFile(path_, &code, &reason);
  if (!bytes) {
    // A missing store reads as an empty list, so the first save creates the file.
    if (code == ENOENT) return StoreState::kReadable;
    logLine("Keychain: cannot read the store " + path_ + ": " + reason);
    return StoreState::kUnavailable;
  }
  auto root = plist::parse(*bytes);
  if (root && root->is_object() && root->contains("items") && (*root)["items"].is_array()) {
    items = std::move((*root)["items"]);
    return StoreState::kReadable;
  }
  // Unparsable, or without an "items" array: the file is renamed so the next write cannot destroy
  // it. If now() gives 500, the name is items.plist.corrupt-500, then corrupt-500-1, corrupt-500-2
  // while names are taken.
  const long long stamp = static_cast<long long>(Runtime::clock().now());
  std::error_code ec;
  std::string aside = path_ + ".corrupt-" + std::to_string(stamp);
  for (int n = 1; fs::exists(aside, ec); ++n) aside = path_ + ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
  fs::rename(path_, aside, ec);
  // Reporting kUnavailable here keeps save from overwriting a store that still holds the old
  // bytes.
  if (ec) {
    logLine("Keychain: the store " + path_ + " is unreadable and could not be moved aside: " + ec.message());
    return StoreState::kUnavailable;
  }
  logLine("Keychain: the store " + path_ + " is unreadable; moved aside to " + aside + "; starting empty");
  return StoreState::kReadable;
}

bool Keychain::writeItems(const Value& items) {
  const std::string folder = fs::path(path_).parent_path().string();
  if (!fileutil::makeFolders(folder, 0700)) {
    logLine("Keychain: cannot create " + folder);
    return false;
  }
  Value root = Value::object();
  root["items"] = items;
  std::string error;
  if (!plist::writeFileAtomic(path_, root, 0600, &error)) {
    logLine("Keychain: cannot write the store: " + error);
    return false;
  }
  return true;
}

bool Keychain::save(const std::string& service, const std::string& account, const std::string& data) {
  Value items;
  if (readItems(items) != StoreState::kReadable) {
    logLine("Keychain: item not saved, the store is unavailable");
    return false;
  }
  // Every item with the same service and account is dropped, not only the first, and the new one
  // goes at the end.
  Value kept = Value::array();
  for (auto& item : items) {
    if (!matches(item, service, account)) kept.push_back(std::move(item));
  }
  Value item = Value::object();
  item["service"] = service;
  item["account"] = account;
  item["data"] = Value::binary(std::vector<std::uint8_t>(data.begin(), data.end()));
  kept.push_back(std::move(item));
  return writeItems(kept);
}

std::optional<std::string> Keychain::load(const std::string& service, const std::string& account) {
  Value items;
  if (readItems(items) != StoreState::kReadable) return std::nullopt;
  for (const auto& item : items) {
    if (!matches(item, service, account)) continue;
    auto data = item.find("data");
    std::optional<std::string> bytes;
    // Only the first matching item counts; a "data" entry that is missing, not a string, or fails
    // base64 decoding reads as absent.
    if (data != item.end() && data->is_string()) bytes = plist::base64Decode(data->get<std::string>());
    if (!bytes) {
      logLine("Keychain: the item for service \"" + service + "\" is unreadable; reading as absent");
      return std::nullopt;
    }
    return bytes;
  }
  return std::nullopt;
}

bool Keychain::remove(const std::string& service, const std::string& account) {
  Value items;
  if (readItems(items) != StoreState::kReadable) return false;
  Value kept = Value::array();
  bool removed = false;
  for (auto& item : items) {
    if (matches(item, service, account)) {
      removed = true;
    } else {
      kept.push_back(std::move(item));
    }
  }
  // Nothing matched: the file is left untouched and false tells the caller no item was there.
  if (!removed) return false;
  return writeItems(kept);
}

}  // namespace zentu
