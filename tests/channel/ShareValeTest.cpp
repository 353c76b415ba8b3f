// The channel value store: derivations, storage kinds, and where secrets go.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "channel/core/QNKeyChain.h"
#include "channel/core/QNLoginAPI.h"
#include "channel/core/QNStringUtils.h"
#include "channel/core/ShareVale.h"
#include "platform/Device.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tests/channel/ChannelTestSupport.h"

namespace zentu {
namespace {

// Reads the whole file as bytes; a missing file gives an empty string.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ShareValeChannelId, SourcesInOrderOfPrecedence) {
  struct Case {
    const char* name;
    std::vector<const char*> folderEntries;  // empty: no folder
    Value info;
    Value qn;
    ShareVale::OptString expected;
  };
  // An empty Info.plist channel falls through to the agent. The agent " 56 7\n" loses its spaces
  // and line feed to become "567", and the number 42 becomes "42".
  const std::vector<Case> cases = {
      {"folder entry wins over Info.plist and QN.plist", {"1234"}, {{"channel", "info-ch"}},
       {{"QUENOR_AGENT", "99"}}, "1234"},
      {"first of several folder entries in name order", {"5678", "1234", "9"}, Value::object(), Value::object(),
       "1234"},
      {"Info.plist channel next", {}, {{"channel", "info-ch"}}, {{"QUENOR_AGENT", "99"}}, "info-ch"},
      {"empty Info.plist channel falls through", {}, {{"channel", ""}}, {{"QUENOR_AGENT", "99"}}, "99"},
      {"agent without spaces and line feeds", {}, Value::object(), {{"QUENOR_AGENT", " 56 7\n"}}, "567"},
      {"numeric agent", {}, Value::object(), {{"QUENOR_AGENT", 42}}, "42"},
      {"nothing anywhere is absent", {}, Value::object(), Value::object(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new runtime, so no channel id from the case before is kept.
    Runtime::resetForTests();
    test::GameBundle bundle;
    // Entries are taken in name order as strings, so "1234" comes before "5678" and "9".
    for (const char* entry : c.folderEntries) bundle.channelFile(entry);
    bundle.info(c.info);
    bundle.qnPlist(c.qn);
    EXPECT_EQ(ShareVale::sharedInstance().chanelid(), c.expected);
  }
}

// Landscape gives "1" and portrait gives "0", taken from the first entry that is known. A list
// with none, or no list at all, gives absent.
TEST(ShareValeOrientation, FirstMatchingEntryDecides) {
  struct Case {
    Value list;
    ShareVale::OptString expected;
  };
  const std::vector<Case> cases = {
      {{"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationPortrait"}, "1"},
      {{"UIInterfaceOrientationPortraitUpsideDown", "UIInterfaceOrientationLandscapeLeft"}, "0"},
      {{"UIInterfaceOrientationLandscapeLeft"}, "1"},
      {{"Unknown"}, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list.dump());
    Runtime::resetForTests();
    test::GameBundle bundle;
    Value info = Value::object();
    if (!c.list.is_null()) info["UISupportedInterfaceOrientations"] = c.list;
    bundle.info(info);
    EXPECT_EQ(ShareVale::sharedInstance().islandscape(), c.expected);
  }
}

// An absent answer is not kept, so the same ShareVale reads Info.plist again once it changes.
TEST(ShareValeOrientation, AbsentAnswerIsAskedAgain) {
  test::GameBundle bundle;
  bundle.info(Value::object());
  EXPECT_EQ(ShareVale::sharedInstance().islandscape(), std::nullopt);
  bundle.info({{"UISupportedInterfaceOrientations", {"UIInterfaceOrientationLandscapeRight"}}});
  EXPECT_EQ(ShareVale::sharedInstance().islandscape(), "1");
}

// QN.plist values are looked up until one is found and then kept, so rewriting the plist later
// does not change gameID.
TEST(ShareValeConfig, QNPlistValuesAreLazyAndMissingFileLeavesThemAbsent) {
  test::GameBundle bundle;
  EXPECT_EQ(ShareVale::getWCPlist(), std::nullopt);
  EXPECT_EQ(ShareVale::sharedInstance().gameID(), std::nullopt);
  bundle.qnPlist({{"QUENOR_APPKEY", "k"}, {"QUENOR_GAMEID", "1001"}, {"QUENOR_APPID", "2002"}});
  ShareVale& sv = ShareVale::sharedInstance();
  EXPECT_EQ(sv.gameID(), "1001");  // absent values are looked up again
  EXPECT_EQ(sv.appID(), "2002");
  EXPECT_EQ(sv.appKey(), "k");
  bundle.qnPlist({{"QUENOR_GAMEID", "other"}});
  EXPECT_EQ(sv.gameID(), "1001");  // kept once read
  EXPECT_EQ(sv.phoneType(), "3");
  // version follows the device's system version.
  Device::current().mutableProfile().systemVersion = "17.2";
  EXPECT_EQ(sv.version(), "17.2");
}

TEST(ShareValeConfig, UnreadableQNPlistIsTreatedAsMissing) {
  test::GameBundle bundle;
  // The plist is cut off before its end and cannot be read, so it must count as no file.
  std::ofstream(bundle.root() / "QN.plist") << "<plist><dict><key>QUENOR_GAMEID</key>";
  EXPECT_EQ(ShareVale::getWCPlist(), std::nullopt);
  EXPECT_EQ(ShareVale::sharedInstance().gameID(), std::nullopt);
}

// Login style, user, sid, isRz, notice, sub-user, gift count, auto-login flag, password and token
// come back after destroy. The box URL, product name, xiaohao_id and hide flag do not.
TEST(ShareValeStorage, PersistedValuesSurviveDestroyAndMemoryValuesDoNot) {
  ShareVale& sv = ShareVale::sharedInstance();
  EXPECT_EQ(sv.loginStyle(), 0u);  // never written: no automatic sign-in
  EXPECT_EQ(sv.suHomeCount(), 0);
  sv.setLoginStyle(1);
  sv.setUserName(std::string("alice"));
  sv.setSid(std::string("s-1"));
  sv.setIsRz(std::string("1"));
  sv.setNoticeId(std::string("7"));
  sv.setSubUserName(std::string("sub"));
  sv.setSuGiftCount(3);
  sv.setIsNotAutoLogin(true);
  sv.setPassWord(std::string("pw"));
  sv.setLoginToken(std::string("tk"));
  sv.setIosWapBoxUrl(std::string("http://box"));
  sv.setProductName(std::string("Gems"));
  sv.setXiaohao_id(12);
  sv.setIsHideSuspend(true);

  // Every persisted setter reached the file at once.
  Value onDisk = plist::readFile(UserDefaults::standard().filePath()).value_or(Value());
  // The file is read without synchronize, so these values must already have been written.
  EXPECT_EQ(onDisk["QN_username"], "alice");
  EXPECT_EQ(onDisk["QN_LoginStyle"], 1);
  EXPECT_EQ(onDisk["QN_suGiftCount"], 3);

  ShareVale::distroyInstance();
  ShareVale& fresh = ShareVale::sharedInstance();
  EXPECT_EQ(fresh.loginStyle(), 1u);
  EXPECT_EQ(fresh.userName(), "alice");
  EXPECT_EQ(fresh.sid(), "s-1");
  EXPECT_EQ(fresh.isRz(), "1");
  EXPECT_EQ(fresh.noticeId(), "7");
  EXPECT_EQ(fresh.subUserName(), "sub");
  EXPECT_EQ(fresh.suGiftCount(), 3);
  EXPECT_TRUE(fresh.isNotAutoLogin());
  EXPECT_EQ(fresh.passWord(), "pw");
  EXPECT_EQ(fresh.loginToken(), "tk");
  EXPECT_EQ(fresh.iosWapBoxUrl(), std::nullopt);
  EXPECT_EQ(fresh.productName(), std::nullopt);
  EXPECT_TRUE(fresh.xiaohao_id().is_null());
  EXPECT_FALSE(fresh.isHideSuspend());
}

// A change notification fires only when the value changes: the repeated 500 and 2 fire nothing.
// The first gift-count write fires even at 0, and clearing the balance fires.
TEST(ShareValeStorage, BalanceAndBadgeChangesAreAnnouncedOncePerChange) {
  ShareVale& sv = ShareVale::sharedInstance();
  std::vector<std::string> keys;
  auto token = NotificationCenter::defaultCenter().addObserver(
      kQNShareValeDidChange, [&](const Notification& n) { keys.push_back(n.userInfo.value("key", "")); });
  sv.setPtbValue(std::string("500"));
  sv.setPtbValue(std::string("500"));  // the same value: nothing to refresh
  sv.setSuHomeCount(2);
  sv.setSuHomeCount(2);
  sv.setSuGiftCount(0);  // first write of a badge counts even at 0
  sv.setPtbValue(std::nullopt);
  NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(keys, (std::vector<std::string>{"QN_ptbValue", "QN_suHomeCount", "QN_suGiftCount", "QN_ptbValue"}));
}

// Stored 1 reads as 1, stored 2 reads as 2, a value never written reads as 0, and any negative
// value, down to LLONG_MIN, reads as 2.
TEST(ShareValeStorage, OnlyAStoredOneReadsAsSignedIn) {
  struct Case {
    const char* name;
    std::optional<long long> stored;
    unsigned long long expected;
  };
  const Case cases[] = {
      {"never written", std::nullopt, 0},       {"signed in", 1, 1},          {"signed out", 2, 2},
      {"negative reads as signed out", -1, 2}, {"most negative", LLONG_MIN, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime::resetForTests();
    if (c.stored) UserDefaults::standard().setInteger("QN_LoginStyle", *c.stored);
    EXPECT_EQ(ShareVale::sharedInstance().loginStyle(), c.expected);
  }
}

// The user name reaches the defaults file, but the password and the token must not appear anywhere
// in its text.
TEST(ShareValeSecrets, PasswordAndTokenLiveInTheKeychainOnly) {
  ShareVale& sv = ShareVale::sharedInstance();
  sv.setUserName(std::string("alice"));
  sv.setPassWord(std::string("S3cret-pw"));
  sv.setLoginToken(std::string("TOKEN-abc"));
  QNLoginAPI::userLoginInfoWriteToLocal("alice", "S3cret-pw");
  UserDefaults::standard().synchronize();
  std::string defaults = fileText(UserDefaults::standard().filePath());
  EXPECT_NE(defaults.find("alice"), std::string::npos);
  EXPECT_EQ(defaults.find("S3cret-pw"), std::string::npos);
  EXPECT_EQ(defaults.find("TOKEN-abc"), std::string::npos);
  // No QN_pwd key either, even though the saved account login was written too.
  EXPECT_FALSE(UserDefaults::standard().objectForKey("QN_pwd").has_value());
  sv.setPassWord(std::nullopt);
  EXPECT_EQ(sv.passWord(), std::nullopt);
}

// Clear-text QN_pwd and QN_accounts from the defaults move to the keychain when ShareVale is first
// used. Entries already in the keychain win over the clear-text ones.
TEST(ShareValeSecrets, ClearTextSecretsOfEarlierBuildsMoveToTheKeychain) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    Pairs inKeychain;  // written by a newer build before the clear-text copies are moved
    std::string password;
    Pairs accounts;
  };
  const Case cases[] = {
      {"keychain empty", {}, "old-pw", {{"a", "1"}, {"b", "2"}}},
      {"newer passwords in the keychain stay",
       {{ShareVale::kPasswordKey, "new-pw"}, {QNLoginAPI::accountKeychainKey("a"), "new-a"}},
       "new-pw",
       {{"a", "new-a"}, {"b", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime::resetForTests();
    for (const auto& [key, secret] : c.inKeychain) QNKeyChain::save(key, secret);
    UserDefaults& ud = UserDefaults::standard();
    ud.setString("QN_pwd", "old-pw");
    // Accounts are stored as [name, secret] pairs.
    ud.setObject("QN_accounts", Value::array({Value::array({"a", "1"}), Value::array({"b", "2"})}));
    ud.synchronize();
    ShareVale& sv = ShareVale::sharedInstance();
    EXPECT_EQ(sv.passWord(), c.password);
    EXPECT_FALSE(ud.objectForKey("QN_pwd").has_value());
    EXPECT_EQ(QNLoginAPI::savedAccounts(), c.accounts);
    std::string defaults = fileText(ud.filePath());
    EXPECT_EQ(defaults.find("old-pw"), std::string::npos);
    // The account secret "1" must no longer appear as a value in the file.
    EXPECT_EQ(defaults.find(">1<"), std::string::npos);
  }
}

// With tracking on, the advertising identifier is used as the device id.
TEST(ShareValeDeviceId, AdvertisingIdWhenTrackingIsOn) {
  Device::current().mutableProfile().advertisingTrackingEnabled = true;
  Device::current().mutableProfile().advertisingIdentifier = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";
  EXPECT_EQ(ShareVale::sharedInstance().idfaStr(), "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
}

TEST(ShareValeDeviceId, KeychainIdIsStableAcrossRestarts) {
  Device::current().mutableProfile().advertisingTrackingEnabled = false;
  std::string first = ShareVale::sharedInstance().idfaStr();
  // 36 characters of uppercase hex and dashes, with a dash at index 8.
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << first;
  EXPECT_EQ(first[8], '-');
  ShareVale::distroyInstance();
  // Read back from the keychain after destroy, so it stays the same.
  EXPECT_EQ(ShareVale::sharedInstance().idfaStr(), first);
  EXPECT_EQ(QNKeyChain::load(kQNDeviceIdKey), Value(first));
}

// An item that cannot be read is logged and replaced by a new id, which then stays. An empty item
// also gives a new, different id.
TEST(ShareValeDeviceId, UnreadableOrEmptyItemGivesANewId) {
  test::LogCapture log;
  Keychain::shared().save(kQNDeviceIdKey, kQNDeviceIdKey, "\x01garbage");
  std::string id = createUUID();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_NE(log.all().find("Unarchive of zir.azevorudu.zud.avoz failed: "), std::string::npos) << log.all();
  // The second call returns the same id, so the new id was saved.
  EXPECT_EQ(createUUID(), id);

  // An empty stored value is not accepted as an id.
  QNKeyChain::save(kQNDeviceIdKey, "");
  std::string next = createUUID();
  EXPECT_EQ(next.size(), 36u);
  EXPECT_NE(next, id);
}

// Saving again replaces the value, even with a different type, and deleting leaves it absent. The
// query uses the key as both service and account.
TEST(QNKeyChainTest, SaveReplacesLoadsAndDeletes) {
  EXPECT_EQ(QNKeyChain::load("k"), std::nullopt);
  QNKeyChain::save("k", "one");
  QNKeyChain::save("k", Value{{"n", 2}});
  EXPECT_EQ(QNKeyChain::load("k"), (Value{{"n", 2}}));
  QNKeyChain::deleteKeyData("k");
  EXPECT_EQ(QNKeyChain::load("k"), std::nullopt);
  Value q = QNKeyChain::getKeychainQuery("k");
  EXPECT_EQ(q["service"], "k");
  EXPECT_EQ(q["account"], "k");
}

// The image path and bundle path point into QNSDK.bundle only once that folder exists in the game
// bundle.
TEST(QNStringUtilsTest, ImagePathUsesTheResourceBundleWhenPresent) {
  test::GameBundle bundle;
  EXPECT_EQ(getImagePath("QN_nav_back"), "QN_nav_back");
  EXPECT_EQ(getBundlePath(), bundle.root().string());
  std::filesystem::create_directories(bundle.root() / "QNSDK.bundle");
  EXPECT_EQ(getImagePath("QN_nav_back"), "QNSDK.bundle/QN_nav_back");
  EXPECT_EQ(getBundlePath(), (bundle.root() / "QNSDK.bundle").string());
}

}  // namespace
}  // namespace zentu
