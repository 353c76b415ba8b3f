/*
 * Keeps one value per key in the platform keychain, wrapped in a JSON envelope that carries the
 * archiver name, a version and the value under "root". save removes any existing item and then
 * adds a new one, using the key as both service and account; load reads the item back and unwraps
 * the envelope, logging the reason when the bytes are not one.
 */
#include "channel/core/QNKeyChain.h"

#include "platform/Keychain.h"
#include "platform/Log.h"

namespace zentu {

namespace {
constexpr const char* kArchiver = "QNKeyedArchive";
}

Value QNKeyChain::getKeychainQuery(const std::string& key) {
  Value q = Value::object();
  q["class"] = "genp";
  q["service"] = key;
  q["account"] = key;
  q["accessible"] = "afterFirstUnlock";
  return q;
}

std::string QNKeyChain::archive(const Value& object) {
  Value a = Value::object();
  a["$archiver"] = kArchiver;
  a["$version"] = 1;
  a["root"] = object;
  // Indent -1 gives compact output, and the replace handler substitutes invalid UTF-8 instead of
  // throwing.
  return a.dump(-1, ' ', false, Value::error_handler_t::replace);
}

std::optional<Value> QNKeyChain::unarchive(const std::string& bytes, std::string* reason) {
  // Parsing without exceptions: malformed bytes come back as a discarded value, which is checked
  // next.
  Value a = Value::parse(bytes, nullptr, false);
  if (a.is_discarded()) {
    if (reason) *reason = "not a keyed archive";
    return std::nullopt;
  }
  if (!a.is_object() || !a.contains("$archiver") || a["$archiver"] != kArchiver || !a.contains("root")) {
    if (reason) *reason = "missing archiver or root object";
    return std::nullopt;
  }
  return a["root"];
}

void QNKeyChain::save(const std::string& key, const Value& data) {
  Keychain& kc = Keychain::shared();
  // Removing first means the add never meets an existing item for the same service and account.
  kc.remove(key, key);
  kc.save(key, key, archive(data));
}

std::optional<Value> QNKeyChain::load(const std::string& key) {
  std::optional<std::string> bytes = Keychain::shared().load(key, key);
  if (!bytes) return std::nullopt;
  std::string reason;
  std::optional<Value> v = unarchive(*bytes, &reason);
  if (!v) logLine("Unarchive of " + key + " failed: " + reason);
  return v;
}

void QNKeyChain::deleteKeyData(const std::string& key) { Keychain::shared().remove(key, key); }

}  // namespace zentu
