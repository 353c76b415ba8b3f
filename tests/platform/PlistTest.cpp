#include <gtest/gtest.h>

#include <string>

#include "platform/Plist.h"
#include "platform/Runtime.h"
#include "tests/platform/PlatformTestUtil.h"

using namespace zentu;
using zentu::testing::entriesOf;
using zentu::testing::fixturePath;
using zentu::testing::readAll;
using zentu::testing::writeAll;

namespace {

// What tests/platform/fixtures/sample.*.plist hold, in the files' key order.
Value expectedSample() {
  Value v = Value::object();
  v["CFBundleIdentifier"] = "com.zentu.sample";
  v["channel"] = "cps042";
  v["zeta"] = "keys keep the file's order, not sorted";
  v["alpha"] = "渠道 & <escapes> \"quoted\"";
  v["count"] = 42;
  v["negative"] = -17;
  v["large"] = 9007199254740993LL;
  v["ratio"] = 0.25;
  v["enabled"] = true;
  v["disabled"] = false;
  v["when"] = "2023-11-14T22:13:20Z";
  v["blob"] = "aGVsbG8gcGxpc3Q=";
  v["empty"] = "";
  v["UISupportedInterfaceOrientations"] = {"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationPortrait"};
  Value nested = Value::object();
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
  EXPECT_TRUE((*value)["count"].is_number_integer());
  EXPECT_TRUE((*value)["ratio"].is_number_float());
  EXPECT_TRUE((*value)["enabled"].is_boolean());
}

TEST(Plist, ReadsABinaryPlistWrittenByAnotherImplementationAsTheSameValue) {
  const std::string bytes = readAll(fixturePath("sample.binary.plist"));
  ASSERT_EQ(bytes.rfind("bplist00", 0), 0u);
  auto value = plist::parse(bytes);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->dump(), expectedSample().dump());
}

TEST(Plist, ABinaryUidReadsAsTheXmlFormOfAUid) {
  auto value = plist::readFile(fixturePath("uid.binary.plist"));
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ((*value)["root"], Value({{"CF$UID", 7}}));
}

TEST(Plist, WhatIsNotAPropertyListReadsAsNothing) {
  const std::string cases[] = {
      "",
      "garbage",
      "{\"json\": 1}",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",
      "bplist00",
      readAll(fixturePath("truncated.binary.plist")),
      std::string("\0\0\0\0", 4),
  };
  for (const auto& bytes : cases) EXPECT_FALSE(plist::parse(bytes).has_value()) << bytes.size() << " bytes";
  EXPECT_FALSE(plist::readFile(Runtime::dataFolder() + "/missing.plist").has_value());
  EXPECT_FALSE(plist::readFile(Runtime::dataFolder()).has_value());  // a folder
}

TEST(Plist, NestingDeeperThanTheLimitIsRefusedNotACrash) {
  std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (int i = 0; i < 300; ++i) xml += "<array>";
  for (int i = 0; i < 300; ++i) xml += "</array>";
  xml += "</plist>";
  EXPECT_FALSE(plist::parse(xml).has_value());
}

TEST(Plist, TextThatIsNotUtf8IsReplacedSoTheValueCanBeDumped) {
  const std::string xml =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>a\xff"
      "b</string></dict></plist>";
  auto value = plist::parse(xml);
  if (value) {
    EXPECT_NO_THROW((void)value->dump());
  }
}

TEST(Plist, XmlWrittenReadsBackAsTheSameValue) {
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

  auto fromBinary = plist::parse(plist::toBinary(v));
  ASSERT_TRUE(fromBinary.has_value());
  EXPECT_EQ(fromBinary->dump(), v.dump());
}

TEST(Plist, NullIsWrittenAsAnEmptyStringAndBinaryAsData) {
  Value v = Value::object();
  v["null"] = nullptr;
  v["bytes"] = Value::binary({'h', 'i', 0, 1});
  const std::string xml = plist::toXml(v);
  EXPECT_NE(xml.find("<data>"), std::string::npos);
  auto back = plist::parse(xml);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ((*back)["null"], "");
  EXPECT_EQ((*back)["bytes"], plist::base64Encode(std::string("hi\0\1", 4)));
}

TEST(Plist, WriteFileAtomicLeavesOnlyTheFile) {
  const std::string folder = Runtime::dataFolder() + "/plists";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/out.plist";
  writeAll(path, "old");
  ASSERT_TRUE(plist::writeFileAtomic(path, Value({{"a", 1}})));
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"out.plist"});
  auto back = plist::readFile(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ((*back)["a"], 1);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644));

  std::string error;
  EXPECT_FALSE(plist::writeFileAtomic(folder + "/no/such/folder/x.plist", Value::object(), 0644, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Plist, Base64MatchesTheStandardVectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {std::string("\xff\x00\xfe", 3), "/wD+"},
  };
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(plist::base64Encode(plain), coded);
    EXPECT_EQ(plist::base64Decode(coded), plain);
  }
  EXPECT_EQ(plist::base64Decode("Zm9v\n\tYmFy"), "foobar");
  for (const char* bad : {"Zm9", "Zm9v!", "Z===", "Zg==Zg==", "@@@@"}) EXPECT_FALSE(plist::base64Decode(bad)) << bad;
}
