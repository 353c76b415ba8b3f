/*
 * Hashing, Base64 and random-text helpers built on OpenSSL, libuuid and the standard library. The
 * digest functions and randomHex all pass raw bytes through the shared hex writer, which gives two
 * lowercase characters per byte. base64Encode can break lines with CR LF. base64Decode accepts
 * only unbroken, canonically padded text. Nothing is kept between calls.
 */
#include "common/Crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <uuid/uuid.h>

#include <array>
#include <cstdint>
#include <random>

namespace zentu {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789abcdef";

// 0..63 for an alphabet character, 0xFF otherwise.
constexpr std::array<std::uint8_t, 256> makeReverse() {
  std::array<std::uint8_t, 256> t{};
  for (auto& x : t) x = 0xFF;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  return t;
}
constexpr auto kReverse = makeReverse();

std::string hex(const unsigned char* bytes, std::size_t n) {
  // The high nibble comes first; for example, byte 0xA7 gives "a7".
  std::string out(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 15];
  }
  return out;
}

}  // namespace

std::string md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed digest gives an empty string rather than partial output; on success, MD5's 16 bytes
  // become 32 hex characters.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  return hex(digest, length);
}

std::string base64Encode(std::string_view bytes, int lineLength) {
  std::size_t textLength = (bytes.size() + 2) / 3 * 4;
  // No break follows the last line. For example, with lineLength 64, 48 bytes make 64 characters
  // and 0 breaks, while 49 bytes make 68 characters and 1 break.
  std::size_t breaks = lineLength > 0 && textLength > 0 ? (textLength - 1) / static_cast<std::size_t>(lineLength) : 0;
  std::string out;
  out.resize(textLength + 2 * breaks);
  char* w = out.data();
  std::size_t column = 0;
  auto put = [&](char c) {
    // The break is written just before the first character of a new line, so the text never ends
    // in CR LF. A lineLength of zero or less writes a single line.
    if (lineLength > 0 && column == static_cast<std::size_t>(lineLength)) {
      *w++ = '\r';
      *w++ = '\n';
      column = 0;
    }
    *w++ = c;
    ++column;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
  }
  // One leftover byte gives two characters and "=="; for example, 'M' (0x4D) gives "TQ==".
  if (n - i == 1) {
    std::uint32_t v = std::uint32_t(p[i]) << 16;
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put('=');
    put('=');
  } else if (n - i == 2) {
    std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8);
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put('=');
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  // CR LF breaks or missing padding make the length wrong or hit 0xFF entries, so such text is
  // refused.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.resize(text.size() / 4 * 3);
  char* w = out.data();
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    std::uint8_t a = kReverse[static_cast<unsigned char>(text[i])];
    std::uint8_t b = kReverse[static_cast<unsigned char>(text[i + 1])];
    if (a == 0xFF || b == 0xFF) return std::nullopt;
    char c3 = text[i + 2], c4 = text[i + 3];
    // Padding is accepted only in the last quad; an '=' anywhere else maps to 0xFF and fails.
    if (last && c3 == '=' && c4 == '=') {
      // "TQ==" passes, while "TR==" fails because 'R' is 17, whose low four bits are not zero.
      if (b & 15) return std::nullopt;  // non-canonical trailing bits
      *w++ = static_cast<char>((a << 2) | (b >> 4));
      break;
    }
    std::uint8_t c = kReverse[static_cast<unsigned char>(c3)];
    if (c == 0xFF) return std::nullopt;
    if (last && c4 == '=') {
      // The two unused low bits of the third character must be zero.
      if (c & 3) return std::nullopt;
      *w++ = static_cast<char>((a << 2) | (b >> 4));
      *w++ = static_cast<char>(((b & 15) << 4) | (c >> 2));
      break;
    }
    std::uint8_t d = kReverse[static_cast<unsigned char>(c4)];
    if (d == 0xFF) return std::nullopt;
    *w++ = static_cast<char>((a << 2) | (b >> 4));
    *w++ = static_cast<char>(((b & 15) << 4) | (c >> 2));
    *w++ = static_cast<char>(((c & 3) << 6) | d);
  }
  // The buffer was sized for full quads; padding writes fewer bytes, so it is trimmed to what was
  // written.
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

std::string randomUUID() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  // 36 characters plus the terminating NUL, hence the 37-byte buffer.
  uuid_unparse_upper(id, text);
  return text;
}

std::string randomHex(std::size_t n) {
  std::string bytes(n, '\0');
  // An n of zero skips generation and gives an empty string; otherwise the result is 2n hex
  // characters.
  if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(n)) != 1) {
    // The system's entropy source as a fallback; never a predictable sequence.
    std::random_device device;
    for (auto& b : bytes) b = static_cast<char>(device());
  }
  return hex(reinterpret_cast<const unsigned char*>(bytes.data()), n);
}

std::string hmacSha256Hex(std::string_view key, std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A null result from HMAC gives an empty string; a SHA-256 result gives 64 hex characters.
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), digest, &length))
    return {};
  return hex(digest, length);
}

}  // namespace zentu
