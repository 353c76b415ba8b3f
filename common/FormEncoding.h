// The plain client's form encoding: pairs "k=v" joined by "&", keys sorted by
// their text; a nested dictionary's key "k[sub]", an array element "k[]";
// keys and values percent-escaped with the query-allowed set minus
// ":#[]@!$&'()*+,;=" (what stays: letters, digits and "-._~/?"). Values are
// their "%@" text; a null value gives the bare escaped key; empty nested
// dictionaries and arrays give nothing. Anything but a dictionary encodes to "".
// Any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/Value.h"

namespace zentu {

std::string formEncode(const Value& parameters);
std::string percentEscape(std::string_view text);
// Decodes "a=1&b=2" into an object of strings (used by the sandbox and tests);
// "+" is a space, "k[sub]" nests, "k[]" appends to an array, a bare key reads "",
// a later pair wins over an earlier one of the same key.
Value formDecode(std::string_view query);
std::string percentUnescape(std::string_view text);

}  // namespace zentu
