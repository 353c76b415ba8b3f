// Digests, Base64 and identifiers. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentu {

// 32 lower-case hex digits of the MD5 of the bytes.
std::string md5Hex(std::string_view bytes);
// Standard Base64 (RFC 4648). With lineLength > 0, CR LF after every lineLength
// characters when more follow (never at the end).
std::string base64Encode(std::string_view bytes, int lineLength = 0);
// Strict: no line breaks, spaces or other characters; correct padding; unused
// bits of the last character zero. Nothing otherwise.
std::optional<std::string> base64Decode(std::string_view text);
// A random UUID, upper-case, 8-4-4-4-12.
std::string randomUUID();
// n cryptographically random bytes as lower-case hex (2n digits).
std::string randomHex(std::size_t n);
// HMAC-SHA256 of data with key, lower-case hex.
std::string hmacSha256Hex(std::string_view key, std::string_view data);

}  // namespace zentu
