// Password and token hashing of the sandbox.
//
// Passwords: PBKDF2-HMAC-SHA256 with a per-account random salt (16 bytes) and
// the iteration count (a setting) stored beside the hash, so the cost can be
// raised later without breaking stored accounts. Random secrets (sign-in
// secrets, tokens, signs) are 128-bit values and are stored as their plain
// SHA-256. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace zentu::sandbox {

struct PasswordHash {
  std::string salt;  // hex
  std::string hash;  // hex
  int iterations = 0;
};

PasswordHash hashPassword(std::string_view password, int iterations);
// Constant-time comparison against a stored hash; false for malformed stored values.
bool verifyPassword(std::string_view password, const std::string& saltHex, const std::string& hashHex, int iterations);
// As long as verifyPassword against a stored hash of that cost; always false
// (for unknown accounts, so they answer after the same work).
void burnPasswordCheck(std::string_view password, int iterations);
std::string sha256Hex(std::string_view data);
// Constant-time equality of two strings of the same length.
bool equalSecrets(std::string_view a, std::string_view b);

}  // namespace zentu::sandbox
