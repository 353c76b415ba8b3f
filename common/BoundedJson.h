// JSON from outside the process, read and written without letting its
// nesting drive the stack: replies are parsed only up to a nesting depth no
// real reply reaches, and values are written as text without recursion.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace zentu {

// Nesting of arrays and objects a reply may have ({"a":[1]} has 2).
inline constexpr std::size_t kReplyNestingLimit = 64;

// Deepest nesting of arrays and objects in JSON text (brackets inside strings
// do not count); stops counting once past maxDepth. Never fails: text that is
// not JSON gives some depth and fails later when parsed.
std::size_t jsonNestingDepth(std::string_view text, std::size_t maxDepth = kReplyNestingLimit);

// The value of JSON text nested at most maxDepth levels, or nothing. On
// failure *error (when given) says why, in at most a few hundred characters.
std::optional<Value> parseReplyJson(std::string_view text, std::string* error = nullptr,
                                    std::size_t maxDepth = kReplyNestingLimit);

// Compact JSON text of any value, however deep: the text
// Value::dump(-1, ' ', false, replace) gives, without recursion.
std::string jsonText(const Value& value);

}  // namespace zentu
