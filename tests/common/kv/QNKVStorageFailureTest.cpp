#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>

#include "KVTestSupport.h"

using namespace zentu;
using namespace zentu::testing;

namespace {

class KVStorageFailures : public ::testing::Test {
 protected:
  void SetUp() override { FaultVfs::install(); }
  void TearDown() override { FaultVfs::uninstall(); }

  // Whether the manifest on disk passes SQLite's own check, read with a
  // connection of its own.
  static bool manifestIntact() {
    sqlite3* db = nullptr;
    if (sqlite3_open((storePath() + "/manifest.sqlite").c_str(), &db) != SQLITE_OK) {
      sqlite3_close(db);
      return false;
    }
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "pragma integrity_check;", -1, &stmt, nullptr) == SQLITE_OK &&
              sqlite3_step(stmt) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
  }

  // Two items of each kind, so reads come from both the manifest and files.
  std::shared_ptr<QNKVStorage> filledStore() {
    auto store = QNKVStorage::initWithPath(storePath(), QNKVStorageTypeMixed);
    EXPECT_TRUE(store);
    EXPECT_TRUE(store->saveItemWithKey("inline", "inline value"));
    EXPECT_TRUE(store->saveItemWithKey("file", "file value", "file", std::nullopt));
    return store;
  }

  static void expectOriginalItems(QNKVStorage& store) {
    EXPECT_EQ(store.getItemValueForKey("inline"), "inline value");
    EXPECT_EQ(store.getItemValueForKey("file"), "file value");
    EXPECT_EQ(store.getItemsCount(), 2);
    EXPECT_EQ(store.getItemsSize(), 22);
  }
};

// After a failed reopen the store retries on use, at most once per two
// seconds, and gives up for good after eight failed opens.
TEST_F(KVStorageFailures, FailedOpensAreRetriedSparinglyAndAbandonedAfterEight) {
  struct Case {
    int failures;
    bool recovers;
  };
  for (const Case c : {Case{1, true}, Case{7, true}, Case{8, false}}) {
    SCOPED_TRACE(c.failures);
    Runtime::resetForTests();
    auto store = filledStore();
    FaultVfs::failOpen = true;
    FaultVfs::mainDbOpens = 0;
    EXPECT_FALSE(store->removeAllItems());  // the reopen fails: failure 1
    EXPECT_EQ(store->getItemsCount(), -1);  // too soon: not tried
    EXPECT_EQ(FaultVfs::mainDbOpens, 1);
    for (int attempt = 2; attempt <= c.failures; ++attempt) {
      MainQueue::main().advance(2.5);
      EXPECT_FALSE(store->saveItemWithKey("k", "v"));
      EXPECT_EQ(FaultVfs::mainDbOpens, attempt);
    }
    FaultVfs::failOpen = false;
    MainQueue::main().advance(2.5);
    if (c.recovers) {
      EXPECT_EQ(store->getItemsCount(), 0);
      EXPECT_EQ(FaultVfs::mainDbOpens, c.failures + 1);
      EXPECT_TRUE(store->saveItemWithKey("k", "v"));
      EXPECT_EQ(store->getItemValueForKey("k"), "v");
    } else {
      EXPECT_EQ(store->getItemsCount(), -1);
      EXPECT_FALSE(store->getItemValueForKey("inline"));
      MainQueue::main().advance(60);
      EXPECT_FALSE(store->saveItemWithKey("k", "v"));
      EXPECT_EQ(FaultVfs::mainDbOpens, c.failures);  // no further attempt
    }
  }
}

TEST_F(KVStorageFailures, AManifestThatCannotBeOpenedAtAllRefusesTheStore) {
  FaultVfs::failOpen = true;
  LogCapture logs;
  EXPECT_EQ(QNKVStorage::initWithPath(storePath(), QNKVStorageTypeMixed), nullptr);
  EXPECT_TRUE(logs.contains("QNKVStorage init error: fail to open sqlite db."));
  EXPECT_TRUE(logs.contains(" sqlite open failed (14)."));
  EXPECT_EQ(FaultVfs::mainDbOpens, 2);
}

