// Text from a server is bounded before it reaches a toast, a label or a log
// line: a message of any length costs the same to show. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zentu {

// Characters of a server message worth showing; a longer one is cut.
inline constexpr std::size_t kMessageCharacterLimit = 500;

// The text itself when it has at most maxCharacters characters (UTF-8 code
// points; a stray byte counts as one); otherwise its first maxCharacters
// characters followed by "…". A character is never split.
std::string boundedText(std::string_view text, std::size_t maxCharacters = kMessageCharacterLimit);

}  // namespace zentu
