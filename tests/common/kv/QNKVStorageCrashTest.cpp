/*
 * Forks children that save, read and trim one mixed store at random, kills each with SIGKILL after
 * a random short sleep, then reopens the store in the parent. Each value carries its key and
 * version plus a fill seeded from them, so isValueOf can tell whether a read returned bytes
 * written for that key. After each kill the parent reads every key three ways, checks that each
 * row naming a file still has it, and saves and removes once more. All 30 rounds reopen
 * storePath(), so each starts from what the last kill left.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "KVTestSupport.h"

using namespace zentu;
using namespace zentu::testing;

namespace {

// Few enough keys that saves, trims and removals keep landing on the same rows.
constexpr int kKeys = 48;

std::string keyName(int k) { return "key" + std::to_string(k); }

// A value that names its key and version and is filled from them, so any
// read can tell whether it is exactly something written for that key.
std::string makeValue(int key, unsigned version, std::size_t length) {
  std::string value = "k=" + std::to_string(key) + ";v=" + std::to_string(version) + ";";
  // The seed depends only on key and version: key 3, version 7 seeds 3 * 7919 + 7 = 23764, so the
  // same pair always regenerates the same fill.
  std::minstd_rand fill(key * 7919u + version);
  while (value.size() < length) value.push_back(static_cast<char>('a' + fill() % 26));
  return value;
}

bool isValueOf(int key, const std::string& value) {
  unsigned version = 0;
  int parsedKey = -1;
  if (std::sscanf(value.c_str(), "k=%d;v=%u;", &parsedKey, &version) != 2 || parsedKey != key) return false;
  // Regenerating at the read's own length checks every byte after the header against the fill for
  // the version that the header names.
  return value == makeValue(key, version, value.size());
}

// Saves, reads and trims at random until killed.
[[noreturn]] void churn(unsigned seed) {
  auto store = QNKVStorage::initWithPath(storePath(), QNKVStorageTypeMixed);
  // _exit leaves the forked child without running exit handlers; the parent then sees a normal
  // exit instead of a signal and fails the round.
  if (!store) _exit(3);
  store->setErrorLogsEnabled(false);
  std::mt19937 random(seed);
  // Round 1 starts at version 100000 and round 2 at 200000, so the versions written differ from
  // round to round.
  unsigned version = seed * 100000;
  for (;;) {
    Runtime::manualClock()->set(Runtime::clock().now() + 1);
    int key = static_cast<int>(random() % kKeys);
    // Out of ten: three file-backed saves, three inline saves, one read, one size trim, one count
    // trim, and one removal that clears the whole store one time in twenty.
    switch (random() % 10) {
      case 0:
      case 1:
      case 2: {  // a file-backed value
        std::size_t length = 20 + random() % 6000;
        // The file name alternates between f<key>a and f<key>b, so a resave can move a key's value
        // to a different file.
        store->saveItemWithKey(keyName(key), makeValue(key, ++version, length),
                               "f" + std::to_string(key) + (random() % 2 ? "a" : "b"), std::nullopt);
        break;
      }
      case 3:
      case 4:
      case 5: {  // an inline value
        std::size_t length = 20 + random() % 600;
        store->saveItemWithKey(keyName(key), makeValue(key, ++version, length));
        break;
      }
      case 6:
        store->getItemForKey(keyName(key));
        break;
      case 7:
        store->removeItemsToFitSize(static_cast<std::int32_t>(20000 + random() % 60000));
        break;
      case 8:
        store->removeItemsToFitCount(static_cast<std::int32_t>(random() % kKeys));
        break;
      default:
        if (random() % 20 == 0) {
          store->removeAllItems();
        } else {
          store->removeItemForKey(keyName(key));
        }
        break;
    }
  }
}

TEST(KVStorageCrash, AStoreKilledWhileSavingAndTrimmingNeverReadsAWrongValue) {
  std::mt19937 random(20231114);
  constexpr int kKills = 30;
  int everSeen = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE(round);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) churn(static_cast<unsigned>(round + 1));
    // The kill lands at a random point; correctness does not depend on where.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 60));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that stops by itself, such as exit code 3 from a failed open, never ran until the
    // kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);

    auto store = QNKVStorage::initWithPath(storePath(), QNKVStorageTypeMixed);
    ASSERT_TRUE(store) << "the store does not open after the kill";
    std::vector<std::string> keys;
    for (int k = 0; k < kKeys; ++k) keys.push_back(keyName(k));
    for (int k = 0; k < kKeys; ++k) {
      auto value = store->getItemValueForKey(keyName(k));
      if (value) {
        EXPECT_TRUE(isValueOf(k, *value)) << keyName(k) << " read " << value->substr(0, 24);
        ++everSeen;
      }
      auto item = store->getItemForKey(keyName(k));
      if (item) {
        EXPECT_TRUE(isValueOf(k, item->value)) << keyName(k);
      }
    }
    // substr(3) strips the "key" prefix to get back the number that the value must name.
    for (const auto& [key, value] : store->getItemValueForKeys(keys))
      EXPECT_TRUE(isValueOf(std::stoi(key.substr(3)), value)) << key;
    // Every row left after reading points at a file that is there.
    for (const auto& info : store->getItemInfoForKeys(keys)) {
      if (info.filename) {
        EXPECT_TRUE(fileExists(storePath() + "/data/" + *info.filename)) << info.key;
      }
    }
    EXPECT_GE(store->getItemsCount(), 0);
    EXPECT_TRUE(store->saveItemWithKey("after", "a kill"));
    EXPECT_TRUE(store->removeItemForKey("after"));
  }
  EXPECT_GT(everSeen, 0) << "the children never got to write anything";
}

}  // namespace
