#include "common/BoundedText.h"

namespace zentu {
namespace {

// Bytes of the character at text[i]: a lead byte with the continuation bytes
// it announces (as many as follow), or a single stray byte.
std::size_t characterLength(std::string_view text, std::size_t i) {
  auto lead = static_cast<unsigned char>(text[i]);
  std::size_t wanted = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 1;
  std::size_t n = 1;
  while (n < wanted && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

std::string boundedText(std::string_view text, std::size_t maxCharacters) {
  // A text of at most maxCharacters bytes has at most that many characters.
  if (text.size() <= maxCharacters) return std::string(text);
  std::size_t i = 0;
  for (std::size_t characters = 0; i < text.size() && characters < maxCharacters; ++characters) {
    i += characterLength(text, i);
  }
  if (i >= text.size()) return std::string(text);
  std::string out(text.substr(0, i));
  out += "\xE2\x80\xA6";  // …
  return out;
}

}  // namespace zentu
