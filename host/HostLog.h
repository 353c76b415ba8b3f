// Log lines of the host-facing layer: every line starts with "ZentuLog:", and
// values are rendered with their secrets (tokens, signs, passwords, id-card
// numbers) masked. Internal to the host layer. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/Value.h"

namespace zentu::hostlog {

// Writes "ZentuLog:" followed by the text, the whole line cut at 4000 characters.
void line(std::string_view text);
// A copy of the value with every secret masked, at any depth (no recursion);
// JSON text held in a string (such as "extrasparams") is masked inside too,
// when it parses within the reply nesting limit.
Value masked(const Value& v);
// "%@" text of the masked value, every string in it cut at 500 characters.
std::string text(const Value& v);

}  // namespace zentu::hostlog
