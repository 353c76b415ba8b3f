/*
 * Keeps a key-value store in memory as an object Value, loaded from "<data
 * folder>/Preferences/standard.plist" when the singleton is built and written back only by
 * synchronize(). Setters mark the store dirty; synchronize writes when it is dirty or the file is
 * missing. Typed getters convert across kinds: text is parsed leniently, bools read as 1 or 0,
 * doubles are truncated and clamped, and a missing or unconvertible value reads as empty, 0 or
 * false. A file that does not parse as a dictionary is renamed aside and the store starts empty.
 */
#include "platform/UserDefaults.h"

#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "platform/Plist.h"
#include "platform/Runtime.h"
#include "platform/Singleton.h"

namespace zentu {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "standard.plist";

// The same six blanks as isspace in the "C" locale, whatever the current locale is.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Text read as an integer: leading blanks, an optional sign, then decimal digits; stops at
// the first other character; saturates on overflow.
long long integerOfText(const std::string& text) {
  // E.g. "  -12abc" gives -12 and "99999999999999999999" gives the long long maximum.
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned long long magnitude = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    // Tested before multiplying, since magnitude * 10 + digit could pass the unsigned maximum;
    // after an overflow the remaining digits are consumed but not added.
    if (magnitude > (std::numeric_limits<unsigned long long>::max() - digit) / 10) {
      overflow = true;
    } else {
      magnitude = magnitude * 10 + digit;
    }
  }
  // The negative limit is one more than the maximum because the magnitude of the long long minimum
  // is the maximum plus one.
  const unsigned long long limit = negative ? static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1
                                            : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  if (overflow || magnitude > limit) magnitude = limit;
  // Negating the limit would overflow, so a negative at the limit returns the minimum directly.
  if (negative) return magnitude == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(magnitude);
  return static_cast<long long>(magnitude);
}

// Text read as a double: a leading decimal number (no hex, no inf or nan), 0 otherwise.
double doubleOfText(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  size_t end = i;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  // Without a digit in the mantissa, text such as "-" or "." reads as 0; ".5" counts and gives
  // 0.5.
  bool digits = false;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end, digits = true;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end, digits = true;
  }
  if (!digits) return 0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t exp = end + 1;
    if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
    // The exponent is kept only when a digit follows, so "1e" reads as 1 and "1e5x" as 100000.
    if (exp < text.size() && std::isdigit(static_cast<unsigned char>(text[exp]))) {
      while (exp < text.size() && std::isdigit(static_cast<unsigned char>(text[exp]))) ++exp;
      end = exp;
    }
  }
  const std::string number = text.substr(i, end - i);
  // strtod sees only the cut text, made of sign, digits, point and exponent.
  return std::strtod(number.c_str(), nullptr);
}

// Text read as a bool: after blanks, an optional sign and leading zeros, true on
// 'Y', 'y', 'T', 't' or a digit 1-9.
bool boolOfText(const std::string& text) {
  // E.g. "00y" is true, while "-0" and "0.5" are false, the latter because '.' follows the zeros.
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

long long integerOfDouble(double d) {
  if (std::isnan(d)) return 0;
  // This constant rounds to 2^63 as a double, so every value the cast could not hold is clamped;
  // the rest truncate toward zero, -2.7 giving -2.
  if (d >= 9223372036854775807.0) return std::numeric_limits<long long>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<long long>::min();
  return static_cast<long long>(d);
}

std::string textOfDouble(double d) {
  char buffer[64];
  // to_chars without a format gives the shortest text that reads back to the same double, e.g.
  // "0.1".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  return std::string(buffer, result.ptr);
}

}  // namespace

UserDefaults& UserDefaults::standard() { return Singleton<UserDefaults>::instance(); }

// The path is fixed at construction; a reset drops the singleton, so the next standard() reads
// from the new data folder.
UserDefaults::UserDefaults() : path_(Runtime::dataFolder() + "/Preferences/" + kFileName) { load(); }

std::string UserDefaults::filePath() const { return path_; }

