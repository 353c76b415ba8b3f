// Configuration file, device identity, stored values, device facts and the
// body coding helpers of the host layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "common/BodyCoding.h"
#include "host/ZentuDataFunc.h"
#include "host/ZentuReachabilityFile.h"
#include "host/ZentuSDK.h"
#include "host/ZentuSDKGameConfig.h"
#include "platform/Device.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"

using namespace zentu;
using namespace zentu::hosttest;

namespace {

// Each test points the bundle at a fresh Game.app folder under the data folder, and gives the SDK
// a configuration whose gameid "1001" is the fallback when the file has none.
class GameConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle = Runtime::dataFolder() + "/Game.app";
    std::filesystem::create_directories(bundle);
    Runtime::setBundlePath(bundle);
    auto config = std::make_shared<ZentuSDKInitConfig>();
    config->gameid = "1001";
    ZentuSDK::defaultInstance().setConfig(config);
  }
  // Zentu.plist and Info.plist are written atomically as property lists; writeConfigText writes
  // raw text so the file is not a property list.
  void writeConfig(const Value& v) { ASSERT_TRUE(plist::writeFileAtomic(bundle + "/Zentu.plist", v)); }
  void writeConfigText(const std::string& text) { std::ofstream(bundle + "/Zentu.plist") << text; }
  void writeInfo(const Value& v) { ASSERT_TRUE(plist::writeFileAtomic(bundle + "/Info.plist", v)); }

  std::string bundle;
};

// ---- configuration file ----

TEST_F(GameConfigTest, ChannelAndGameIdComeFromTheFileOrFallBack) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string channel;
    std::optional<std::string> gameid;
  };
  // The channel falls back to "cps001" and gameid to the configured "1001" whenever the file is
  // missing, unreadable or not a dictionary. A key that is present wins even when empty, and a
  // numeric gameid is read as text.
  const std::vector<Case> cases = {
      {"no file", [] {}, "cps001", "1001"},
      {"empty dictionary", [&] { writeConfig(Value::object()); }, "cps001", "1001"},
      {"both keys", [&] { writeConfig({{"channel", "cps777"}, {"gameid", "2002"}}); }, "cps777", "2002"},
      {"empty channel counts as present", [&] { writeConfig({{"channel", ""}}); }, "", "1001"},
      {"number game id", [&] { writeConfig({{"gameid", 3003}}); }, "cps001", "3003"},
      {"not a property list", [&] { writeConfigText("channel=oops"); }, "cps001", "1001"},
      {"an array, not a dictionary", [&] { writeConfig(Value::array({"cps9"})); }, "cps001", "1001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is removed before each case so that one case's file cannot leak into the next.
    std::filesystem::remove(bundle + "/Zentu.plist");
    c.prepare();
    EXPECT_EQ(ZentuSDKGameConfig::getChannel(), c.channel);
    EXPECT_EQ(ZentuSDKGameConfig::getGameId(), c.gameid);
    // channelType on the SDK must agree with getChannel in every case.
    EXPECT_EQ(ZentuSDK::defaultInstance().channelType(), c.channel);
  }
}

TEST_F(GameConfigTest, TheFileIsReadAfreshOnEveryCall) {
  writeConfig({{"channel", "first"}});
  EXPECT_EQ(ZentuSDKGameConfig::getChannel(), "first");
  writeConfig({{"channel", "second"}});
  // The second read sees the rewritten value, so nothing from the first read is cached.
  EXPECT_EQ(ZentuSDKGameConfig::getChannel(), "second");
}

