// QNKVStorage: a persistent key-value store in one folder.
//
//   <path>/manifest.sqlite (+ -shm, -wal)   one row per item (SQLite, write-ahead log)
//   <path>/data/<file name>                 values stored as files of their own
//   <path>/trash/<UUID>/                     old data folders waiting to be deleted
//
// A value lives inline in the manifest or in a file named by the caller,
// depending on the storage type. Every item keeps its last access time, so the
// owner can trim least recently used items by total size, count, item size or
// age.
//
// Threads: not thread-safe. The owner serialises every call (any one thread at
// a time). The store empties its trash on a serial queue of its own; nothing
// else runs off the caller's thread. No callback outlives the call that takes it.
// Ownership: the store owns its database handle and closes it when destroyed.
// Time: modification and access times are whole Unix seconds read from
// Runtime::clock().
// File names given by callers never leave "data": a name with "/", "..", NUL
// or an absolute path is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zentu {

class SerialQueue;

enum QNKVStorageType : unsigned long {
  QNKVStorageTypeFile = 0,    // every value in a file; saving without a file name fails
  QNKVStorageTypeSQLite = 1,  // every value inline; file names are ignored
  QNKVStorageTypeMixed = 2,   // a file when a file name is given, inline otherwise
};

// One stored item. `value` and `extendedData` are bytes.
struct QNKVStorageItem {
  std::string key;
  std::string value;
  std::optional<std::string> filename;  // absent for inline values
  std::int32_t size = 0;                // value length in bytes
  std::int32_t modTime = 0;             // Unix seconds
  std::int32_t accessTime = 0;          // Unix seconds
  std::optional<std::string> extendedData;  // opaque to the store
};

class QNKVStorage {
 public:
  // Opens (creating when needed) the store in `path`; nullptr when the path is
  // empty or 961 bytes or longer, the type is unknown, or the folder or the
  // manifest cannot be made usable. Every refusal is logged.
  static std::shared_ptr<QNKVStorage> initWithPath(const std::string& path, QNKVStorageType type);
  // A store needs a path and a type: always refused (logged), returns nullptr.
  static std::shared_ptr<QNKVStorage> init();

  QNKVStorage() = delete;
  QNKVStorage(const QNKVStorage&) = delete;
  QNKVStorage& operator=(const QNKVStorage&) = delete;
  ~QNKVStorage();

  const std::string& path() const { return path_; }
  QNKVStorageType type() const { return type_; }
  bool errorLogsEnabled() const { return errorLogsEnabled_; }
  void setErrorLogsEnabled(bool enabled) { errorLogsEnabled_ = enabled; }

  // Reads write the new last access time in batches (one transaction per
  // batch) instead of one write each. Every call of the store sees the new
  // times either way: trims, counts and item infos apply or overlay the
  // pending ones. A batch is written at 16384 reads, a minute after its first
  // read, before trims and on close. On by default; a crash loses at most the
  // pending access times, never a value.
  bool accessTimeBatching() const { return batchAccessTimes_; }
  void setAccessTimeBatching(bool enabled);

  // --- Saving: false on failure (empty key or value, file type without a
  // file name, refused file name, I/O or SQLite failure).
  bool saveItem(const QNKVStorageItem& item);
  bool saveItemWithKey(const std::string& key, const std::string& value);
  bool saveItemWithKey(const std::string& key, const std::string& value, const std::optional<std::string>& filename,
                       const std::optional<std::string>& extendedData);

  // --- Removing: true on success.
  bool removeItemForKey(const std::string& key);
  bool removeItemForKeys(const std::vector<std::string>& keys);
  bool removeItemsLargerThanSize(std::int32_t size);
  bool removeItemsEarlierThanTime(std::int32_t time);
  bool removeItemsToFitSize(std::int32_t maxSize);
  bool removeItemsToFitCount(std::int32_t maxCount);
  bool removeAllItems();
  // Removes in batches of the least recently used items, calling progress(removed, total)
  // after each batch and then end(error) once, all on the calling thread.
  void removeAllItemsWithProgressBlock(const std::function<void(int removedCount, int totalCount)>& progress,
                                       const std::function<void(bool error)>& end);

  // --- Reading. A row whose value file has gone is removed and reads as nothing.
  std::optional<QNKVStorageItem> getItemForKey(const std::string& key);
  // Without the value (nothing is read from files, the access time is not touched).
  std::optional<QNKVStorageItem> getItemInfoForKey(const std::string& key);
  std::optional<std::string> getItemValueForKey(const std::string& key);
  std::vector<QNKVStorageItem> getItemForKeys(const std::vector<std::string>& keys);
  std::vector<QNKVStorageItem> getItemInfoForKeys(const std::vector<std::string>& keys);
  std::map<std::string, std::string> getItemValueForKeys(const std::vector<std::string>& keys);
  bool itemExistsForKey(const std::string& key);
  // -1 on error.
  int getItemsCount();
  int getItemsSize();