// Writes that fail (an I/O error or a full disk) report failure, leave no
// value file behind and keep what was stored before.
TEST_F(KVStorageFailures, FailedWritesReportFailureAndKeepTheManifestConsistent) {
  for (auto* fault : {&FaultVfs::failWrite, &FaultVfs::diskFull}) {
    SCOPED_TRACE(fault == &FaultVfs::diskFull ? "disk full" : "I/O error");
    Runtime::resetForTests();
    auto store = filledStore();
    *fault = true;
    {
      LogCapture logs;
      EXPECT_FALSE(store->saveItemWithKey("new", "new value", "new", std::nullopt));
      EXPECT_FALSE(store->saveItemWithKey("inline", "replaced"));
      EXPECT_FALSE(store->saveItemWithKey("file", "replaced", "file2", std::nullopt));
      EXPECT_TRUE(logs.contains("dbSaveWithKey line:"));
      EXPECT_TRUE(logs.contains(" sqlite insert error ("));
    }
    EXPECT_FALSE(fileExists(storePath() + "/data/new"));
    EXPECT_FALSE(fileExists(storePath() + "/data/file2"));
    *fault = false;
    expectOriginalItems(*store);

    // Removals that fail say so. A value file goes before its row, so a
    // file-backed item may be gone afterwards, but nothing reads wrong.
    *fault = true;
    EXPECT_EQ(store->getItemValueForKey("inline"), "inline value");  // its access time waits for the trim
    EXPECT_FALSE(store->removeItemForKey("inline"));
    EXPECT_FALSE(store->removeItemsToFitCount(1));
    EXPECT_FALSE(store->removeItemsEarlierThanTime(INT32_MAX - 1));
    *fault = false;
    EXPECT_EQ(store->getItemValueForKey("inline"), "inline value");
    auto file = store->getItemValueForKey("file");
    if (file) {
      EXPECT_EQ(*file, "file value");
    }
    EXPECT_EQ(store->getItemsCount(), file ? 2 : 1);
    store.reset();
    EXPECT_TRUE(manifestIntact());
    store = QNKVStorage::initWithPath(storePath(), QNKVStorageTypeMixed);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getItemValueForKey("inline"), "inline value");
  }
}

TEST_F(KVStorageFailures, FailedReadsReturnNothingAndLoseNothing) {
  auto store = filledStore();
  // A second connection's write makes the first drop its page cache, so the
  // reads below reach the disk.
  auto other = QNKVStorage::initWithPath(storePath(), QNKVStorageTypeMixed);
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->saveItemWithKey("other", "x"));
  ASSERT_TRUE(other->removeItemForKey("other"));
  other.reset();

  FaultVfs::failRead = true;
  EXPECT_FALSE(store->getItemForKey("inline"));
  EXPECT_FALSE(store->getItemValueForKey("file"));
  EXPECT_TRUE(store->getItemForKeys({"inline", "file"}).empty());
  EXPECT_FALSE(store->itemExistsForKey("file"));
  EXPECT_EQ(store->getItemsCount(), -1);
  EXPECT_EQ(store->getItemsSize(), -1);
  FaultVfs::failRead = false;
  expectOriginalItems(*store);
}

TEST_F(KVStorageFailures, ErrorLogsCanBeSilenced) {
  auto store = filledStore();
  store->setErrorLogsEnabled(false);
  FaultVfs::failWrite = true;
  LogCapture logs;
  EXPECT_FALSE(store->saveItemWithKey("k", "v"));
  EXPECT_TRUE(logs.lines().empty());
}

// A value file that cannot be written whole (the file-size limit stands in
// for a full disk) fails the save and leaves neither a row nor a file.
TEST_F(KVStorageFailures, AValueFileThatDoesNotFitFailsTheSave) {
  auto store = filledStore();
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 256 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool bigSaved = store->saveItemWithKey("big", std::string(1 << 20, 'b'), "big", std::nullopt);
  bool smallSaved = store->saveItemWithKey("small", std::string(1000, 's'), "small", std::nullopt);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(bigSaved);
  EXPECT_TRUE(smallSaved);
  EXPECT_FALSE(store->itemExistsForKey("big"));
  EXPECT_EQ(listFolder(storePath() + "/data"), (std::vector<std::string>{"file", "small"}));
  EXPECT_EQ(store->getItemValueForKey("small"), std::string(1000, 's'));
}

}  // namespace