TEST_F(GameConfigTest, AddressSettingsPreferTheApiThenTheFileThenTheSandbox) {
  // With no file and no override, the sandbox address is used and the probe host is its host part.
  EXPECT_EQ(ZentuSDKGameConfig::publisherBaseURL(), "http://127.0.0.1:8600");
  EXPECT_EQ(ZentuSDKGameConfig::probeHostName(), "127.0.0.1");

  writeConfig({{"publisherurl", "https://publisher.example.test/api/"}});
  // The trailing slash is dropped from the file's address, and the probe host is taken from that
  // address.
  EXPECT_EQ(ZentuSDKGameConfig::publisherBaseURL(), "https://publisher.example.test/api");
  EXPECT_EQ(ZentuSDKGameConfig::probeHostName(), "publisher.example.test");

  for (const Value& bad : {Value("ftp://x.test"), Value(42), Value("http://"), Value("http://a b.test"),
                           Value("http://x.test/?q=1")}) {
    SCOPED_TRACE(bad.dump());
    writeConfig({{"publisherurl", bad}});
    EXPECT_EQ(ZentuSDKGameConfig::publisherBaseURL(), "http://127.0.0.1:8600");
  }

  writeConfig({{"publisherurl", "http://10.0.0.5:8600"}, {"probehost", "probe.example.test"}});
  // An explicit probehost in the file beats the host part of publisherurl.
  EXPECT_EQ(ZentuSDKGameConfig::probeHostName(), "probe.example.test");
  ZentuSDK::setPublisherBaseURL("http://127.0.0.1:9000");
  ZentuSDK::setPublisherBaseURL("not a url");  // refused, the previous override stays
  ZentuSDK::setProbeHostName("localhost");
  EXPECT_EQ(ZentuSDKGameConfig::publisherBaseURL(), "http://127.0.0.1:9000");
  EXPECT_EQ(ZentuSDKGameConfig::probeHostName(), "localhost");
  // Setting an empty address clears the API override, so the file's publisherurl applies again.
  ZentuSDK::setPublisherBaseURL("");
  EXPECT_EQ(ZentuSDKGameConfig::publisherBaseURL(), "http://10.0.0.5:8600");
}

