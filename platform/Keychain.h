// Generic-password items keyed by service and account, kept in a store of its
// own in the data folder ("<data folder>/Keychain/items.plist", mode 0600,
// written atomically). An unreadable store or item reads as absent and is
// logged; it never crashes. Main-queue only.
#pragma once

#include <optional>
#include <string>

namespace zentu {

class Keychain {
 public:
  static Keychain& shared();
  bool save(const std::string& service, const std::string& account, const std::string& data);
  std::optional<std::string> load(const std::string& service, const std::string& account);
  bool remove(const std::string& service, const std::string& account);
  std::string filePath() const;
  Keychain();
};

}  // namespace zentu
