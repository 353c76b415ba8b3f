/*
 * Tests for the file-backed Keychain. Items are keyed by service and account, and they are stored
 * base64-encoded in a plist under the data folder's Keychain directory. The tests cover replace
 * and remove, byte-exact round trips across a runtime reset, file and folder permissions, and
 * recovery from a corrupt store, a store path that is a folder, or unreadable items. They also
 * check that secret values never appear in the log.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/Keychain.h"
#include "platform/Plist.h"
#include "platform/Runtime.h"
#include "tests/platform/PlatformTestUtil.h"

using namespace zentu;
using zentu::testing::entriesOf;
using zentu::testing::LogCapture;
using zentu::testing::readAll;
using zentu::testing::writeAll;

namespace {

// Returns 0 when stat fails. Otherwise it returns the permission bits, including setuid, setgid
// and sticky, so that 0600 and 0700 can be compared exactly.
unsigned modeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

}  // namespace

TEST(Keychain, SavesLoadsReplacesAndRemovesItemsByServiceAndAccount) {
  auto& k = Keychain::shared();
  // A key pair is only found when both service and account match, so the three items saved next
  // are distinct.
  EXPECT_FALSE(k.load("svc", "acct").has_value());
  ASSERT_TRUE(k.save("svc", "acct", "first"));
  ASSERT_TRUE(k.save("svc", "other", "second"));
  ASSERT_TRUE(k.save("other", "acct", "third"));
  EXPECT_EQ(k.load("svc", "acct"), "first");
  EXPECT_EQ(k.load("svc", "other"), "second");
  EXPECT_EQ(k.load("other", "acct"), "third");

  ASSERT_TRUE(k.save("svc", "acct", "replaced"));
  EXPECT_EQ(k.load("svc", "acct"), "replaced");

  EXPECT_TRUE(k.remove("svc", "acct"));
  EXPECT_FALSE(k.load("svc", "acct").has_value());
  // remove reports false when the item is already gone.
  EXPECT_FALSE(k.remove("svc", "acct"));
  EXPECT_EQ(k.load("svc", "other"), "second");
}

TEST(Keychain, AnyBytesRoundTripAndSurviveARestart) {
  // The length is given explicitly because the bytes begin with a NUL, which would otherwise end
  // the string at once.
  const std::string bytes("\0\x01\xff binary \xe6\xb8\xa0", 14);
  ASSERT_TRUE(Keychain::shared().save("zir.azevorudu.zud.avoz", "zir.azevorudu.zud.avoz", bytes));
  ASSERT_TRUE(Keychain::shared().save("empty", "empty", ""));
  const std::string folder = Runtime::dataFolder();
  // Resetting with the same data folder makes a fresh Keychain read back what the old one wrote,
  // as after a restart.
  Runtime::resetForTests({.dataFolder = folder, .manualClock = true});
  EXPECT_EQ(Keychain::shared().load("zir.azevorudu.zud.avoz", "zir.azevorudu.zud.avoz"), bytes);
  // An empty value is stored and loaded as "", not treated as absent.
  EXPECT_EQ(Keychain::shared().load("empty", "empty"), "");
}

TEST(Keychain, TheStoreHasMode0600InAFolderOfMode0700AndNoLeftovers) {
  auto& k = Keychain::shared();
  EXPECT_EQ(k.filePath(), Runtime::dataFolder() + "/Keychain/items.plist");
  ASSERT_TRUE(k.save("svc", "acct", "secret"));
  EXPECT_EQ(modeOf(k.filePath()), 0600u);
  EXPECT_EQ(modeOf(Runtime::dataFolder() + "/Keychain"), 0700u);
  // A store someone loosened gets 0600 again at the next write.
  ::chmod(k.filePath().c_str(), 0644);
  ASSERT_TRUE(k.save("svc", "acct", "secret2"));
  EXPECT_EQ(modeOf(k.filePath()), 0600u);
  // Only items.plist remains in the folder, so saving leaves no temporary files behind.
  EXPECT_EQ(entriesOf(Runtime::dataFolder() + "/Keychain"), std::vector<std::string>{"items.plist"});
}

TEST(Keychain, ACorruptStoreReadsAsAbsentIsKeptAsideAndLogged) {
  const std::string path = Keychain::shared().filePath();
  writeAll(path, "\x01\x02 not a plist");
  LogCapture log;
  EXPECT_FALSE(Keychain::shared().load("svc", "acct").has_value());
  EXPECT_TRUE(log.contains("Keychain")) << log.joined();
  // The unparseable file is moved to a sibling named with a .corrupt- suffix, byte for byte, and a
  // later save then starts a new store.
  EXPECT_EQ(readAll(path + ".corrupt-1700000000"), "\x01\x02 not a plist");
  // The keychain works again afterwards.
  ASSERT_TRUE(Keychain::shared().save("svc", "acct", "v"));
  EXPECT_EQ(Keychain::shared().load("svc", "acct"), "v");
}

TEST(Keychain, AStoreThatCannotBeReadRefusesSavesWithoutCrashing) {
  const std::string path = Keychain::shared().filePath();
  // Creating a directory at the store's path makes reading it fail in a way other than a missing
  // or corrupt file.
  std::filesystem::create_directories(path + "/not-a-file");  // the store's path is a folder
  LogCapture log;
  EXPECT_FALSE(Keychain::shared().load("svc", "acct").has_value());
  EXPECT_FALSE(Keychain::shared().save("svc", "acct", "v"));
  EXPECT_FALSE(Keychain::shared().remove("svc", "acct"));
  EXPECT_TRUE(log.contains("cannot read the store")) << log.joined();
  // The directory is neither replaced nor moved aside: a store that cannot be read is left as it
  // is.
  EXPECT_TRUE(std::filesystem::exists(path + "/not-a-file"));  // nothing overwritten
}

TEST(Keychain, AnUnreadableItemReadsAsAbsentAndOthersStillLoad) {
  Value items = Value::array();
  // The entries are bad base64, no data key, a good item and a non-dictionary entry. Each bad one
  // must be skipped on its own.
  items.push_back(Value({{"service", "bad"}, {"account", "bad"}, {"data", "!!! not base64"}}));
  items.push_back(Value({{"service", "nodata"}, {"account", "nodata"}}));
  items.push_back(Value({{"service", "good"}, {"account", "good"}, {"data", plist::base64Encode("fine")}}));
  items.push_back("not even a dictionary");
  const std::string path = Keychain::shared().filePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(plist::writeFileAtomic(path, Value({{"items", items}}), 0600));
  LogCapture log;
  EXPECT_FALSE(Keychain::shared().load("bad", "bad").has_value());
  EXPECT_FALSE(Keychain::shared().load("nodata", "nodata").has_value());
  EXPECT_EQ(Keychain::shared().load("good", "good"), "fine");
  EXPECT_TRUE(log.contains("unreadable")) << log.joined();
  // Saving another item keeps the rest of the store.
  ASSERT_TRUE(Keychain::shared().save("new", "new", "n"));
  // Saving rewrites the store but keeps the items that still decode.
  EXPECT_EQ(Keychain::shared().load("good", "good"), "fine");
}

TEST(Keychain, SecretsNeverReachTheLog) {
  LogCapture log;
  const std::string path = Keychain::shared().filePath();
  ASSERT_TRUE(Keychain::shared().save("svc", "acct", "hunter2-secret"));
  // Break the item so that reading it logs.
  auto root = plist::readFile(path);
  ASSERT_TRUE(root.has_value());
  (*root)["items"][0]["data"] = "hunter2-secret!";
  ASSERT_TRUE(plist::writeFileAtomic(path, *root, 0600));
  EXPECT_FALSE(Keychain::shared().load("svc", "acct").has_value());
  EXPECT_FALSE(log.lines().empty());
  // Neither the original secret nor the broken data appears anywhere in the captured log.
  EXPECT_EQ(log.joined().find("hunter2"), std::string::npos);
}
