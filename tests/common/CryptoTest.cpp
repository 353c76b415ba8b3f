/*
 * Checks the hashing and coding helpers against fixed results: MD5 and HMAC-SHA256 as lower-case
 * hex, Base64 with optional line wrapping, a strict Base64 decoder that gives no value on bad
 * input, and random identifiers of fixed form.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "common/Crypto.h"
#include "common/StringUtils.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"

namespace zentu {
namespace {

TEST(Crypto, Md5AsLowerCaseHex) {
  EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  // The escaped bytes are the UTF-8 encoding of 玩家, so md5String hashes a string's UTF-8 bytes.
  EXPECT_EQ(md5String("玩家"), md5Hex("\xE7\x8E\xA9\xE5\xAE\xB6"));
}

TEST(Crypto, Base64MatchesTheStandardVectors) {
  struct Case {
    const char *plain, *coded;
  };
  for (const Case& c : std::vector<Case>{{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                                         {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}}) {
    EXPECT_EQ(base64Encode(c.plain), c.coded);
    EXPECT_EQ(base64Decode(c.coded), c.plain);
  }
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
}

TEST(Crypto, Base64LineBreaksGoBetweenLinesOnly) {
  std::string b48(48, 'a');  // exactly one 64-character line
  EXPECT_EQ(base64Encode(b48, 64).find('\r'), std::string::npos);
  std::string b49(49, 'a');
  std::string coded = base64Encode(b49, 64);
  // 49 bytes give 68 characters; with 64-character lines a CRLF follows the first line, making 70,
  // and removing it gives the unwrapped text.
  EXPECT_EQ(coded.size(), 68u + 2);
  EXPECT_EQ(coded.substr(64, 2), "\r\n");
  EXPECT_EQ(coded.substr(0, 64) + coded.substr(66), base64Encode(b49));
}

TEST(Crypto, StrictBase64RefusesEverythingElse) {
  // In turn these are: short padding, no padding, extra padding, a line break, a space, data after
  // '=', non-zero trailing bits (Zh==, Zm9=), a character outside the alphabet, a leading '=', two
  // padded quads and a trailing LF.
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\r\nYg==", "Zm9v Yg==", "Zm9vYg=a", "Zh==", "Zm9=", "Zm$v",
                          "=Zm9", "Zg==Zg==", "Zm8=\n"}) {
    EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
  }
}

TEST(Crypto, RandomIdentifiersHaveTheirFormsAndDiffer) {
  // Upper-case version 4: the third group starts with 4 and the fourth with 8, 9, A or B. All 100
  // ids must differ, and randomHex(16) gives 16 bytes as 32 lower-case digits.
  std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string id = randomUUID();
    EXPECT_TRUE(std::regex_match(id, uuid)) << id;
    seen.insert(id);
    std::string h = randomHex(16);
    EXPECT_TRUE(std::regex_match(h, std::regex("[0-9a-f]{32}"))) << h;
    seen.insert(h);
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_EQ(randomHex(0), "");
}

TEST(Crypto, HmacSha256KnownVector) {
  EXPECT_EQ(hmacSha256Hex("key", "The quick brown fox jumps over the lazy dog"),
            "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
}

}  // namespace
}  // namespace zentu
