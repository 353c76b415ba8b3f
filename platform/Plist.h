// Property lists: read XML or binary plists into a Value, write XML.
// Dictionaries become objects (key order as in the file), arrays arrays,
// strings, integers, reals and booleans their JSON kinds; dates become their
// ISO-8601 text ("2023-11-14T22:13:20Z") and data its Base64 text. Integers
// are read as signed 64-bit. A binary plist's UID becomes {"CF$UID": n}, as
// the XML form writes it. A string or key holding a NUL character cannot be
// written (libplist takes text as C strings): such a file is not read (nothing)
// and such a value is not written (empty output, or false with the reason).
// Deeper nesting than 256 levels is refused both ways, and so is a binary plist
// of more than 100,000 nodes once its shared objects are copied out. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace zentu::plist {

// Parses plist bytes (XML or binary); nothing when they are not a property list.
std::optional<Value> parse(const std::string& bytes);
// Reads a file; nothing when missing or unreadable or not a property list.
std::optional<Value> readFile(const std::string& path);
// XML plist text of a value (null is written as an empty string, a binary
// Value as <data>).
std::string toXml(const Value& value);
// Binary plist bytes of a value (same mapping as toXml).
std::string toBinary(const Value& value);
// Writes atomically: temporary file in the same folder, fsync, then rename.
bool writeFileAtomic(const std::string& path, const Value& value);
// The same with the file's mode (0600 for secrets); `error` says why it failed.
bool writeFileAtomic(const std::string& path, const Value& value, unsigned mode, std::string* error = nullptr);

// Base64 as plists store data (standard alphabet, padded). Decoding skips
// whitespace and gives nothing for anything else that is not Base64.
std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace zentu::plist
