// A small keychain wrapper for objects kept across reinstalls: a
// generic-password item whose service and account are both the key, holding a
// keyed archive of one value. Failures are not reported: a failed save is
// ignored, a failed or unreadable load yields nothing (an unreadable archive
// is logged). Main-queue only.
#pragma once

#include <optional>
#include <string>

#include "platform/Value.h"

namespace zentu {

class QNKeyChain {
 public:
  // The item's query: class, service, account and accessibility.
  static Value getKeychainQuery(const std::string& key);
  // Deletes any item for the key, then adds one holding the archived object.
  static void save(const std::string& key, const Value& data);
  // The unarchived object, or nothing.
  static std::optional<Value> load(const std::string& key);
  static void deleteKeyData(const std::string& key);

  // The archive format of one object (exposed for tests and tools).
  static std::string archive(const Value& object);
  // Nothing (with the reason) when the bytes are not an archive.
  static std::optional<Value> unarchive(const std::string& bytes, std::string* reason = nullptr);
};

}  // namespace zentu
