// ZentuDataFunc: JSON text of request values and the publisher body coding
// (the shared scramble of common/BodyCoding.h with the shared code table).
// Pure functions, any thread (decodingJSON runs on the HTTP worker).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace zentu {

class ZentuDataFunc {
 public:
  // Compact JSON of a copy of the dictionary whose keys and non-string values are
  // replaced by their "%@" text; nothing for an absent (null) or non-dictionary value.
  static std::optional<std::string> dicToJson(const Value& dic);
  // The request body of a value; nothing (logged) when it cannot be serialised.
  static std::optional<std::string> codingJSON(const Value& json);
  // The value of a reply body; nothing for empty, wrongly coded or unparsable bodies.
  static std::optional<Value> decodingJSON(std::string_view data);
  // The text split into one-character strings (one per character).
  static std::vector<std::string> getArrayFromStr(std::string_view str);
  // The 64 entries of the code table.
  static std::vector<std::string> getArray();
};

}  // namespace zentu
