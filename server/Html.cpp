/*
 * Escapes text for the sandbox's pages and wraps a body into a full document. htmlEscape walks the
 * text, turns the five markup characters into entities and copies other bytes only as whole
 * well-formed UTF-8 sequences, putting U+FFFD for each byte that is not. htmlPage puts an
 * already-built body into a UTF-8 page with one shared style sheet.
 */
#include "server/Html.h"

namespace zentu::sandbox {

namespace {
// Length of the well-formed UTF-8 sequence at the start of s, or 0.
std::size_t utf8Length(std::string_view s) {
  // Callers pass non-empty text: byte(0) is read before any size check, which htmlEscape
  // guarantees by calling only with i inside the text.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = byte(0);
  // The lead byte sets the length; 0x80 to 0xC1 (continuation bytes and overlong two-byte leads)
  // and 0xF5 upward give 0.
  std::size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
  // A sequence cut off by the end of the text counts as malformed.
  if (n == 0 || n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  // No overlong forms, surrogates or values past U+10FFFF.
  if (n == 3 && ((c == 0xE0 && byte(1) < 0xA0) || (c == 0xED && byte(1) > 0x9F))) return 0;
  // F0 needs a second byte of at least 0x90 (else overlong) and F4 at most 0x8F (else past
  // U+10FFFF).
  if (n == 4 && ((c == 0xF0 && byte(1) < 0x90) || (c == 0xF4 && byte(1) > 0x8F))) return 0;
  return n;
}
}  // namespace

std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: {
        // For example "é" as C3 A9 is copied as two bytes, while a lone A9 becomes U+FFFD and the
        // loop moves on by one byte.
        std::size_t n = utf8Length(text.substr(i));
        if (n == 0) {
          out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
          ++i;
        } else {
          out.append(text.substr(i, n));
          i += n;
        }
        // continue skips the shared ++i, since i already moved past the sequence.
        continue;
      }
    }
    ++i;
  }
  return out;
}

std::string htmlPage(std::string_view title, std::string_view bodyHtml) {
  std::string page =
      "<!doctype html>\n<html lang=\"zh\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
  page += htmlEscape(title);
  page +=
      "</title><style>body{font-family:sans-serif;margin:1em;line-height:1.5}"
      "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:2px 6px;vertical-align:top;font-size:13px}"
      "pre{white-space:pre-wrap;word-break:break-all;margin:0;max-width:40em}</style></head><body>";
  // bodyHtml goes in as is; only the title is escaped here.
  page += bodyHtml;
  page += "</body></html>\n";
  return page;
}

}  // namespace zentu::sandbox
