// Checks of text the page sends (typed text, product and role names): length
// in characters and no control characters. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>

namespace zentu::simulator {

// Characters of UTF-8 text (a stray byte counts as one).
inline std::size_t characterCount(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

inline bool hasControlCharacters(const std::string& s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// 1 to maxCharacters characters, none of them a control character.
inline bool isPlainText(const std::string& s, std::size_t maxCharacters) {
  return !s.empty() && characterCount(s) <= maxCharacters && !hasControlCharacters(s);
}

}  // namespace zentu::simulator