TEST_F(GameConfigTest, OrientationComesFromTheFileOrTheSupportedOrientationsAndIsCached) {
  struct Case {
    const char* name;
    Value file;
    Value orientations;
    std::string expected;
  };
  // The file's islandscape wins when present, and a number there is read as text. An empty value
  // falls through to UISupportedInterfaceOrientations, where the first landscape or portrait entry
  // decides between "1" and "0". With neither source the answer is empty.
  const std::vector<Case> cases = {
      {"file says landscape", {{"islandscape", "1"}}, Value(), "1"},
      {"file holds a number", {{"islandscape", 0}}, Value(), "0"},
      {"file empty value falls through", {{"islandscape", ""}}, {"UIInterfaceOrientationLandscapeLeft"}, "1"},
      {"first matching entry wins", Value::object(),
       {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeRight"}, "0"},
      {"landscape right", Value::object(), {"UIInterfaceOrientationLandscapeRight"}, "1"},
      {"nothing known", Value::object(), Value(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the cached value before each case makes getIsLandscape look the value up again.
    ZentuSDKGameConfig::defaultInstance().setIslandscape("");
    writeConfig(c.file);
    Value info = Value::object();
    // The Info.plist key is written only when the case lists orientations.
    if (!c.orientations.is_null()) info["UISupportedInterfaceOrientations"] = c.orientations;
    writeInfo(info);
    EXPECT_EQ(ZentuSDKGameConfig::defaultInstance().getIsLandscape(), c.expected);
    // getIsLandscape also stores its answer in islandscape.
    EXPECT_EQ(ZentuSDKGameConfig::defaultInstance().islandscape(), c.expected);
  }
  // Once a non-empty value is known, later changes to the file are ignored until the cache is
  // cleared.
  ZentuSDKGameConfig::defaultInstance().setIslandscape("");
  writeConfig({{"islandscape", "1"}});
  EXPECT_EQ(ZentuSDKGameConfig::defaultInstance().getIsLandscape(), "1");
  writeConfig({{"islandscape", "0"}});
  EXPECT_EQ(ZentuSDKGameConfig::defaultInstance().getIsLandscape(), "1") << "cached once known";
}

// ---- stored values ----

TEST_F(GameConfigTest, TheAccountUserIdIsStoredAsTextAndReadsBackEmptyForNothing) {
  EXPECT_EQ(ZentuSDKGameConfig::getSdkUid(), "") << "nothing stored";
  struct Case {
    Value given;
    std::string stored;
    std::string read;
  };
  const std::vector<Case> cases = {
      {Value(), "", ""}, {"u-77", "u-77", "u-77"}, {12345, "12345", "12345"}, {"(null)", "(null)", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.dump());
    ZentuSDKGameConfig::setSdkUid(c.given);
    EXPECT_EQ(UserDefaults::standard().objectForKey("PTChannelSdkAccount"), Value(c.stored));
    EXPECT_EQ(ZentuSDKGameConfig::getSdkUid(), c.read);
  }
  // Written through to the defaults file, so the next launch sees it.
  ZentuSDKGameConfig::setSdkUid("u-88");
  // Reading the defaults file from disk proves the value was written through, not only held in
  // memory.
  auto onDisk = plist::readFile(UserDefaults::standard().filePath());
  ASSERT_TRUE(onDisk.has_value());
  EXPECT_EQ((*onDisk)["PTChannelSdkAccount"], "u-88");
}

TEST_F(GameConfigTest, ValuesSavedByKeyReadBack) {
  // An unknown key reads back as no value rather than as an empty string.
  EXPECT_FALSE(ZentuSDKGameConfig::readStringValueByKey("k").has_value());
  ZentuSDKGameConfig::saveStringInfo("v", "k");
  EXPECT_EQ(ZentuSDKGameConfig::readStringValueByKey("k"), Value("v"));
  // getUserDefaults hands out the standard defaults object itself.
  EXPECT_EQ(&ZentuSDKGameConfig::getUserDefaults(), &UserDefaults::standard());
}

// ---- device identity ----

TEST_F(GameConfigTest, AStoredAdvertisingIdentifierIsReusedWithoutAskingAgain) {
  // An identifier already stored under ZentuPlatformSysIDFA short-circuits the lookup.
  UserDefaults::standard().setString("ZentuPlatformSysIDFA", "STORED-IDFA");
  EXPECT_EQ(ZentuSDKGameConfig::getUUID(), "STORED-IDFA");
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(Device::current().trackingAuthorizationStatus(), 0) << "no authorization request";
}

TEST_F(GameConfigTest, TheDeviceIdentifierFollowsTrackingAuthorization) {
  struct Case {
    const char* name;
    std::string system;
    int answer;
    bool trackingEnabled;
    bool advertising;  // the identifier ends up being the advertising one (and stored)
  };
  // On system 14 and later the authorization answer decides and the tracking flag is ignored:
  // answer 3 gives the advertising id even with tracking off, while 2 and 1 give the vendor id.
  // Before 14 the answer is ignored and the tracking flag decides.
  const std::vector<Case> cases = {
      {"14+, authorized", "16.4", 3, false, true},
      {"14+, denied", "14.0", 2, true, false},
      {"14+, restricted", "17.1", 1, true, false},
      {"before 14, tracking enabled", "13.7", 0, true, true},
      {"before 14, tracking limited", "12.4", 3, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting clears any identifier stored by the previous case, which would otherwise be reused
    // without asking.
    Runtime::resetForTests();
    auto& profile = Device::current().mutableProfile();
    profile.systemVersion = c.system;
    profile.trackingAuthorizationAnswer = c.answer;
    profile.advertisingTrackingEnabled = c.trackingEnabled;
    const std::string vendor = Device::current().identifierForVendor();
    const std::string idfa = Device::current().advertisingIdentifier();

    std::string answered;
    ZentuSDKGameConfig::getUUID([&answered](const std::string& id) { answered = id; });
    EXPECT_EQ(answered, "") << "called back after the answer, never inside the call";
    MainQueue::main().runUntilIdle();
    EXPECT_EQ(answered, c.advertising ? idfa : vendor);
    // Once the answer is in, the synchronous call returns the same identifier as the callback.
    EXPECT_EQ(ZentuSDKGameConfig::getUUID(), c.advertising ? idfa : vendor);
    // Only the advertising identifier is stored; choosing the vendor one leaves the key empty.
    EXPECT_EQ(UserDefaults::standard().stringForKey("ZentuPlatformSysIDFA"), c.advertising ? idfa : "");
  }
}

TEST_F(GameConfigTest, TheFirstSynchronousAskUsesTheVendorIdUntilTheAnswerComes) {
  Device::current().mutableProfile().trackingAuthorizationAnswer = 3;
  const std::string vendor = Device::current().identifierForVendor();
  // Before the answer has run on the main queue, the synchronous call falls back to the vendor
  // identifier.
  EXPECT_EQ(ZentuSDKGameConfig::getUUID(), vendor);
  MainQueue::main().runUntilIdle();
  // After the answer (3 here) it switches to the advertising identifier.
  EXPECT_EQ(ZentuSDKGameConfig::getUUID(), Device::current().advertisingIdentifier());
}

// ---- device facts ----

TEST_F(GameConfigTest, PhoneNamesComeFromTheTableAndUnknownModelsPassThrough) {
  // Known machine strings map to names; an unknown model, a malformed one and the empty string
  // come back unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x86_64", "Simulator"},      {"i386", "Simulator"},       {"iPhone3,2", "VerizoniPhone4"},
      {"iPhone8,4", "iPhoneSE"},    {"iPhone10,6", "iPhoneX"},   {"iPhone11,8", "iPhoneXR"},
      {"iPhone11,6", "iPhoneXSMax"}, {"iPod7,1", "iPodTouch6"},  {"iPad2,3", "iPad2"},
      {"iPad2,7", "iPadmini"},      {"iPad6,12", "iPad(5th generation)"},
      {"iPad7,2", "iPadPro(12.9-inch,2ndgeneration)"},         {"iPad7,4", "iPadPro(10.5-inch)"},
      {"iPhone14,2", "iPhone14,2"}, {"iPhone1", "iPhone1"},      {"", ""},
  };
  for (const auto& [machine, name] : cases) EXPECT_EQ(ZentuSDKGameConfig::phoneNameForMachine(machine), name) << machine;
  Device::current().mutableProfile().machine = "iPhone9,3";
  // getPhoneName looks up the current device's machine string through the same table.
  EXPECT_EQ(ZentuSDKGameConfig::getPhoneName(), "iPhone7Plus");
  Device::current().mutableProfile().systemVersion = "15.2";
  EXPECT_EQ(ZentuSDKGameConfig::getSysVersion(), "15.2");
}

TEST_F(GameConfigTest, StringMD5IsLowerCaseHexAndEmptyForNothing) {
  // The digest is 32 lowercase hex digits.
  EXPECT_EQ(ZentuSDKGameConfig::stringMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(ZentuSDKGameConfig::stringMD5("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
  // Empty input gives an empty string, just as no input does, rather than a digest of zero bytes.
  EXPECT_EQ(ZentuSDKGameConfig::stringMD5(""), "");
  EXPECT_EQ(ZentuSDKGameConfig::stringMD5(std::nullopt), "");
}

// ---- body coding helpers ----

TEST(ZentuDataFuncTest, AnEmptyDictionaryCodesToFourShiftedNumbers) {
  // codingJSON takes the Base64 form of the JSON text, adds the table entry at each position to
  // each character's code, joins the sums with "_" and wraps them in "x" and "y". Four Base64
  // characters therefore give four numbers.
  const auto& t = CodeTable::shared();
  // "{}" is "e30=" in Base64.
  std::string expected = "x" + std::to_string('e' + t.at(0)) + "_" + std::to_string('3' + t.at(1)) + "_" +
                         std::to_string('0' + t.at(2)) + "_" + std::to_string('=' + t.at(3)) + "y";
  EXPECT_EQ(ZentuDataFunc::codingJSON(Value::object()), expected);
  // decodingJSON reverses the same steps back to the empty object.
  EXPECT_EQ(ZentuDataFunc::decodingJSON(expected), Value::object());
}

TEST(ZentuDataFuncTest, BadBodiesDecodeToNothing) {
  // Each body is malformed in some way: empty, without the x…y frame, empty inside it, with a
  // non-numeric part, plain text, or with numbers that do not decode back to a body. Each one
  // gives no value.
  for (const std::string body : {"", "y", "xy", "x12_abc_9y", "hello", "x65536_1y"}) {
    EXPECT_FALSE(ZentuDataFunc::decodingJSON(body).has_value()) << body;
  }
  Value v = {{"a", 1}, {"b", "中文"}, {"c", {{"d", nullptr}}}};
  // A nested object holding a null and non-ASCII text survives a round trip.
  EXPECT_EQ(ZentuDataFunc::decodingJSON(*ZentuDataFunc::codingJSON(v)), v);
}

TEST(ZentuDataFuncTest, CodingTextThatIsNotUtf8FailsCleanly) {
  // Text that is not valid UTF-8 cannot become JSON, so coding gives no value.
  EXPECT_FALSE(ZentuDataFunc::codingJSON(Value{{"a", std::string("\xff\xfe")}}).has_value());
}

TEST(ZentuDataFuncTest, DicToJsonTurnsEveryValueIntoText) {
  Value dic = {{"s", "x"}, {"i", 1}, {"f", 0.5}, {"b", true}, {"n", nullptr}};
  // Every value becomes text: 1 becomes "1", 0.5 becomes "0.5", true becomes "1" and null becomes
  // "<null>". Keys keep their given order.
  EXPECT_EQ(ZentuDataFunc::dicToJson(dic), R"({"s":"x","i":"1","f":"0.5","b":"1","n":"<null>"})");
  EXPECT_FALSE(ZentuDataFunc::dicToJson(Value()).has_value());
  // Only a dictionary is accepted; null and arrays give no value.
  EXPECT_FALSE(ZentuDataFunc::dicToJson(Value::array()).has_value());
}

TEST(ZentuDataFuncTest, TheCodeTableIsSixtyFourDistinctCharacters) {
  auto table = ZentuDataFunc::getArray();
  ASSERT_EQ(table.size(), 64u);
  std::set<std::string> distinct(table.begin(), table.end());
  EXPECT_EQ(distinct.size(), 64u);
  // getArrayFromStr splits by character, not by byte, so a multi-byte character is one entry.
  EXPECT_EQ(ZentuDataFunc::getArrayFromStr("a中b"), (std::vector<std::string>{"a", "中", "b"}));
}

// ---- reachability ----

TEST(ZentuReachabilityFileTest, StatusesAndTheirTextsFollowTheNetwork) {
  struct Case {
    int forced;
    bool onWWAN;
    int status;
    const char* text;
  };
  // A forced 2 reads as WiFi and 3 to 5 as cellular. With WWAN turned off, 5 drops to 0 while 2
  // stays WiFi.
  const std::vector<Case> cases = {
      {0, true, 0, "No Connection"}, {2, true, 2, "WiFi"},       {3, true, 3, "Cellular"},
      {4, true, 4, "Cellular"},      {5, true, 5, "Cellular"},   {5, false, 0, "No Connection"},
      {2, false, 2, "WiFi"},
  };
  auto host = ZentuReachabilityFile::reachabilityWithHostName("127.0.0.1");
  ASSERT_NE(host, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forced);
    setReachability(c.forced);
    host->setReachableOnWWAN(c.onWWAN);
    EXPECT_EQ(host->currentReachabilityStatus(), c.status);
    EXPECT_EQ(host->currentReachabilityString(), c.text);
  }
  setReachability(5);
  // The local WiFi check reports 0 under a forced 5 and 2 under WiFi.
  EXPECT_EQ(ZentuReachabilityFile::reachabilityForLocalWiFi()->currentReachabilityStatus(), 0);
  setReachability(2);
  EXPECT_EQ(ZentuReachabilityFile::reachabilityForLocalWiFi()->currentReachabilityStatus(), 2);
}

TEST(ZentuReachabilityFileTest, RefusedNamesGiveNothing) {
  // Empty names and names containing a space are refused.
  EXPECT_EQ(ZentuReachabilityFile::reachabilityWithHostName(""), nullptr);
  EXPECT_EQ(ZentuReachabilityFile::reachabilityWithHostName("bad host"), nullptr);
  // reachabilityWithAddress accepts a literal address such as "::1" but not a host name.
  EXPECT_EQ(ZentuReachabilityFile::reachabilityWithAddress("example.test"), nullptr);
  EXPECT_NE(ZentuReachabilityFile::reachabilityWithAddress("::1"), nullptr);
}

TEST(ZentuReachabilityFileTest, TheNotifierCallsBackAndAnnouncesChanges) {
  setReachability(0);
  auto r = ZentuReachabilityFile::reachabilityWithHostName("127.0.0.1");
  std::vector<std::string> calls;
  r->reachableBlock = [&](ZentuReachabilityFile&) { calls.push_back("reachable"); };
  r->unreachableBlock = [&](ZentuReachabilityFile&) { calls.push_back("unreachable"); };
  r->reachabilityBlock = [&](ZentuReachabilityFile& self) { calls.push_back(self.currentReachabilityString()); };
  int announced = 0;
  ScopedObserver observer(kZentuReachabilityFileChangedNotification, [&](const Notification& n) {
    EXPECT_EQ(n.object, r.get());
    ++announced;
  });
  ASSERT_TRUE(r->startNotifier());
  MainQueue::main().advance(2);
  setReachability(2);
  MainQueue::main().advance(2);
  r->stopNotifier();
  setReachability(0);
  MainQueue::main().advance(3);
  // Starting while offline calls the unreachable block and then the general one, and the switch to
  // WiFi calls the reachable block and then "WiFi". After stopNotifier, the change back to 0 calls
  // nothing.
  EXPECT_EQ(calls, (std::vector<std::string>{"unreachable", "No Connection", "reachable", "WiFi"}));
  // One notification is posted per change seen while running, with the reachability object itself
  // attached.
  EXPECT_EQ(announced, 2);
}

}  // namespace
