/*
 * Checks the plist layer end to end: parse and readFile for XML and binary input, toXml and
 * toBinary for output, writeFileAtomic for files, and the base64 helpers. Most read tests compare
 * dump() text against expectedSample, so key order and number kinds must match, not just the set
 * of entries. Refusal tests feed malformed, over-deep, over-large or NUL-bearing input and expect
 * an empty optional or an empty string instead of a crash. One test goes through UserDefaults and
 * Keychain to show how their stores treat an unreadable file, and all written files land under
 * Runtime::dataFolder().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Keychain.h"
#include "platform/Plist.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"
#include "tests/platform/PlatformTestUtil.h"

using namespace zentu;
using zentu::testing::entriesOf;
using zentu::testing::fixturePath;
using zentu::testing::LogCapture;
using zentu::testing::readAll;
using zentu::testing::writeAll;

namespace {

// What tests/platform/fixtures/sample.*.plist hold, in the files' key order.
Value expectedSample() {
  // Built by insertion so its dump() lists keys in the same order as the fixture files. A sorted
  // object would not match. The "when" and "blob" entries are expected as plain strings, so
  // whatever the fixtures store there must read back as exactly these strings.
  Value v = Value::object();
  v["CFBundleIdentifier"] = "com.zentu.sample";
  v["channel"] = "cps042";
  v["zeta"] = "keys keep the file's order, not sorted";
  v["alpha"] = "渠道 & <escapes> \"quoted\"";
  v["count"] = 42;
  v["negative"] = -17;
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so this entry checks that
  // integers are kept as 64-bit integers and not passed through floating point.
  v["large"] = 9007199254740993LL;
  v["ratio"] = 0.25;
  v["enabled"] = true;
  v["disabled"] = false;
  v["when"] = "2023-11-14T22:13:20Z";
  v["blob"] = "aGVsbG8gcGxpc3Q=";
  v["empty"] = "";
  // A braced list of strings becomes an array, kept in the written order.
  v["UISupportedInterfaceOrientations"] = {"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationPortrait"};
  Value nested = Value::object();
  // One entry of each inner kind: an integer, a string, a one-entry object holding a float, and an
  // empty array.
  nested["list"] = Value::array({1, "two", Value::object({{"three", 3.5}}), Value::array()});
  nested["none"] = Value::object();
  v["nested"] = nested;
  return v;
}

}  // namespace

TEST(Plist, ReadsAnXmlPlistWithEveryKindInTheFilesKeyOrder) {
  auto value = plist::readFile(fixturePath("sample.xml.plist"));
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->dump(), expectedSample().dump());
  // Beyond the dump comparison, the kinds must hold: an integer stays an integer, a real stays a
  // float, and a boolean stays a boolean.
  EXPECT_TRUE((*value)["count"].is_number_integer());
  EXPECT_TRUE((*value)["ratio"].is_number_float());
  EXPECT_TRUE((*value)["enabled"].is_boolean());
}

TEST(Plist, ReadsABinaryPlistWrittenByAnotherImplementationAsTheSameValue) {
  const std::string bytes = readAll(fixturePath("sample.binary.plist"));
  // rfind(..., 0) == 0 tests for a prefix, so the fixture must really start with the binary
  // signature and parse is exercised on the binary path.
  ASSERT_EQ(bytes.rfind("bplist00", 0), 0u);
  auto value = plist::parse(bytes);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->dump(), expectedSample().dump());
}

TEST(Plist, ABinaryUidReadsAsTheXmlFormOfAUid) {
  auto value = plist::readFile(fixturePath("uid.binary.plist"));
  ASSERT_TRUE(value.has_value());
  // A binary UID has no XML element of its own. It is expected as a one-entry object keyed CF$UID
  // holding the UID's number, here 7.
  EXPECT_EQ((*value)["root"], Value({{"CF$UID", 7}}));
}

TEST(Plist, WhatIsNotAPropertyListReadsAsNothing) {
  // Covers empty input, plain text, JSON, XML cut off inside a dict, a bare binary header, damaged
  // binary fixtures and four zero bytes. Each must give an empty optional.
  const std::string cases[] = {
      "",
      "garbage",
      "{\"json\": 1}",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",
      "bplist00",
      readAll(fixturePath("truncated.binary.plist")),
      // Text holding a NUL: libplist's own getters abort the process on these.
      readAll(fixturePath("nul-in-string.binary.plist")),
      readAll(fixturePath("nul-in-key.binary.plist")),
      // A key starting with U+0000: libplist's copy of it is shorter than the
      // length it keeps, and writing the copy ran past its end.
      readAll(fixturePath("nul-first-in-key.binary.plist")),
      std::string("\0\0\0\0", 4),
  };
  for (const auto& bytes : cases) EXPECT_FALSE(plist::parse(bytes).has_value()) << bytes.size() << " bytes";
  // readFile fails both for a path that does not exist and for a path that is a folder.
  EXPECT_FALSE(plist::readFile(Runtime::dataFolder() + "/missing.plist").has_value());
  EXPECT_FALSE(plist::readFile(Runtime::dataFolder()).has_value());  // a folder
}

// A binary plist of `count` objects where object i is an array holding
// `refs` references to object i + 1, and the last an empty array (or, with
// `loop`, an array holding object 0 again).
std::string chainedArrays(uint32_t count, int refs, bool loop = false) {
  // Appends the low `size` bytes of v, most significant first.
  auto bigEndian = [](std::string& out, uint64_t v, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // Objects start right after the 8-byte header, so object 0 sits at offset 8, and each later
  // offset is the string's length when that object begins. Example: chainedArrays(3, 1) places
  // objects at 8, 13 and 18, and the final empty array takes one byte, so the offset table starts
  // at 19.
  std::string out = "bplist00";
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < count; ++i) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    const bool last = i + 1 == count;
    // The marker byte carries the reference count in its low bits, so refs must stay below 16 to
    // leave the upper bits alone. The last object gets zero unless loop is set.
    out.push_back(static_cast<char>(0xA0 | (last && !loop ? 0 : refs)));
    // Each reference is 4 bytes, matching the reference size in the trailer. With loop, the last
    // object points back to index 0.
    for (int r = 0; r < refs && !(last && !loop); ++r) bigEndian(out, last ? 0 : i + 1, 4);
  }
  const uint64_t table = out.size();
  for (uint32_t offset : offsets) bigEndian(out, offset, 4);
  // Trailer: six zero bytes, the offset and reference sizes, then three 8-byte big-endian numbers
  // giving the object count, the top object index 0, and where the offset table starts.
  out.append(6, '\0');
  out.push_back(4);  // offset size
  out.push_back(4);  // reference size
  bigEndian(out, count, 8);
  bigEndian(out, 0, 8);
  bigEndian(out, table, 8);
  return out;
}

TEST(Plist, NestingDeeperThanTheLimitOrTooManyNodesIsRefusedNotACrash) {
  // Builds `levels` nested array elements with `between` after each opening tag, so comment text
  // can carry tags that must not count as nesting.
  auto nestedXml = [](int levels, const std::string& between) {
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < levels; ++i) xml += "<array>" + between;
    for (int i = 0; i < levels; ++i) xml += "</array>";
    return xml + "</plist>";
  };
  // The limits are pinned from both sides by the accepted shapes below: 300 levels is refused
  // while 200 reads, and 2^17 - 1 nodes is refused while 2^16 - 1 reads.
  const std::pair<std::string, std::string> refused[] = {
      {"XML 300 levels", nestedXml(300, "")},
      // libplist frees a tree by recursion: this deep a tree overflowed the stack.
      {"XML 300000 levels", nestedXml(300000, "")},
      {"XML levels hidden behind comments", nestedXml(300, "<!-- </array> -->")},
      // libplist reads a binary plist by recursion: this overflowed the stack.
      {"binary 100000 levels", chainedArrays(100000, 1)},
      {"binary 300 levels", chainedArrays(300, 1)},
      // 100 arrays each holding the next twice: 2^100 nodes once copied out.
      {"binary shared twice per level", chainedArrays(100, 2)},
      // 2^17 nodes: past the limit, and seconds of libplist's copying.
      {"binary 131071 nodes", chainedArrays(17, 2)},
      {"binary circular", chainedArrays(3, 1, true)},
  };
  for (const auto& [what, bytes] : refused) EXPECT_FALSE(plist::parse(bytes).has_value()) << what;

  // Within the limits the same shapes read.
  auto shallow = plist::parse(chainedArrays(200, 1));
  ASSERT_TRUE(shallow.has_value());
  // 200 chained arrays dump as 200 opening and 200 closing brackets, with the innermost array
  // empty, so every level was read in order.
  EXPECT_EQ(shallow->dump(), std::string(200, '[') + std::string(200, ']'));
  // With 2 refs per level, object i is reached 2^i times once copied out, so 16 levels give 1 + 2
  // + ... + 2^15 = 65535 nodes.
  EXPECT_TRUE(plist::parse(chainedArrays(16, 2)).has_value());  // 65535 nodes
  auto shared = plist::parse(chainedArrays(10, 2));
  ASSERT_TRUE(shared.has_value());
  // Index 0 or 1 picks either of the two equal references at each level. Nine steps down from the
  // top reach object 9, the final empty array.
  EXPECT_EQ((*shared)[0][1][0][1][0][1][0][1][0], Value::array());
  // An opening tag inside a comment must not raise the depth count either, so 200 real levels
  // still read.
  EXPECT_TRUE(plist::parse(nestedXml(200, "<!-- <array> -->")).has_value());
}

TEST(Plist, TextThatIsNotUtf8IsReplacedSoTheValueCanBeDumped) {
  // The XML puts a 0xFF byte in both a key and a string, and no valid UTF-8 sequence contains that
  // byte.
  const std::string xml =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k\xff</key><string>a\xff"
      "b</string></dict></plist>";
  // A binary plist's one-byte text with a byte above 0x7F in it.
  std::string binary = plist::toBinary(Value({{"kX", "aXb"}}));
  ASSERT_NE(binary.find("kX"), std::string::npos);
  // Each replacement swaps the same number of bytes, so the offsets and lengths toBinary wrote
  // stay valid and only the text bytes change.
  binary.replace(binary.find("kX"), 2, "k\xff");
  binary.replace(binary.find("aXb"), 3, "a\xff" "b");
  for (const auto& bytes : {xml, binary}) {
    auto value = plist::parse(bytes);
    ASSERT_TRUE(value.has_value()) << bytes;
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. Each bad byte becomes one,
    // in both the XML and the binary read.
    EXPECT_EQ(*value, Value({{"k\xEF\xBF\xBD", "a\xEF\xBF\xBD" "b"}})) << bytes;
  }
}

TEST(Plist, DefaultsAndKeychainFilesHoldingANulAreMovedAsideAndLogged) {
  const std::string bytes = readAll(fixturePath("nul-in-string.binary.plist"));
  // Where the two keep their files; written before either first reads.
  const std::string defaults = Runtime::dataFolder() + "/Preferences/standard.plist";
  const std::string keychain = Runtime::dataFolder() + "/Keychain/items.plist";
  writeAll(defaults, bytes);
  writeAll(keychain, bytes);
  // The capture starts before either store is touched, so the messages from their first read are
  // recorded.
  LogCapture log;
  EXPECT_TRUE(UserDefaults::standard().dictionary().empty());
  EXPECT_FALSE(Keychain::shared().load("svc", "acct").has_value());
  // filePath is checked after the reads, which confirms that the paths written above are the ones
  // each store opened.
  ASSERT_EQ(UserDefaults::standard().filePath(), defaults);
  ASSERT_EQ(Keychain::shared().filePath(), keychain);
  EXPECT_TRUE(log.contains("UserDefaults: " + defaults + " is not a property list; moved aside")) << log.joined();
  EXPECT_TRUE(log.contains("Keychain: the store " + keychain + " is unreadable; moved aside")) << log.joined();
  // Each moved-aside copy keeps the original bytes under the file name plus .corrupt- and the
  // clock reading, and the original path no longer exists.
  EXPECT_EQ(readAll(defaults + ".corrupt-1700000000"), bytes);
  EXPECT_EQ(readAll(keychain + ".corrupt-1700000000"), bytes);
  EXPECT_FALSE(std::filesystem::exists(defaults));
  EXPECT_FALSE(std::filesystem::exists(keychain));
}

TEST(Plist, AStringOrKeyHoldingANulIsNotWrittenRatherThanCutShort) {
  // The NUL sits mid-string, so writing stopped at it would keep only "a".
  const std::string nul("a\0b", 3);
  // The NUL appears in a value, in a key, and inside an object nested in an array, so the check
  // must reach every level.
  const Value cases[] = {
      Value({{"k", nul}}),
      Value({{nul, "v"}}),
      Value({{"list", Value::array({"fine", Value({{"deep", nul}})})}}),
  };
  const std::string path = Runtime::dataFolder() + "/out.plist";
  for (const auto& value : cases) {
    // An empty result is how toXml and toBinary report a refusal.
    EXPECT_EQ(plist::toXml(value), "") << value.dump();
    EXPECT_EQ(plist::toBinary(value), "") << value.dump();
    std::string error;
    EXPECT_FALSE(plist::writeFileAtomic(path, value, 0644, &error)) << value.dump();
    EXPECT_NE(error.find("NUL character"), std::string::npos) << error;
    // A refused write leaves nothing at path, not even a partial file.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  Value deep = "leaf";
  // 300 nested arrays around one string exceed the writer's depth limit, and the error text says
  // so.
  for (int i = 0; i < 300; ++i) deep = Value::array({deep});
  std::string error;
  EXPECT_FALSE(plist::writeFileAtomic(path, deep, 0644, &error));
  EXPECT_NE(error.find("nesting deeper"), std::string::npos) << error;
}

TEST(Plist, XmlWrittenReadsBackAsTheSameValue) {
  // Covers text needing XML escapes, a negative integer beyond 32 bits, a float, both booleans and
  // nested containers. Keys z before a in "dict" check that order survives both ways.
  Value v = Value::object();
  v["text"] = "a <b> & \"c\" 渠道";
  v["int"] = -123456789012LL;
  v["real"] = 0.1;
  v["yes"] = true;
  v["no"] = false;
  v["list"] = Value::array({1, "x", Value::array({2.5})});
  v["dict"] = Value::object({{"z", 1}, {"a", 2}});
  v["empty"] = Value::object();
  const std::string xml = plist::toXml(v);
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
  EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
  auto back = plist::parse(xml);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->dump(), v.dump());

  // The same value must also survive a binary round trip.
  auto fromBinary = plist::parse(plist::toBinary(v));
  ASSERT_TRUE(fromBinary.has_value());
  EXPECT_EQ(fromBinary->dump(), v.dump());
}

TEST(Plist, NullIsWrittenAsAnEmptyStringAndBinaryAsData) {
  Value v = Value::object();
  // Neither null nor binary reads back as its own kind. Null returns as an empty string, and the
  // bytes return as base64 text of the same bytes.
  v["null"] = nullptr;
  v["bytes"] = Value::binary({'h', 'i', 0, 1});
  const std::string xml = plist::toXml(v);
  EXPECT_NE(xml.find("<data>"), std::string::npos);
  auto back = plist::parse(xml);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ((*back)["null"], "");
  // The embedded zero byte forces an explicit four-byte string for the expected encoding.
  EXPECT_EQ((*back)["bytes"], plist::base64Encode(std::string("hi\0\1", 4)));
}

TEST(Plist, WriteFileAtomicLeavesOnlyTheFile) {
  const std::string folder = Runtime::dataFolder() + "/plists";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/out.plist";
  writeAll(path, "old");
  ASSERT_TRUE(plist::writeFileAtomic(path, Value({{"a", 1}})));
  // An old file was at path, yet afterwards the folder holds only out.plist, so no temporary file
  // is left beside it.
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"out.plist"});
  auto back = plist::readFile(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ((*back)["a"], 1);
  // With no mode passed, the file comes out 0644. Masking with perms::all compares only the
  // permission bits.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644));

  std::string error;
  // A missing parent folder makes the write fail with a message in error.
  EXPECT_FALSE(plist::writeFileAtomic(folder + "/no/such/folder/x.plist", Value::object(), 0644, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Plist, Base64MatchesTheStandardVectors) {
  // Lengths 0 to 6 cover every padding case: one leftover byte gives two '=', two give one, and
  // three give none. The last vector maps high and zero bytes to '/' and '+'.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {std::string("\xff\x00\xfe", 3), "/wD+"},
  };
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(plist::base64Encode(plain), coded);
    EXPECT_EQ(plist::base64Decode(coded), plain);
  }
  // Decoding skips newlines and tabs.
  EXPECT_EQ(plist::base64Decode("Zm9v\n\tYmFy"), "foobar");
  // Refused: a length that is not a multiple of four, a character outside the alphabet, too much
  // padding, data after padding, and only invalid characters.
  for (const char* bad : {"Zm9", "Zm9v!", "Z===", "Zg==Zg==", "@@@@"}) EXPECT_FALSE(plist::base64Decode(bad)) << bad;
}
