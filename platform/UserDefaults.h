// The standard user defaults: a persisted dictionary of strings, numbers,
// booleans, arrays and dictionaries, kept in "<data folder>/Preferences/
// standard.plist". synchronize() writes it atomically (temporary file, then
// rename). A corrupt file is moved aside to "standard.plist.corrupt-<time>",
// reads as empty and is logged. Main-queue only.
#pragma once

#include <optional>
#include <string>

#include "platform/Value.h"

namespace zentu {

class UserDefaults {
 public:
  static UserDefaults& standard();

  // The stored value, or nothing when the key is absent.
  std::optional<Value> objectForKey(const std::string& key) const;
  void setObject(const std::string& key, const Value& value);  // a null value removes the key
  void removeObject(const std::string& key);

  // Typed reads with the platform's rules: absent or of another kind reads as ""/0/false.
  // As on the platform, a number reads as its text through stringForKey, and a string
  // is converted by the numeric and boolean reads ("12abc" reads 12, "YES"/"true"/"1" true).
  std::string stringForKey(const std::string& key) const;
  long long integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;
  void setString(const std::string& key, const std::string& value);
  void setInteger(const std::string& key, long long value);
  void setDouble(const std::string& key, double value);
  void setBool(const std::string& key, bool value);

  // Writes the file now; false (and a log line) when it could not. Changes that were
  // never synchronised are lost when the world resets (as in a crash).
  bool synchronize();
  const Value& dictionary() const { return values_; }
  std::string filePath() const;

  UserDefaults();

 private:
  void load();
  std::string path_;  // fixed when the defaults are created (the world's data folder)
  Value values_ = Value::object();
  bool dirty_ = false;
};

}  // namespace zentu
