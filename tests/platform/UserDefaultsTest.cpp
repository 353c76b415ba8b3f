/*
 * Tests UserDefaults::standard persistence and recovery in the data folder. Values set in memory
 * reach Preferences/standard.plist only through synchronize, and restartKeepingData rebuilds the
 * runtime on the same folder so the next standard() reads the file afresh. Typed getters convert
 * stored values. A file that is not a readable dictionary is renamed aside with a .corrupt- suffix
 * and logged. A forked child killed mid-write through fileutil's write fault hook shows that the
 * old file survives and that the next start clears the leftover.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/FileUtil.h"
#include "platform/Plist.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"
#include "tests/platform/PlatformTestUtil.h"

using namespace zentu;
using zentu::testing::entriesOf;
using zentu::testing::LogCapture;
using zentu::testing::readAll;
using zentu::testing::writeAll;

namespace {

// A new world on the same data folder: what a restart of the app sees.
void restartKeepingData() {
  const std::string folder = Runtime::dataFolder();
  // The manual clock keeps names built from the time predictable in tests that restart.
  Runtime::resetForTests({.dataFolder = folder, .manualClock = true});
}

std::string preferencesFolder() { return Runtime::dataFolder() + "/Preferences"; }

}  // namespace

TEST(UserDefaults, EveryKindSurvivesARestartAfterSynchronize) {
  auto& d = UserDefaults::standard();
  d.setString("text", "渠道");
  d.setInteger("int", -42);
  d.setDouble("real", 2.5);
  d.setBool("flag", true);
  d.setObject("list", Value::array({Value::array({"a", "1"}), Value::array({"b", "2"})}));
  d.setObject("dict", Value({{"k", "v"}, {"n", 1}}));
  ASSERT_TRUE(d.synchronize());
  // The dump taken before restart is compared whole afterwards, so kinds and nesting must come
  // back exactly.
  const std::string before = d.dictionary().dump();

  restartKeepingData();
  auto& again = UserDefaults::standard();
  // The restart replaces the singleton, so standard() now returns a different object.
  EXPECT_NE(&again, &d);
  EXPECT_EQ(again.dictionary().dump(), before);
  EXPECT_EQ(again.stringForKey("text"), "渠道");
  EXPECT_EQ(again.integerForKey("int"), -42);
  EXPECT_DOUBLE_EQ(again.doubleForKey("real"), 2.5);
  EXPECT_TRUE(again.boolForKey("flag"));
  EXPECT_EQ(*again.objectForKey("list"), Value::array({Value::array({"a", "1"}), Value::array({"b", "2"})}));
}

TEST(UserDefaults, ChangesNotSynchronizedAreLostOnRestart) {
  UserDefaults::standard().setString("kept", "yes");
  ASSERT_TRUE(UserDefaults::standard().synchronize());
  UserDefaults::standard().setString("lost", "yes");
  // "lost" was only in memory, so the restart drops it.
  restartKeepingData();
  EXPECT_EQ(UserDefaults::standard().stringForKey("kept"), "yes");
  EXPECT_FALSE(UserDefaults::standard().objectForKey("lost").has_value());
}

TEST(UserDefaults, TheFileIsAnXmlPlistInThePreferencesFolder) {
  auto& d = UserDefaults::standard();
  EXPECT_EQ(d.filePath(), Runtime::dataFolder() + "/Preferences/standard.plist");
  d.setString("QN_username", "player");
  ASSERT_TRUE(d.synchronize());
  const std::string text = readAll(d.filePath());
  // The stored file starts with an XML declaration, so the store writes XML and not binary.
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  auto value = plist::readFile(d.filePath());
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ((*value)["QN_username"], "player");
  // Only the plist is left in Preferences, with no temporary file.
  EXPECT_EQ(entriesOf(preferencesFolder()), std::vector<std::string>{"standard.plist"});
}

TEST(UserDefaults, NullRemovesAndAbsentKeysReadAsNothing) {
  auto& d = UserDefaults::standard();
  EXPECT_FALSE(d.objectForKey("k").has_value());
  d.setString("k", "v");
  // Setting a null Value removes the key, the same as removeObject.
  d.setObject("k", Value());
  EXPECT_FALSE(d.objectForKey("k").has_value());
  d.setString("k", "v");
  d.removeObject("k");
  EXPECT_FALSE(d.objectForKey("k").has_value());
  // An absent key reads as an empty string, zero, and false.
  EXPECT_EQ(d.stringForKey("k"), "");
  EXPECT_EQ(d.integerForKey("k"), 0);
  EXPECT_EQ(d.doubleForKey("k"), 0);
  EXPECT_FALSE(d.boolForKey("k"));
}

TEST(UserDefaults, TypedReadsFollowThePlatformsConversions) {
  struct Case {
    Value stored;
    std::string text;
    long long integer;
    double real;
    bool flag;
  };
  // Rules the table fixes. A string gives its leading number, with leading spaces allowed ("12abc"
  // gives 12, "  -7" gives -7), and integer reads truncate ("3.75" gives 3). A string is true for
  // YES, true, or a nonzero number, and "no", "0" and "" are false. Numbers read as their shortest
  // text (2.5 gives "2.5", 0.0 gives "0") and true as "1". Arrays and objects read as empty text,
  // zero and false.
  const Case cases[] = {
      {"hello", "hello", 0, 0, false},
      {"12abc", "12abc", 12, 12, true},
      {"  -7", "  -7", -7, -7, true},
      {"3.75", "3.75", 3, 3.75, true},
      {"YES", "YES", 0, 0, true},
      {"true", "true", 0, 0, true},
      {"no", "no", 0, 0, false},
      {"0", "0", 0, 0, false},
      {"", "", 0, 0, false},
      {42, "42", 42, 42, true},
      {-3, "-3", -3, -3, true},
      {2.5, "2.5", 2, 2.5, true},
      {0.0, "0", 0, 0, false},
      {true, "1", 1, 1, true},
      {false, "0", 0, 0, false},
      {Value::array({1}), "", 0, 0, false},
      {Value::object({{"a", 1}}), "", 0, 0, false},
  };
  auto& d = UserDefaults::standard();
  for (const auto& c : cases) {
    // Every case overwrites the same key, so no earlier case leaks into the next.
    d.setObject("k", c.stored);
    EXPECT_EQ(d.stringForKey("k"), c.text) << c.stored.dump();
    EXPECT_EQ(d.integerForKey("k"), c.integer) << c.stored.dump();
    EXPECT_DOUBLE_EQ(d.doubleForKey("k"), c.real) << c.stored.dump();
    EXPECT_EQ(d.boolForKey("k"), c.flag) << c.stored.dump();
  }
}

// A crash while synchronize writes: the child process dies by SIGKILL at the
// given point of the atomic write; the previous file must stay whole.
class UserDefaultsCrash : public ::testing::TestWithParam<fileutil::WriteStage> {};

TEST_P(UserDefaultsCrash, ACrashMidWriteLeavesThePreviousFileWhole) {
  auto& d = UserDefaults::standard();
  d.setString("version", "old");
  // A first whole file is put on disk to compare against after the crash.
  ASSERT_TRUE(d.synchronize());
  const std::string previous = readAll(d.filePath());

  d.setString("version", "new");
  d.setString("padding", std::string(200000, 'x'));  // big enough that half a write is visible
  const fileutil::WriteStage stage = GetParam();
  // The forked child carries the unsynchronized new values, and only the child attempts the write.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The hook is set only in the child, so the parent's writes are unaffected. SIGKILL stops the
    // child at the chosen stage with no cleanup.
    fileutil::setWriteFaultHookForTests([stage](fileutil::WriteStage at, const std::string&) {
      if (at == stage) ::raise(SIGKILL);
    });
    d.synchronize();
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child must have died by the signal; a normal exit would mean the stage was never reached.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  EXPECT_EQ(readAll(d.filePath()), previous);
  auto leftovers = entriesOf(preferencesFolder());
  EXPECT_EQ(leftovers.size(), 2u);  // the file and the dead write's temporary file

  // The next start reads the previous values and clears the dead write's leftovers.
  restartKeepingData();
  EXPECT_EQ(UserDefaults::standard().stringForKey("version"), "old");
  // The padding was never written whole, so it is absent after the restart.
  EXPECT_FALSE(UserDefaults::standard().objectForKey("padding").has_value());
  EXPECT_EQ(entriesOf(preferencesFolder()), std::vector<std::string>{"standard.plist"});
}

INSTANTIATE_TEST_SUITE_P(Stages, UserDefaultsCrash,
                         ::testing::Values(fileutil::WriteStage::kPartiallyWritten,
                                           fileutil::WriteStage::kWrittenNotRenamed),
                         [](const auto& info) {
                           // Each instance is named after the stage at which the child dies.
                           return info.param == fileutil::WriteStage::kPartiallyWritten ? std::string("HalfWritten")
                                                                                        : std::string("BeforeRename");
                         });

TEST(UserDefaults, ACorruptFileIsMovedAsideKeptAndReadsAsEmpty) {
  const std::string path = preferencesFolder() + "/standard.plist";
  // XML cut off inside a key, so it cannot parse.
  const std::string garbage = "<?xml version=\"1.0\"?><plist><dict><key>half";
  writeAll(path, garbage);
  LogCapture log;
  auto& d = UserDefaults::standard();
  EXPECT_TRUE(d.dictionary().empty());
  EXPECT_TRUE(log.contains("moved aside")) << log.joined();

  const std::string aside = path + ".corrupt-1700000000";  // the manual clock's start
  EXPECT_EQ(readAll(aside), garbage);
  // The original path stays empty until the next synchronize writes a new file.
  EXPECT_FALSE(std::filesystem::exists(path));

  d.setString("fresh", "1");
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(readAll(aside), garbage);  // kept, not overwritten
  EXPECT_EQ(entriesOf(preferencesFolder()),
            (std::vector<std::string>{"standard.plist", "standard.plist.corrupt-1700000000"}));
}

TEST(UserDefaults, APlistThatIsNotADictionaryCountsAsCorruptAndEarlierCopiesAreKept) {
  const std::string path = preferencesFolder() + "/standard.plist";
  // An earlier copy already holds the plain suffix, so the new copy gets -1 appended instead of
  // overwriting it.
  writeAll(path + ".corrupt-1700000000", "an earlier one");
  // A valid plist whose root is an array is treated like an unreadable one.
  writeAll(path, plist::toXml(Value::array({1, 2})));
  LogCapture log;
  EXPECT_TRUE(UserDefaults::standard().dictionary().empty());
  EXPECT_EQ(readAll(path + ".corrupt-1700000000"), "an earlier one");
  EXPECT_TRUE(std::filesystem::exists(path + ".corrupt-1700000000-1"));
  EXPECT_TRUE(log.contains("not a property list")) << log.joined();
}

TEST(UserDefaults, SynchronizeReportsAFailureAndLogs) {
  // A regular file at the Preferences path keeps the store from creating its folder, so
  // synchronize must fail.
  writeAll(Runtime::dataFolder() + "/Preferences", "a file where the folder should be");
  LogCapture log;
  auto& d = UserDefaults::standard();
  d.setString("k", "v");
  EXPECT_FALSE(d.synchronize());
  EXPECT_TRUE(log.contains("UserDefaults")) << log.joined();
  EXPECT_EQ(d.stringForKey("k"), "v");  // still in memory
}
