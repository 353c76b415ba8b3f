/*
 * Hashes passwords with PBKDF2-HMAC-SHA256 over a 16-byte random salt and stores the 32-byte key
 * as lowercase hex. Also provides SHA-256 hex digests and constant-time comparisons. toHex and
 * fromHex convert between the stored hex and the raw bytes that derive and the comparisons work
 * on.
 */
#include "server/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace zentu::sandbox {

namespace {
std::string toHex(const unsigned char* data, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    // Each byte gives two digits, high nibble first, so 0x5a becomes "5a".
    out[2 * i] = digits[data[i] >> 4];
    out[2 * i + 1] = digits[data[i] & 15];
  }
  return out;
}

bool fromHex(const std::string& hex, std::vector<unsigned char>& out) {
  // Odd lengths and any non-hex character fail; both upper- and lower-case digits are accepted.
  if (hex.size() % 2) return false;
  out.resize(hex.size() / 2);
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < out.size(); ++i) {
    int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

// SHA-256 fetched once: the legacy EVP_sha256() makes OpenSSL look the
// algorithm up again on every digest and every PBKDF2 call.
const EVP_MD* sha256() {
  static EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  // Falls back to the legacy digest if the fetch failed.
  return fetched ? fetched : EVP_sha256();
}

bool derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations, unsigned char* out) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), iterations, sha256(), 32, out) == 1;
}
}  // namespace

PasswordHash hashPassword(std::string_view password, int iterations) {
  std::vector<unsigned char> salt(16);
  RAND_bytes(salt.data(), static_cast<int>(salt.size()));
  unsigned char out[32];
  PasswordHash h;
  h.iterations = iterations;
  h.salt = toHex(salt.data(), salt.size());
  // If derivation fails, hash stays empty while salt and iterations are still filled in.
  if (derive(password, salt, iterations, out)) h.hash = toHex(out, sizeof out);
  return h;
}

bool verifyPassword(std::string_view password, const std::string& saltHex, const std::string& hashHex,
                    int iterations) {
  std::vector<unsigned char> salt, expected;
  // Non-positive iterations, bad hex, or a stored hash that is not 32 bytes fail before any
  // derivation work is done.
  if (iterations <= 0 || !fromHex(saltHex, salt) || !fromHex(hashHex, expected) || expected.size() != 32) {
    return false;
  }
  unsigned char out[32];
  if (!derive(password, salt, iterations, out)) return false;
  return CRYPTO_memcmp(out, expected.data(), 32) == 0;
}

void burnPasswordCheck(std::string_view password, int iterations) {
  // A fixed salt is enough because the result is discarded; iterations are clamped to at least 1.
  static const std::vector<unsigned char> salt(16, 0x5a);
  unsigned char out[32];
  (void)derive(password, salt, iterations > 0 ? iterations : 1, out);
}

std::string sha256Hex(std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // EVP_Digest sets n to the digest length, which is 32 for SHA-256, so the result is 64 hex
  // characters.
  EVP_Digest(data.data(), data.size(), out, &n, sha256(), nullptr);
  return toHex(out, n);
}

bool equalSecrets(std::string_view a, std::string_view b) {
  // Lengths are compared first, in the ordinary way, so only inputs of the same length reach the
  // constant-time byte comparison.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace zentu::sandbox
