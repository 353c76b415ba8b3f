/*
 * Exercises QNKVStorage through its public calls: opening and its refusals, where each storage
 * type keeps a value, which keys, values and file names saves reject, replacing and removing
 * items, trims by total size, count, item size and age, access-time batching and persistence, and
 * clearing with or without progress reports. Time moves only through MainQueue::main().advance, so
 * stored times compare exactly with now(). Cases that reuse storePath() within one test call
 * Runtime::resetForTests() first. accessTimeOnDisk reads the manifest over its own connection to
 * see what the store has actually written.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <utility>

#include <sqlite3.h>

#include "KVTestSupport.h"

using namespace zentu;
using namespace zentu::testing;

namespace {

// Shared fixture: every store lives at storePath(), and the helpers give a value file's path in
// the data folder and the clock cast to the int32 that item times are compared with.
class KVStorage : public ::testing::Test {
 protected:
  std::shared_ptr<QNKVStorage> open(QNKVStorageType type) {
    auto store = QNKVStorage::initWithPath(storePath(), type);
    // A failed open fails the test here but still hands null back to the caller.
    EXPECT_NE(store, nullptr);
    return store;
  }
  std::string dataFile(const std::string& name) { return storePath() + "/data/" + name; }
  std::int32_t now() { return static_cast<std::int32_t>(Runtime::clock().now()); }
  void advance(double seconds) { MainQueue::main().advance(seconds); }
};

// ---------------------------------------------------------------- opening

TEST_F(KVStorage, OpenAcceptsPathsUpTo960BytesAndKnownTypesOnly) {
  // A real, creatable 960-byte path: nested folders of at most 200 bytes.
  auto pathOfLength = [](std::size_t length) {
    // While more than 150 bytes remain, a 100-byte "/x…" segment is added, then one 'y' segment
    // fills the rest exactly. With a 30-byte prefix and length 960, eight segments reach 830, and
    // "/" plus 129 'y' makes 960.
    std::string path = Runtime::dataFolder() + "/p";
    while (length - path.size() > 150) path += "/" + std::string(99, 'x');
    path += "/" + std::string(length - path.size() - 1, 'y');
    return path;
  };
  struct Case {
    std::string name;
    std::string path;
    QNKVStorageType type;
    bool opens;
    std::string log;
  };
  std::string p960 = pathOfLength(960);
  std::string p961 = pathOfLength(961);
  ASSERT_EQ(p960.size(), 960u);
  ASSERT_NE(p960.back(), '/');
  ASSERT_EQ(p961.size(), 961u);
  std::vector<Case> cases = {
      {"960 bytes", p960, QNKVStorageTypeMixed, true, ""},
      {"961 bytes", p961, QNKVStorageTypeMixed, false, "QNKVStorage init error: invalid path: [" + p961 + "]."},
      {"empty", "", QNKVStorageTypeMixed, false, "QNKVStorage init error: invalid path: []."},
      {"type 3", storePath(), static_cast<QNKVStorageType>(3), false, "QNKVStorage init error: invalid type: 3."},
      {"file in the way", Runtime::dataFolder() + "/plain-file", QNKVStorageTypeSQLite, false,
       "QNKVStorage init error:"},
  };
  // A plain file stands where this case's folder should go, so the open cannot create its folders
  // there.
  std::ofstream(Runtime::dataFolder() + "/plain-file") << "x";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture logs;
    auto store = QNKVStorage::initWithPath(c.path, c.type);
    EXPECT_EQ(store != nullptr, c.opens);
    if (c.opens) {
      EXPECT_EQ(store->path(), c.path);
      // Opening lays out the manifest and the data and trash folders under the path.
      EXPECT_TRUE(fileExists(c.path + "/manifest.sqlite"));
      EXPECT_TRUE(fileExists(c.path + "/data"));
      EXPECT_TRUE(fileExists(c.path + "/trash"));
      EXPECT_TRUE(store->saveItemWithKey("k", "v"));
    } else {
      ASSERT_EQ(logs.lines().size(), 1u);
      // Each refusal logs exactly one line, and rfind at position 0 requires the case's text as
      // its prefix, so the file-in-the-way case accepts any reason.
      EXPECT_EQ(logs.lines()[0].rfind(c.log, 0), 0u) << logs.lines()[0];
    }
  }
}

TEST_F(KVStorage, PlainInitIsRefusedWithTheReason) {
  LogCapture logs;
  EXPECT_EQ(QNKVStorage::init(), nullptr);
  ASSERT_EQ(logs.lines().size(), 1u);
  EXPECT_EQ(logs.lines()[0],
            "QNKVStorage init error: Please use the designated initializer and pass the 'path' and 'type'.");
}

TEST_F(KVStorage, OpeningEmptiesTheTrashAndRecoversAnUnreadableManifest) {
  std::filesystem::create_directories(storePath() + "/trash/old/deep");
  std::ofstream(storePath() + "/trash/old/deep/f") << "stale";
  // 4096 bytes of one letter are not a SQLite database, yet the open must succeed; the count of 0
  // below shows the manifest came back empty.
  std::ofstream(storePath() + "/manifest.sqlite") << std::string(4096, 'G');  // not a database
  auto store = open(QNKVStorageTypeMixed);
  ASSERT_TRUE(store);
  // The nested leftovers must be gone once waitForTrash() returns.
  store->waitForTrash();
  EXPECT_TRUE(listFolder(storePath() + "/trash").empty());
  EXPECT_EQ(store->getItemsCount(), 0);
  EXPECT_TRUE(store->saveItemWithKey("k", "v"));
  EXPECT_EQ(store->getItemValueForKey("k"), "v");
}

// ---------------------------------------------------------------- saving and reading

TEST_F(KVStorage, EachTypeKeepsValuesWhereItShould) {
  struct Case {
    QNKVStorageType type;
    bool withName;
    bool saves;
    bool inFile;
  };
  // File type saves only with a file name, SQLite never writes a file even when named, and Mixed
  // writes a file exactly when a name is given.
  const Case cases[] = {
      {QNKVStorageTypeFile, true, true, true},     {QNKVStorageTypeFile, false, false, false},
      {QNKVStorageTypeSQLite, true, true, false},  {QNKVStorageTypeSQLite, false, true, false},
      {QNKVStorageTypeMixed, true, true, true},    {QNKVStorageTypeMixed, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.withName ? " with name" : " without name"));
    Runtime::resetForTests();
    auto store = open(c.type);
    ASSERT_TRUE(store);
    // Fourteen bytes with a leading NUL and a 0xff byte; the explicit length keeps the NUL from
    // ending the string.
    std::string value("\0binary\xff value", 14);
    std::optional<std::string> name;
    if (c.withName) name = "value.bin";
    ASSERT_EQ(store->saveItemWithKey("key", value, name, std::string("ext")), c.saves);
    EXPECT_EQ(fileExists(dataFile("value.bin")), c.inFile);
    if (!c.saves) {
      EXPECT_EQ(store->getItemsCount(), 0);
      EXPECT_TRUE(listFolder(storePath() + "/data").empty());
      continue;
    }
    auto info = store->getItemInfoForKey("key");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->filename, c.inFile ? name : std::nullopt);
    EXPECT_EQ(info->size, 14);
    EXPECT_EQ(info->modTime, now());
    EXPECT_EQ(info->accessTime, now());
    EXPECT_EQ(info->extendedData, "ext");
    // Info reads return metadata only, with the value left empty wherever it is stored.
    EXPECT_TRUE(info->value.empty());

    auto item = store->getItemForKey("key");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value, value);
    EXPECT_EQ(store->getItemValueForKey("key"), value);
    // Absent keys are left out of the map rather than mapped to an empty value.
    auto many = store->getItemValueForKeys({"key", "absent"});
    EXPECT_EQ(many, (std::map<std::string, std::string>{{"key", value}}));
    EXPECT_EQ(store->getItemsSize(), 14);
    EXPECT_TRUE(store->itemExistsForKey("key"));
    EXPECT_FALSE(store->itemExistsForKey("absent"));
  }
}

TEST_F(KVStorage, SavingRefusesEmptyKeysAndValues) {
  auto store = open(QNKVStorageTypeSQLite);
  EXPECT_FALSE(store->saveItemWithKey("", "v"));
  EXPECT_FALSE(store->saveItemWithKey("k", ""));
  // A default-constructed item is refused like an empty key or value.
  EXPECT_FALSE(store->saveItem(QNKVStorageItem{}));
  EXPECT_EQ(store->getItemsCount(), 0);
}

TEST_F(KVStorage, FileNamesThatLeaveTheDataFolderAreRefused) {
  // Slashes, ".." anywhere in a name (even inside "x..y"), absolute paths, an embedded NUL and "."
  // are each refused by both file-using types.
  const std::string names[] = {"a/b", "..", "../escape", "x..y", "/tmp/abs", std::string("nul\0x", 5), "."};
  for (auto type : {QNKVStorageTypeFile, QNKVStorageTypeMixed}) {
    Runtime::resetForTests();
    auto store = open(type);
    for (const auto& name : names) {
      SCOPED_TRACE(name);
      EXPECT_FALSE(store->saveItemWithKey("k", "value", name, std::nullopt));
    }
    EXPECT_EQ(store->getItemsCount(), 0);
    EXPECT_TRUE(listFolder(storePath() + "/data").empty());
    // Nothing escaped one level up from the data folder either.
    EXPECT_FALSE(fileExists(storePath() + "/escape"));
    // A plain dotted name still saves afterwards, so the refusals left the store usable.
    EXPECT_TRUE(store->saveItemWithKey("k", "value", "plain.name", std::nullopt));
  }
}

TEST_F(KVStorage, ResavingAKeyReplacesItsValueAndMixedModeDropsTheOldFile) {
  auto store = open(QNKVStorageTypeMixed);
  ASSERT_TRUE(store->saveItemWithKey("k", "in a file", "k.file", std::nullopt));
  ASSERT_TRUE(fileExists(dataFile("k.file")));
  ASSERT_TRUE(store->saveItemWithKey("k", "inline now"));
  // In Mixed mode, replacing a file-backed value with an inline one deletes the old file.
  EXPECT_FALSE(fileExists(dataFile("k.file")));
  EXPECT_EQ(store->getItemValueForKey("k"), "inline now");
  EXPECT_EQ(store->getItemInfoForKey("k")->filename, std::nullopt);

  ASSERT_TRUE(store->saveItemWithKey("k", "back to a file", "k2.file", std::nullopt));
  EXPECT_EQ(store->getItemValueForKey("k"), "back to a file");
  EXPECT_EQ(store->getItemForKey("k")->value, "back to a file");
  EXPECT_EQ(store->getItemsCount(), 1);
  // Size counts only the latest value: "back to a file" is 14 bytes.
  EXPECT_EQ(store->getItemsSize(), 14);
  // No temporary file is left next to the values.
  EXPECT_EQ(listFolder(storePath() + "/data"), std::vector<std::string>{"k2.file"});
}

TEST_F(KVStorage, AValueFileDeletedBehindTheStoresBackReadsAsNothingAndDropsTheRow) {
  using Read = std::function<bool(QNKVStorage&)>;  // true when something came back
  // Each lambda is true when the read brought something back for "gone"; for getItemForKeys that
  // means any result count other than the single item for "kept".
  const std::pair<const char*, Read> reads[] = {
      {"item", [](QNKVStorage& s) { return s.getItemForKey("gone").has_value(); }},
      {"value", [](QNKVStorage& s) { return s.getItemValueForKey("gone").has_value(); }},
      {"items", [](QNKVStorage& s) { return s.getItemForKeys({"gone", "kept"}).size() != 1; }},
      {"values", [](QNKVStorage& s) { return s.getItemValueForKeys({"gone", "kept"}).count("gone") > 0; }},
  };
  for (auto type : {QNKVStorageTypeFile, QNKVStorageTypeMixed}) {
    for (const auto& [name, read] : reads) {
      SCOPED_TRACE(std::string(name) + " type " + std::to_string(type));
      Runtime::resetForTests();
      auto store = open(type);
      ASSERT_TRUE(store->saveItemWithKey("gone", "v1", "gone.file", std::nullopt));
      ASSERT_TRUE(store->saveItemWithKey("kept", "v2", "kept.file", std::nullopt));
      std::filesystem::remove(dataFile("gone.file"));
      // Whichever read ran, the row is dropped too, so the count falls to 1 and "kept" still
      // reads.
      EXPECT_FALSE(read(*store));
      EXPECT_FALSE(store->itemExistsForKey("gone"));
      EXPECT_EQ(store->getItemsCount(), 1);
      EXPECT_EQ(store->getItemValueForKey("kept"), "v2");
    }
  }
}

TEST_F(KVStorage, RemovingByKeyDeletesRowsAndTheirFiles) {
  auto store = open(QNKVStorageTypeMixed);
  for (const char* key : {"a", "b", "c", "d"}) ASSERT_TRUE(store->saveItemWithKey(key, key, key, std::nullopt));
  ASSERT_TRUE(store->saveItemWithKey("e", "inline"));
  EXPECT_TRUE(store->removeItemForKey("a"));
  // Absent keys in the list do not fail the call, but an empty list returns false.
  EXPECT_TRUE(store->removeItemForKeys({"b", "c", "e", "absent"}));
  EXPECT_FALSE(store->removeItemForKeys({}));
  // "e" was inline, so only "d" leaves a file behind.
  EXPECT_EQ(listFolder(storePath() + "/data"), std::vector<std::string>{"d"});
  EXPECT_EQ(store->getItemsCount(), 1);
  EXPECT_EQ(store->getItemValueForKey("d"), "d");
}

// ---------------------------------------------------------------- limits

// Five items, one second apart: "a" is the oldest and smallest.
class KVStorageLimits : public KVStorage {
 protected:
  // Sizes run from 100 to 500 bytes; "b" and "d" have even character codes, so they are
  // file-backed and "a", "c", "e" are inline. After the loop the clock is five seconds past "a"'s
  // save, which start records.
  void SetUp() override {
    store = open(QNKVStorageTypeMixed);
    int size = 100;
    for (const char* key : {"a", "b", "c", "d", "e"}) {
      bool file = key[0] % 2 == 0;
      ASSERT_TRUE(store->saveItemWithKey(key, std::string(static_cast<std::size_t>(size), key[0]),
                                         file ? std::optional<std::string>(key) : std::nullopt, std::nullopt));
      size += 100;
      advance(1);
    }
    start = now() - 5;
  }
  std::vector<std::string> keys() {
    std::vector<std::string> present;
    for (const char* key : {"a", "b", "c", "d", "e"})
      if (store->itemExistsForKey(key)) present.push_back(key);
    return present;
  }
  std::shared_ptr<QNKVStorage> store;
  std::int32_t start = 0;
};

TEST_F(KVStorageLimits, LimitsRemoveWhatTheySayAndTheExtremesMeanAllOrNothing) {
  using Op = std::function<bool(QNKVStorage&, std::int32_t start)>;
  struct Case {
    const char* name;
    Op op;
    std::vector<std::string> left;
  };
  const std::vector<std::string> all = {"a", "b", "c", "d", "e"};
  // Sizes total 1500, oldest first: fitting 1000 drops a, b and c (down to 900), fitting 1200
  // drops a and b (down to 1200). Larger than 300 keeps c at exactly 300, and earlier than start +
  // 2 keeps c, saved at that second.
  const std::vector<Case> cases = {
      {"fit size 0", [](QNKVStorage& s, int) { return s.removeItemsToFitSize(0); }, {}},
      {"fit size max", [](QNKVStorage& s, int) { return s.removeItemsToFitSize(INT32_MAX); }, all},
      {"fit size 1000", [](QNKVStorage& s, int) { return s.removeItemsToFitSize(1000); }, {"d", "e"}},
      {"fit size 1200", [](QNKVStorage& s, int) { return s.removeItemsToFitSize(1200); }, {"c", "d", "e"}},
      {"fit count 0", [](QNKVStorage& s, int) { return s.removeItemsToFitCount(0); }, {}},
      {"fit count max", [](QNKVStorage& s, int) { return s.removeItemsToFitCount(INT32_MAX); }, all},
      {"fit count 2", [](QNKVStorage& s, int) { return s.removeItemsToFitCount(2); }, {"d", "e"}},
      {"larger than 0", [](QNKVStorage& s, int) { return s.removeItemsLargerThanSize(0); }, {}},
      {"larger than max", [](QNKVStorage& s, int) { return s.removeItemsLargerThanSize(INT32_MAX); }, all},
      {"larger than 300", [](QNKVStorage& s, int) { return s.removeItemsLargerThanSize(300); }, {"a", "b", "c"}},
      {"earlier than 0", [](QNKVStorage& s, int) { return s.removeItemsEarlierThanTime(0); }, all},
      {"earlier than max", [](QNKVStorage& s, int) { return s.removeItemsEarlierThanTime(INT32_MAX); }, {}},
      {"earlier than c", [](QNKVStorage& s, int t) { return s.removeItemsEarlierThanTime(t + 2); }, {"c", "d", "e"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds the five items from scratch: the old store is released before the reset
    // and the fresh SetUp.
    store.reset();
    Runtime::resetForTests();
    SetUp();
    EXPECT_TRUE(c.op(*store, start));
    EXPECT_EQ(keys(), c.left);
    // Files of removed items are gone; files of kept ones stay.
    for (const char* key : {"b", "d"}) {
      bool kept = std::find(c.left.begin(), c.left.end(), key) != c.left.end();
      EXPECT_EQ(fileExists(dataFile(key)), kept) << key;
    }
    if (c.left.empty()) {
      // Removing everything must also leave the trash empty once waitForTrash() returns.
      store->waitForTrash();
      EXPECT_TRUE(listFolder(storePath() + "/trash").empty());
    }
    EXPECT_TRUE(store->saveItemWithKey("after", "still usable"));
  }
}

// Reads move an item to the recent end; every trim sees that, whether the
// access times are written at once or in batches.
TEST_F(KVStorageLimits, TrimsFollowReadsWithAndWithoutBatchedAccessTimes) {
  // Reads of a, b and c at start + 5, + 6 and + 7 leave d (start + 3) and e (start + 4) least
  // recent. Count 3 drops d and e, earlier than start + 6 drops a, and fitting 300 drops b (200
  // bytes) to keep c (300).
  for (bool batching : {false, true}) {
    SCOPED_TRACE(batching ? "batched" : "direct");
    store.reset();
    Runtime::resetForTests();
    SetUp();
    store->setAccessTimeBatching(batching);
    ASSERT_TRUE(store->getItemForKey("a"));
    advance(1);
    ASSERT_TRUE(store->getItemValueForKey("b"));
    advance(1);
    ASSERT_EQ(store->getItemForKeys({"c"}).size(), 1u);
    // The info reads must report the new access time even when it is batched.
    EXPECT_EQ(store->getItemInfoForKey("a")->accessTime, start + 5);
    EXPECT_EQ(store->getItemInfoForKeys({"c"})[0].accessTime, start + 7);
    EXPECT_TRUE(store->removeItemsToFitCount(3));
    EXPECT_EQ(keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(store->removeItemsEarlierThanTime(start + 6));
    EXPECT_EQ(keys(), (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(store->removeItemsToFitSize(300));
    EXPECT_EQ(keys(), (std::vector<std::string>{"c"}));
  }
}

TEST_F(KVStorage, AccessTimesOfReadsSurviveReopening) {
  {
    auto store = open(QNKVStorageTypeSQLite);
    ASSERT_TRUE(store->saveItemWithKey("k", "v"));
    advance(30);
    ASSERT_TRUE(store->getItemForKey("k"));
    EXPECT_EQ(store->getItemForKey("k")->accessTime, now());
  }
  // The first store closed at the end of the scope above, so this one reads only what reached the
  // manifest.
  auto store = open(QNKVStorageTypeSQLite);
  auto info = store->getItemInfoForKey("k");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->accessTime, now());
  // The read moved the access time but not the modification time, which stays at the save 30
  // seconds earlier.
  EXPECT_EQ(info->modTime, now() - 30);
}

// What another connection sees of a key's last access time.
int accessTimeOnDisk(const std::string& key) {
  sqlite3* db = nullptr;
  sqlite3_open((storePath() + "/manifest.sqlite").c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "select last_access_time from manifest where key = ?1;", -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  // -1 when the key has no row; the time is what the manifest holds, not a time the store still
  // keeps pending.
  int time = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return time;
}

// The one-key and the many-key reads keep their own batching; both must write within the minute.
TEST_F(KVStorage, BatchedAccessTimesReachTheDiskWithinAMinute) {
  using Read = std::function<bool(QNKVStorage&, const std::string&)>;
  // For each read kind: save at saved, read a at saved + 10 (pending), read b at + 69, still
  // pending since only 59 seconds passed after a's read, then read b at + 70, a full minute on,
  // which writes a's saved + 10 and b's current time.
  const std::pair<const char*, Read> reads[] = {
      {"one key", [](QNKVStorage& s, const std::string& key) { return s.getItemValueForKey(key).has_value(); }},
      {"many keys", [](QNKVStorage& s, const std::string& key) {
         // Size 1 means the key came back and "absent" did not.
         return s.getItemValueForKeys({key, "absent"}).size() == 1;
       }},
  };
  auto store = open(QNKVStorageTypeSQLite);
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    const std::string a = std::string(name) + " a", b = std::string(name) + " b";
    ASSERT_TRUE(store->saveItemWithKey(a, "1"));
    ASSERT_TRUE(store->saveItemWithKey(b, "2"));
    std::int32_t saved = now();
    advance(10);
    ASSERT_TRUE(read(*store, a));
    EXPECT_EQ(accessTimeOnDisk(a), saved);  // still pending
    advance(59);
    ASSERT_TRUE(read(*store, b));
    EXPECT_EQ(accessTimeOnDisk(a), saved);
    advance(1);
    ASSERT_TRUE(read(*store, b));  // a minute after the first pending read
    EXPECT_EQ(accessTimeOnDisk(a), saved + 10);
    EXPECT_EQ(accessTimeOnDisk(b), now());
  }
}

TEST_F(KVStorage, TrimsWorkInBatchesDownToTheLimit) {
  auto store = open(QNKVStorageTypeMixed);
  // Fifty 10-byte items k100 to k149, one second apart; those whose i is not divisible by 3 are
  // file-backed.
  for (int i = 0; i < 50; ++i) {
    std::string key = "k" + std::to_string(100 + i);
    ASSERT_TRUE(store->saveItemWithKey(key, std::string(10, 'x'), i % 3 ? std::optional<std::string>(key) : std::nullopt,
                                       std::nullopt));
    advance(1);
  }
  // Fitting 40 drops the ten oldest, k100 to k109.
  EXPECT_TRUE(store->removeItemsToFitCount(40));
  EXPECT_EQ(store->getItemsCount(), 40);
  EXPECT_FALSE(store->itemExistsForKey("k109"));
  EXPECT_TRUE(store->itemExistsForKey("k110"));
  // 400 bytes remain, and fitting 55 keeps the newest five, k145 to k149, at 50 bytes.
  EXPECT_TRUE(store->removeItemsToFitSize(55));
  EXPECT_EQ(store->getItemsSize(), 50);
  EXPECT_TRUE(store->itemExistsForKey("k145"));
  EXPECT_FALSE(store->itemExistsForKey("k144"));
  // Of k145 to k149, k145 and k148 have i divisible by 3 and were inline.
  EXPECT_EQ(listFolder(storePath() + "/data").size(), 3u);  // k146, k147, k149
}

TEST_F(KVStorage, ProgressiveClearReportsEachBatchOfThirtyTwo) {
  auto store = open(QNKVStorageTypeMixed);
  for (int i = 0; i < 70; ++i) {
    std::string key = "k" + std::to_string(i);
    ASSERT_TRUE(store->saveItemWithKey(key, "value", i % 2 ? std::optional<std::string>(key) : std::nullopt,
                                       std::nullopt));
  }
  std::vector<std::pair<int, int>> progress;
  std::vector<bool> ends;
  store->removeAllItemsWithProgressBlock([&](int removed, int total) { progress.emplace_back(removed, total); },
                                         [&](bool error) { ends.push_back(error); });
  // Progress is cumulative in batches of 32: 32, 64, then the last 6 for 70, and the end callback
  // fires once with false.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{32, 70}, {64, 70}, {70, 70}}));
  EXPECT_EQ(ends, std::vector<bool>{false});
  EXPECT_EQ(store->getItemsCount(), 0);
  EXPECT_TRUE(listFolder(storePath() + "/data").empty());

  // An empty store ends at once without progress.
  progress.clear();
  store->removeAllItemsWithProgressBlock([&](int removed, int total) { progress.emplace_back(removed, total); },
                                         [&](bool error) { ends.push_back(error); });
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(ends, (std::vector<bool>{false, false}));
}

TEST_F(KVStorage, RemoveAllMovesTheDataToTheTrashAndStartsAfresh) {
  auto store = open(QNKVStorageTypeMixed);
  ASSERT_TRUE(store->saveItemWithKey("f", "file", "f", std::nullopt));
  ASSERT_TRUE(store->saveItemWithKey("i", "inline"));
  // After removeAll the data folder is empty at once and the trash is empty after waitForTrash();
  // the same key and file name then save again.
  EXPECT_TRUE(store->removeAllItems());
  EXPECT_EQ(store->getItemsCount(), 0);
  EXPECT_EQ(store->getItemsSize(), 0);
  EXPECT_FALSE(store->getItemForKey("f"));
  EXPECT_TRUE(listFolder(storePath() + "/data").empty());
  store->waitForTrash();
  EXPECT_TRUE(listFolder(storePath() + "/trash").empty());
  EXPECT_TRUE(store->saveItemWithKey("f", "again", "f", std::nullopt));
  EXPECT_EQ(store->getItemValueForKey("f"), "again");
}

}  // namespace