void UserDefaults::load() {
  // Cleared first so every early return below leaves an empty store.
  values_ = Value::object();
  const fs::path file(path_);
  std::error_code ec;
  // Temporary files left by a write that never finished (a crash) go.
  for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(std::string(kFileName) + ".tmp-", 0) == 0) fs::remove(entry.path(), ec);
  }
  int code = 0;
  std::string reason;
  auto bytes = fileutil::readFile(path_, &code, &reason);
  if (!bytes) {
    // A missing file is the normal first-run case and is not logged.
    if (code != ENOENT) logLine("UserDefaults: cannot read " + path_ + ": " + reason + "; reading as empty");
    return;
  }
  auto parsed = plist::parse(*bytes);
  // A property list whose top level is not a dictionary is also treated as corrupt.
  if (parsed && parsed->is_object()) {
    values_ = std::move(*parsed);
    return;
  }
  // Corrupt: keep it aside for inspection, start empty.
  const long long stamp = static_cast<long long>(Runtime::clock().now());
  std::string aside = path_ + ".corrupt-" + std::to_string(stamp);
  // The stamp is whole seconds of the runtime clock; an existing name gets a counter, e.g.
  // "standard.plist.corrupt-1000", then "standard.plist.corrupt-1000-1".
  for (int n = 1; fs::exists(aside, ec); ++n) aside = path_ + ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
  fs::rename(path_, aside, ec);
  if (ec) {
    logLine("UserDefaults: " + path_ + " is not a property list and could not be moved aside (" + ec.message() +
            "); reading as empty");
  } else {
    logLine("UserDefaults: " + path_ + " is not a property list; moved aside to " + aside + "; reading as empty");
  }
}

std::optional<Value> UserDefaults::objectForKey(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // Returns a copy, not a reference into the store.
  return *it;
}

void UserDefaults::setObject(const std::string& key, const Value& value) {
  // Null or discarded values remove the key, so the store never holds a null.
  if (value.is_null() || value.is_discarded()) {
    removeObject(key);
    return;
  }
  values_[key] = value;
  dirty_ = true;
}

void UserDefaults::removeObject(const std::string& key) {
  // Removing an absent key leaves dirty_ unchanged.
  if (values_.erase(key) > 0) dirty_ = true;
}

std::string UserDefaults::stringForKey(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  // Arrays, objects and other kinds fall through to "".
  if (it->is_boolean()) return it->get<bool>() ? "1" : "0";
  if (it->is_number_integer()) return it->dump();
  if (it->is_number_float()) return textOfDouble(it->get<double>());
  return "";
}

long long UserDefaults::integerForKey(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  if (it->is_string()) return integerOfText(it->get<std::string>());
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  // Checked before the signed case, which would also match an unsigned number.
  if (it->is_number_unsigned()) return static_cast<long long>(it->get<unsigned long long>());
  if (it->is_number_integer()) return it->get<long long>();
  if (it->is_number_float()) return integerOfDouble(it->get<double>());
  return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  if (it->is_string()) return doubleOfText(it->get<std::string>());
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  // Covers integers and floats alike, converted to double.
  if (it->is_number()) return it->get<double>();
  return 0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  if (it->is_string()) return boolOfText(it->get<std::string>());
  if (it->is_boolean()) return it->get<bool>();
  // Floats compare directly so 0.5 is true; integers go through integerForKey.
  if (it->is_number_float()) return it->get<double>() != 0;
  if (it->is_number()) return integerForKey(key) != 0;
  return false;
}

void UserDefaults::setString(const std::string& key, const std::string& value) { setObject(key, Value(value)); }
void UserDefaults::setInteger(const std::string& key, long long value) { setObject(key, Value(value)); }
void UserDefaults::setDouble(const std::string& key, double value) { setObject(key, Value(value)); }
void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, Value(value)); }

bool UserDefaults::synchronize() {
  std::error_code ec;
  // A clean store is still written when the file is missing, so the first synchronize creates the
  // file even for an empty store.
  if (!dirty_ && fs::exists(path_, ec)) return true;
  const std::string folder = fs::path(path_).parent_path().string();
  std::string error;
  if (!fileutil::makeFolders(folder)) {
    logLine("UserDefaults: cannot create " + folder);
    return false;
  }
  // On failure dirty_ stays set, so a later synchronize tries again.
  if (!plist::writeFileAtomic(path_, values_, 0644, &error)) {
    logLine("UserDefaults: synchronize failed: " + error);
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace zentu