  // Blocks until the trash has been emptied (tests and shutdown).
  void waitForTrash();

 private:
  struct PrivateTag {};

 public:
  QNKVStorage(PrivateTag, std::string path, QNKVStorageType type);

 private:
  // Database.
  bool dbOpen();
  bool dbClose();
  bool dbCheck();
  bool dbInitialize();
  void dbCheckpoint();
  bool dbExecute(const std::string& sql);
  sqlite3_stmt* dbPrepareStmt(std::string_view sql);
  std::string dbJoinedKeys(std::size_t count) const;
  void dbBindJoinedKeys(sqlite3_stmt* stmt, const std::vector<std::string>& keys, int fromIndex);
  bool dbBegin();
  bool dbCommit();
  void dbRollback();

  bool dbSaveWithKey(const std::string& key, const std::string& value, const std::optional<std::string>& filename,
                     const std::optional<std::string>& extendedData);
  bool dbUpdateAccessTimeWithKey(const std::string& key);
  bool dbUpdateAccessTimeWithKeys(const std::vector<std::string>& keys);
  bool dbDeleteItemWithKey(const std::string& key);
  bool dbDeleteItemWithKeys(const std::vector<std::string>& keys);
  bool dbDeleteItemsWithSizeLargerThan(std::int32_t size);
  bool dbDeleteItemsWithTimeEarlierThan(std::int32_t time);
  bool dbDeleteWithIntBound(const char* sql, std::int32_t bound, const char* caller);
  QNKVStorageItem dbGetItemFromStmt(sqlite3_stmt* stmt, bool excludeInlineData);
  std::optional<QNKVStorageItem> dbGetItemWithKey(const std::string& key, bool excludeInlineData);
  std::vector<QNKVStorageItem> dbGetItemWithKeys(const std::vector<std::string>& keys, bool excludeInlineData);
  std::optional<std::string> dbGetValueWithKey(const std::string& key);
  // Outer nullopt: query failed or no row; inner nullopt: the row has no file.
  std::optional<std::optional<std::string>> dbGetFilenameWithKey(const std::string& key);
  std::vector<std::string> dbGetFilenameWithKeys(const std::vector<std::string>& keys);
  std::vector<std::string> dbGetFilenamesWithSizeLargerThan(std::int32_t size);
  std::vector<std::string> dbGetFilenamesWithTimeEarlierThan(std::int32_t time);
  std::vector<QNKVStorageItem> dbGetItemSizeInfoOrderByTimeAscWithLimit(int count);
  int dbGetItemCountWithKey(const std::string& key);
  int dbGetTotalItemSize();
  int dbGetTotalItemCount();

  // Pending access times.
  void noteAccess(const std::string& key);
  void noteAccess(const std::vector<std::string>& keys);
  bool flushAccessTimes();
  void overlayAccessTime(QNKVStorageItem& item) const;

  // Files.
  std::optional<std::string> dataPathFor(const std::string& filename) const;
  bool fileWriteWithName(const std::string& filename, const std::string& data);
  bool fileDeleteWithName(const std::string& filename);
  bool fileMoveAllToTrash();
  void fileEmptyTrashInBackground();

  void reset();
  bool removeAllItemsInBatches(const std::function<void(int, int)>& progress);
  std::int32_t now() const;
  void logError(const char* function, int line, const char* what, int code);
  void logOpenFailure(const char* function, int line, int code);

  std::string path_;
  std::string dbPath_;
  std::string dataPath_;
  std::string trashPath_;
  QNKVStorageType type_;
  bool errorLogsEnabled_ = true;
  bool batchAccessTimes_ = true;

  sqlite3* db_ = nullptr;
  int dirFd_ = -1;  // the store's folder, for manifests on long paths
  struct SqlHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view sql) const { return std::hash<std::string_view>{}(sql); }
  };
  std::unordered_map<std::string, sqlite3_stmt*, SqlHash, std::equal_to<>> stmtCache_;
  double dbLastOpenErrorTime_ = 0;
  unsigned dbOpenErrorCount_ = 0;
  std::unordered_map<std::string, std::int32_t> pendingAccess_;
  std::int32_t pendingSince_ = 0;
  std::unique_ptr<SerialQueue> trashQueue_;
};

}  // namespace zentu
