// Property lists: read XML or binary plists into a Value, write XML.
// Dictionaries become objects (key order as in the file), arrays arrays,
// strings, integers, reals and booleans their JSON kinds; dates become their
// ISO-8601 text and data its Base64 text. Any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/Value.h"

namespace zentu::plist {

// Parses plist bytes (XML or binary); nothing when they are not a property list.
std::optional<Value> parse(const std::string& bytes);
// Reads a file; nothing when missing or unreadable or not a property list.
std::optional<Value> readFile(const std::string& path);
// XML plist text of a value (null is written as an empty string).
std::string toXml(const Value& value);
// Writes atomically: temporary file in the same folder, fsync, then rename.
bool writeFileAtomic(const std::string& path, const Value& value);

}  // namespace zentu::plist
