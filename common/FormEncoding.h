// The plain client's form encoding: pairs "k=v" joined by "&", keys sorted by
// their text; a nested dictionary's key "k[sub]", an array element "k[]";
// keys and values percent-escaped with the query-allowed set minus
// ":#[]@!$&'()*+,;=". Any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/Value.h"

namespace zentu {

std::string formEncode(const Value& parameters);
std::string percentEscape(std::string_view text);
// Decodes "a=1&b=2" into an object (used by the sandbox and tests); "+" is a space.
Value formDecode(std::string_view query);
std::string percentUnescape(std::string_view text);

}  // namespace zentu
