/*
 * Provides string helpers: timestamps and order numbers from the runtime clock, URL checking and
 * splitting, a digit check, and Unicode-aware trimming. nextCodePoint reads UTF-8 one code point
 * at a time; isURL uses it to reject invalid bytes, and trim uses it to keep them. Trimming takes
 * a predicate, blanks only or all White_Space, so both public trims share one walk.
 */
#include "common/StringUtils.h"

#include <openssl/rand.h>

#include <cstdint>
#include <cstdio>
#include <random>

#include "common/Crypto.h"
#include "platform/Runtime.h"

namespace zentu {
namespace {

// One code point from UTF-8 at s[i], advancing i; false when the bytes are not UTF-8.
bool nextCodePoint(std::string_view s, std::size_t& i, char32_t& out) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  // The lead byte decides the length; bytes 0x80 to 0xC1 and 0xF5 to 0xFF are not valid leads.
  // Example: C3 A9 decodes to (0x03 << 6) | 0x29 = 0xE9. Overlong three- and four-byte forms,
  // surrogates and values above 0x10FFFF are rejected. The caller must keep i below s.size().
  std::size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
  if (n == 0 || i + n > s.size()) return false;
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return false;
  i += n;
  out = cp;
  return true;
}

// Space separators and the tab.
bool isBlank(char32_t c) {
  return c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool isNewline(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// The Unicode White_Space property (what "\s" matches).
bool isWhiteSpace(char32_t c) { return isBlank(c) || isNewline(c); }

template <class Pred>
std::string trim(std::string_view s, Pred drop) {
  // Work on code points; bytes that are not UTF-8 are kept as they are.
  std::size_t start = 0;
  // Leading removal stops at the first kept code point or at the first invalid byte.
  while (start < s.size()) {
    std::size_t i = start;
    char32_t cp;
    if (!nextCodePoint(s, i, cp) || !drop(cp)) break;
    start = i;
  }
  std::size_t end = start;
  std::size_t i = start;
  // end tracks the end of the last kept code point, and each invalid byte counts as kept on its
  // own. Example with isBlank: "  a \n" gives "a \n", because a newline is not blank.
  while (i < s.size()) {
    char32_t cp;
    std::size_t before = i;
    if (!nextCodePoint(s, i, cp)) {
      i = before + 1;
      end = i;
      continue;
    }
    if (!drop(cp)) end = i;
  }
  return std::string(s.substr(start, end - start));
}

std::uint32_t random32() {
  std::uint32_t r = 0;
  // If the OpenSSL generator fails, std::random_device supplies the value instead.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&r), sizeof r) != 1) r = std::random_device{}();
  return r;
}

}  // namespace

std::string md5String(std::string_view s) { return md5Hex(s); }

std::string getNowTimeTimestamp() {
  char buf[64];
  // %.0f rounds to the nearest second: 100.6 prints as "101".
  std::snprintf(buf, sizeof buf, "%.0f", Runtime::clock().now());
  return buf;
}

std::string getOrderNumber() {
  char buf[96];
  // The suffix is 0 to 9999 without padding, so the order number's length varies. Example: a
  // random value of 9500 gives 10500 % 10000 = 500.
  std::uint32_t part = (random32() + 1000u) % 10000u;
  std::snprintf(buf, sizeof buf, "%.0f%u", Runtime::clock().now() * 1000.0, static_cast<unsigned>(part));
  return buf;
}

bool isURL(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] >= 'A' && s[i] <= 'z') ++i;
  // The scheme is a run of bytes in the range 'A' to 'z'. Everything after "://" must be valid
  // UTF-8 with no White_Space, and it may be empty.
  if (i == 0 || s.substr(i, 3) != "://") return false;
  i += 3;
  while (i < s.size()) {
    char32_t cp;
    if (!nextCodePoint(s, i, cp) || isWhiteSpace(cp)) return false;
  }
  return true;
}

URLParts splitURL(std::string_view url) {
  URLParts parts;
  std::string_view rest = url;
  // The fragment is cut before the query is looked for, so in "a?b#c?d" the query is "b". A query
  // is split off even when "://" is absent.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    parts.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  auto sep = rest.find("://");
  if (sep == std::string_view::npos) {
    parts.path = std::string(rest);
    return parts;
  }
  parts.scheme = std::string(rest.substr(0, sep));
  rest = rest.substr(sep + 3);
  auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (slash != std::string_view::npos) parts.path = std::string(rest.substr(slash));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    authority = close == std::string_view::npos ? authority.substr(1) : authority.substr(1, close - 1);
  } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    // A colon inside the host (the box app's "ZOL_QUICK&user&pass" may hold one) is
    // a port only when digits follow it.
    std::string_view port = authority.substr(colon + 1);
    bool digits = !port.empty() && port.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits) authority = authority.substr(0, colon);
  }
  parts.host = std::string(authority);
  return parts;
}

bool isNumber(std::string_view s) {
  if (s.empty()) return false;
  // Only the characters are checked, so "1.2.3" and "." both pass.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  return true;
}

std::string trimmedWhitespaceString(std::string_view s) { return trim(s, isBlank); }

std::string trimmedWhitespaceAndNewlineString(std::string_view s) { return trim(s, isWhiteSpace); }

}  // namespace zentu
