// Generic-password items keyed by service and account, kept in a store of its
// own in the data folder ("<data folder>/Keychain/items.plist", mode 0600, in a
// folder of mode 0700, written atomically). The store is an XML plist
// {"items": [{"service", "account", "data" (<data>)}]}, read afresh on every call.
// An unreadable store or item reads as absent and is logged (never the data);
// it never crashes. A store that is not a property list is moved aside
// ("items.plist.corrupt-<time>") and the keychain starts empty; a store that
// cannot be read at all (an I/O error) also refuses saves, so nothing is
// overwritten. Main-queue only.
#pragma once

#include <optional>
#include <string>

#include "platform/Value.h"

namespace zentu {

class Keychain {
 public:
  static Keychain& shared();
  // Replaces any item of the same service and account; false (and a log line) when not stored.
  bool save(const std::string& service, const std::string& account, const std::string& data);
  std::optional<std::string> load(const std::string& service, const std::string& account);
  // True when an item was there and is gone.
  bool remove(const std::string& service, const std::string& account);
  std::string filePath() const;
  Keychain();

 private:
  enum class StoreState { kReadable, kUnavailable };
  StoreState readItems(Value& items);
  bool writeItems(const Value& items);
  std::string path_;
};

}  // namespace zentu
