// Password and token hashing of the sandbox.
//
// Passwords: PBKDF2-HMAC-SHA256 with a per-account random salt (16 bytes) and
// a modest iteration count stored beside the hash, so it can be raised later
// without breaking stored accounts. Random secrets (sign-in secrets, tokens)
// are 128-bit values and are stored as their plain SHA-256. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace zentu::sandbox {

struct PasswordHash {
  std::string salt;  // hex
  std::string hash;  // hex
  int iterations = 0;
};

// Iterations for new password hashes: enough to make a leaked database
// costly to brute-force, few enough for thousands of logins per second.
inline constexpr int kPasswordIterations = 64;

PasswordHash hashPassword(std::string_view password, int iterations = kPasswordIterations);
// Constant-time comparison against a stored hash; false for malformed stored values.
bool verifyPassword(std::string_view password, const std::string& saltHex, const std::string& hashHex, int iterations);
std::string sha256Hex(std::string_view data);
// Constant-time equality of two strings of the same length.
bool equalSecrets(std::string_view a, std::string_view b);

}  // namespace zentu::sandbox
