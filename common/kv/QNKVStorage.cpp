/*
 * Keeps key-value items under one folder, with a SQLite manifest holding each row and each value
 * stored either inline in its row or in a file in the "data" subfolder, chosen by storage type and
 * whether a file name is given. Reads go through the manifest: file-backed values are then read
 * from disk, and a row whose file is gone is dropped. Access times rank items for oldest-first
 * trimming by size or count; with batching on, they collect in memory and are written later in
 * grouped transactions. Clearing everything deletes the database files and renames the data folder
 * into "trash", which a serial queue empties in the background. All methods share the open handle,
 * the prepared-statement cache, the pending access times and the throttle on reopening after a
 * failed open.
 */
#include "common/kv/QNKVStorage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/WorkerPool.h"

namespace zentu {
namespace {

// dbCheck stops trying to reopen a failed database after this many failed opens; a successful
// dbOpen sets the count back to zero.
constexpr unsigned kMaxErrorRetryCount = 8;
// Seconds that must pass after a failed open before dbCheck tries again. For example, after a
// failure at t=100, a call at t=101 fails at once, and a call at t=102.5 tries to open again.
constexpr double kMinRetryTimeInterval = 2.0;
constexpr std::size_t kPathLengthMax = 960;  // leaves room for the file names below it
// Rows deleted per transaction when trimming to a size or count; each round fetches the oldest
// rows again.
constexpr int kTrimBatch = 16;
// Rows fetched per round by removeAllItemsInBatches, and so the step between its progress calls.
constexpr int kClearBatch = 32;
// Once this many distinct keys are pending, the next noteAccess writes them all.
constexpr std::size_t kAccessTimeBatch = 16384;
constexpr std::int32_t kAccessTimeMaxDelay = 60;  // seconds a pending access time may wait

const char* const kDBFileName = "manifest.sqlite";
const char* const kDBShmFileName = "manifest.sqlite-shm";
const char* const kDBWalFileName = "manifest.sqlite-wal";
const char* const kDataDirectoryName = "data";
const char* const kTrashDirectoryName = "trash";

// WAL journaling with normal sync; key is the primary key, and the index on last_access_time
// serves the oldest-first and earlier-than queries.
const char* const kSchema =
    "pragma journal_mode = wal; pragma synchronous = normal; create table if not exists manifest (key text, "
    "filename text, size integer, inline_data blob, modification_time integer, last_access_time integer, "
    "extended_data blob, primary key(key)); create index if not exists last_access_time_idx on "
    "manifest(last_access_time);";

const char* const kSqlSave =
    "insert or replace into manifest (key, filename, size, inline_data, modification_time, last_access_time, "
    "extended_data) values (?1, ?2, ?3, ?4, ?5, ?6, ?7);";
const char* const kSqlTouchOne = "update manifest set last_access_time = ?1 where key = ?2;";
// Not a printf format: replaceFirst swaps in the access time for "%d" and the joined "?" list for
// "%@", so each key count gives a different statement text.
const char* const kSqlTouchMany = "update manifest set last_access_time = %d where key in (%@);";
const char* const kSqlDeleteOne = "delete from manifest where key = ?1;";
const char* const kSqlDeleteMany = "delete from manifest where key in (%@);";
const char* const kSqlDeleteLarger = "delete from manifest where size > ?1;";
const char* const kSqlDeleteOlder = "delete from manifest where last_access_time < ?1;";
const char* const kSqlItemWithValue =
    "select key, filename, size, inline_data, modification_time, last_access_time, extended_data from manifest "
    "where key = ?1;";
const char* const kSqlItemWithoutValue =
    "select key, filename, size, modification_time, last_access_time, extended_data from manifest where key = ?1;";
const char* const kSqlItemsWithValue =
    "select key, filename, size, inline_data, modification_time, last_access_time, extended_data from manifest "
    "where key in (%@)";
const char* const kSqlItemsWithoutValue =
    "select key, filename, size, modification_time, last_access_time, extended_data from manifest where key in "
    "(%@);";
const char* const kSqlInlineValue = "select inline_data from manifest where key = ?1;";
const char* const kSqlFileName = "select filename from manifest where key = ?1;";
const char* const kSqlFileNames = "select filename from manifest where key in (%@);";
const char* const kSqlFilesOfLarger = "select filename from manifest where size > ?1 and filename is not null;";
const char* const kSqlFilesOfOlder =
    "select filename from manifest where last_access_time < ?1 and filename is not null;";
const char* const kSqlOldestFirst = "select key, filename, size from manifest order by last_access_time asc limit ?1;";
const char* const kSqlCountOfKey = "select count(key) from manifest where key = ?1;";
const char* const kSqlTotalSize = "select sum(size) from manifest;";
const char* const kSqlTotalCount = "select count(*) from manifest;";

// Replaces only the first match and leaves the text unchanged when the token is absent; each
// template above has each token at most once.
std::string replaceFirst(std::string text, const std::string& token, const std::string& with) {
  auto at = text.find(token);
  if (at != std::string::npos) text.replace(at, token.size(), with);
  return text;
}

// Resets a cached statement when the call that used it ends, so no read
// transaction stays open between calls.
struct StmtReset {
  sqlite3_stmt* stmt;
  ~StmtReset() {
    if (stmt) sqlite3_reset(stmt);
  }
};

// Finalises a statement prepared for one call.
struct StmtFinalize {
  sqlite3_stmt* stmt;
  ~StmtFinalize() {
    if (stmt) sqlite3_finalize(stmt);
  }
};

// Uses the column's byte count rather than stopping at a NUL, so keys with embedded NUL bytes come
// back whole. A NULL column gives an empty string.
std::string columnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

std::optional<std::string> columnOptionalText(sqlite3_stmt* stmt, int column) {
  if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
  return columnText(stmt, column);
}

// Tells a NULL column (nullopt) apart from a zero-length blob (empty string), because callers
// treat "no data" and "empty data" differently.
std::optional<std::string> columnOptionalBlob(sqlite3_stmt* stmt, int column) {
  if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
  const void* blob = sqlite3_column_blob(stmt, column);
  int bytes = sqlite3_column_bytes(stmt, column);
  if (!blob || bytes <= 0) return std::string();
  return std::string(static_cast<const char*>(blob), static_cast<std::size_t>(bytes));
}

// SQLITE_STATIC makes SQLite point at the caller's bytes without copying, so the string must
// outlive the step. Each caller here binds and steps within the same call.
void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void bindOptionalBlob(sqlite3_stmt* stmt, int index, const std::optional<std::string>& bytes) {
  if (!bytes) {
    sqlite3_bind_null(stmt, index);
  } else {
    sqlite3_bind_blob(stmt, index, bytes->data(), static_cast<int>(bytes->size()), SQLITE_STATIC);
  }
}

// 36 characters plus the terminating NUL fill the 37-byte buffer. The result names a folder inside
// trash, so two moves to trash never share a target.
std::string newUUID() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_upper(id, text);
  return text;
}

// Keeps a manifest file name inside the data folder: it rejects empty names, any slash or NUL, "."
// and any name containing "..", so even "a..b" is refused.
bool isPlainFileName(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) return false;
  if (name.find('\0') != std::string::npos) return false;
  if (name.find("..") != std::string::npos) return false;
  if (name == ".") return false;
  return true;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats into a stack buffer first and formats a second time only when the output does not fit.
// For example, a 600-character result gives n=600, so a 601-byte string is filled and then cut
// back to 600; a formatting error gives an empty string.
std::string format(const char* fmt, ...) {
  char small[512];
  va_list args;
  va_start(args, fmt);
  int n = std::vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  va_start(args, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, args);
  va_end(args);
  big.resize(static_cast<std::size_t>(n));
  return big;
}

// Missing means the file does not exist, so readers drop the row that points to it; Failed means
// the read went wrong, so the row is kept and only this read fails.
enum class ReadResult { Ok, Missing, Failed };

// SQLite's file layer takes database paths of up to 512 bytes and resolves
// links in them. A store in a deeper folder opens its manifest through the
// folder's descriptor ("/proc/self/fd/N/manifest.sqlite") with this layer,
// which is the default one except that it keeps absolute paths as given.
constexpr std::size_t kSqlitePathMax = 500;
const char* const kLongPathVfsName = "zentu-kv-longpath";

// Copies an absolute path unchanged, so the "/proc/self/fd/N" alias is not resolved back to the
// long real path. A relative path, or one too long for the output buffer, gives SQLITE_CANTOPEN.
int longPathFullPathname(sqlite3_vfs* vfs, const char* path, int nOut, char* out) {
  (void)vfs;
  std::size_t n = std::strlen(path);
  if (path[0] == '/' && n < static_cast<std::size_t>(nOut)) {
    std::memcpy(out, path, n + 1);
    return SQLITE_OK;
  }
  return SQLITE_CANTOPEN;
}

// The lambda runs once per process and registers a copy of the "unix" layer, not as the default,
// with only the path resolver swapped. If "unix" is missing or registration fails, this returns
// nullptr, and dbOpen then leaves its result at SQLITE_CANTOPEN.
const char* longPathVfs() {
  static const bool registered = [] {
    sqlite3_vfs* base = sqlite3_vfs_find("unix");
    if (!base) return false;
    static sqlite3_vfs vfs = *base;
    vfs.zName = kLongPathVfsName;
    vfs.pNext = nullptr;
    vfs.xFullPathname = longPathFullPathname;
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  }();
  return registered ? kLongPathVfsName : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- creation

std::shared_ptr<QNKVStorage> QNKVStorage::init() {
  // Always fails: a store is created only through initWithPath.
  logLine("QNKVStorage init error: Please use the designated initializer and pass the 'path' and 'type'.");
  return nullptr;
}

// PrivateTag keeps construction inside initWithPath, which checks the path and makes the folders
// first. All three paths hang off the root, and the trash queue runs its jobs one at a time.
QNKVStorage::QNKVStorage(PrivateTag, std::string path, QNKVStorageType type)
    : path_(std::move(path)),
      dbPath_(path_ + "/" + kDBFileName),
      dataPath_(path_ + "/" + kDataDirectoryName),
      trashPath_(path_ + "/" + kTrashDirectoryName),
      type_(type),
      trashQueue_(std::make_unique<SerialQueue>("com.zentu.cache.disk.trash")) {}

std::shared_ptr<QNKVStorage> QNKVStorage::initWithPath(const std::string& path, QNKVStorageType type) {
  // 960 bytes leaves room for "/data/" plus a file name, and for the manifest and its WAL names,
  // under the usual path limits.
  if (path.empty() || path.size() > kPathLengthMax) {
    logLine(format("QNKVStorage init error: invalid path: [%s].", path.c_str()));
    return nullptr;
  }
  if (type > QNKVStorageTypeMixed) {
    logLine(format("QNKVStorage init error: invalid type: %lu.", static_cast<unsigned long>(type)));
    return nullptr;
  }
  std::error_code ec;
  // Makes the root, data and trash folders; an existing path that is not a folder counts as an
  // error.
  for (const char* sub : {"", kDataDirectoryName, kTrashDirectoryName}) {
    std::filesystem::path dir = *sub ? std::filesystem::path(path) / sub : std::filesystem::path(path);
    std::filesystem::create_directories(dir, ec);
    if (!ec && !std::filesystem::is_directory(dir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
      logLine("QNKVStorage init error:" + ec.message());
      return nullptr;
    }
  }
  std::shared_ptr<QNKVStorage> storage;
  try {
    storage = std::make_shared<QNKVStorage>(PrivateTag{}, path, type);
  } catch (const std::exception& e) {  // no thread for the trash queue
    logLine(std::string("QNKVStorage init error:") + e.what());
    return nullptr;
  }
  // A manifest that will not open or take the schema is thrown away: reset deletes the database
  // files and trashes every value file, and then one more attempt is made before giving up.
  if (!storage->dbOpen() || !storage->dbInitialize()) {
    storage->dbClose();
    storage->reset();
    if (!storage->dbOpen() || !storage->dbInitialize()) {
      storage->dbClose();
      logLine("QNKVStorage init error: fail to open sqlite db.");
      return nullptr;
    }
  }
  // Clears trash left by earlier runs or by the reset above.
  storage->fileEmptyTrashInBackground();
  return storage;
}

QNKVStorage::~QNKVStorage() {
  // Pending access times are written while the handle is still open. The folder descriptor is
  // closed only after the database, because a long-path manifest was opened through its /proc
  // alias.
  flushAccessTimes();
  dbClose();
  if (dirFd_ >= 0) ::close(dirFd_);
  trashQueue_.reset();  // finishes emptying the trash
}

void QNKVStorage::setAccessTimeBatching(bool enabled) {
  // Writes what is pending before switching off, so no queued time is left with nothing to flush
  // it.
  if (!enabled) flushAccessTimes();
  batchAccessTimes_ = enabled;
}

void QNKVStorage::waitForTrash() { trashQueue_->waitIdle(); }

// Whole seconds, clamped to the int32 columns: a clock at or below zero gives 0, and one past
// INT32_MAX gives INT32_MAX.
std::int32_t QNKVStorage::now() const {
  double t = Runtime::clock().now();
  if (t <= 0) return 0;
  if (t >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<std::int32_t>(t);
}

void QNKVStorage::logError(const char* function, int line, const char* what, int code) {
  if (!errorLogsEnabled_) return;
  // sqlite3_errmsg is read only while a handle exists, because db_ is null after a failed open.
  logLine(format("%s line:%d %s (%d): %s", function, line, what, code, db_ ? sqlite3_errmsg(db_) : "no database"));
}

void QNKVStorage::logOpenFailure(const char* function, int line, int code) {
  if (errorLogsEnabled_) logLine(format("%s line:%d sqlite open failed (%d).", function, line, code));
}

// ---------------------------------------------------------------- database

bool QNKVStorage::dbOpen() {
  if (db_) return true;
  int result = SQLITE_CANTOPEN;
  // Short paths open directly. Longer ones go through the folder descriptor, opened once with
  // O_PATH and reused on later reopens, so the path SQLite sees stays short.
  if (dbPath_.size() < kSqlitePathMax) {
    result = sqlite3_open(dbPath_.c_str(), &db_);
  } else {
    if (dirFd_ < 0) dirFd_ = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const char* vfs = longPathVfs();
    if (dirFd_ >= 0 && vfs) {
      std::string alias = "/proc/self/fd/" + std::to_string(dirFd_) + "/" + kDBFileName;
      result = sqlite3_open_v2(alias.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    }
  }
  if (result == SQLITE_OK) {
    // Another store object on the same folder (one being released, or a second
    // cache) may hold the write lock for a moment: wait for it instead of failing.
    sqlite3_busy_timeout(db_, 2000);
    // Cached statements belong to a handle, so a new handle starts with an empty cache.
    stmtCache_.clear();
    dbLastOpenErrorTime_ = 0;
    dbOpenErrorCount_ = 0;
    return true;
  }
  // sqlite3_open can allocate a handle even when it fails, so the handle is closed before being
  // dropped.
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  stmtCache_.clear();
  // The failure time and count feed dbCheck's throttle.
  dbLastOpenErrorTime_ = Runtime::clock().now();
  dbOpenErrorCount_++;
  logOpenFailure(__func__, __LINE__, result);
  return false;
}

bool QNKVStorage::dbClose() {
  if (!db_) return true;
  // Cached statements are finalized first, since a handle with live statements cannot close.
  for (auto& entry : stmtCache_) sqlite3_finalize(entry.second);
  stmtCache_.clear();
  bool retry = false;
  bool stmtFinalized = false;
  do {
    retry = false;
    int result = sqlite3_close(db_);
    // If the close still reports busy, every statement left on the handle is finalized once and
    // the close is tried again; a second busy result, or any other error, is only logged. db_ is
    // cleared and true is returned either way.
    if (result == SQLITE_BUSY || result == SQLITE_LOCKED) {
      if (!stmtFinalized) {
        stmtFinalized = true;
        while (sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr)) {
          sqlite3_finalize(stmt);
          retry = true;
        }
      }
      if (!retry && errorLogsEnabled_) logLine(format("%s line:%d sqlite close failed (%d).", __func__, __LINE__, result));
    } else if (result != SQLITE_OK) {
      if (errorLogsEnabled_) logLine(format("%s line:%d sqlite close failed (%d).", __func__, __LINE__, result));
    }
  } while (retry);
  db_ = nullptr;
  return true;
}

bool QNKVStorage::dbCheck() {
  // Reopens lazily: while the open handle is missing, a retry happens only if there have been
  // fewer than 8 failures and more than 2 seconds have passed since the last one.
  if (db_) return true;
  if (dbOpenErrorCount_ < kMaxErrorRetryCount &&
      Runtime::clock().now() - dbLastOpenErrorTime_ > kMinRetryTimeInterval) {
    return dbOpen() && dbInitialize();
  }
  return false;
}

bool QNKVStorage::dbInitialize() { return dbExecute(kSchema); }

// Used after bulk deletes to move the WAL's pages back into the database file.
void QNKVStorage::dbCheckpoint() {
  if (!dbCheck()) return;
  sqlite3_wal_checkpoint(db_, nullptr);
}

bool QNKVStorage::dbExecute(const std::string& sql) {
  if (sql.empty()) return false;
  if (!dbCheck()) return false;
  char* error = nullptr;
  // sqlite3_exec runs every statement in the text, so the multi-statement schema goes through
  // here. The error message is freed after logging.
  int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
  if (error) {
    if (errorLogsEnabled_)
      logLine(format("%s line:%d sqlite exec error (%d): %s", __func__, __LINE__, result, error));
    sqlite3_free(error);
  }
  return result == SQLITE_OK;
}

// Statements are cached by their SQL text for the life of the handle. A cached one is reset before
// it is handed out, so leftover state from the previous step cannot leak into the new call.
sqlite3_stmt* QNKVStorage::dbPrepareStmt(std::string_view sql) {
  if (!dbCheck() || sql.empty()) return nullptr;
  auto found = stmtCache_.find(sql);
  if (found != stmtCache_.end()) {
    sqlite3_reset(found->second);
    return found->second;
  }
  sqlite3_stmt* stmt = nullptr;
  int result = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (result != SQLITE_OK) {
    logError(__func__, __LINE__, "sqlite stmt prepare error", result);
    return nullptr;
  }
  stmtCache_.emplace(std::string(sql), stmt);
  return stmt;
}

// Builds the "?" list for an IN clause: a count of 3 gives "?,?,?". Callers reject an empty key
// list before calling.
std::string QNKVStorage::dbJoinedKeys(std::size_t count) const {
  std::string joined;
  joined.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    if (i) joined.push_back(',');
    joined.push_back('?');
  }
  return joined;
}

// Parameters are numbered from 1 in SQLite, so fromIndex 1 binds keys[0] to ?1.
void QNKVStorage::dbBindJoinedKeys(sqlite3_stmt* stmt, const std::vector<std::string>& keys, int fromIndex) {
  for (std::size_t i = 0; i < keys.size(); ++i) bindText(stmt, fromIndex + static_cast<int>(i), keys[i]);
}

// "begin immediate" takes the write lock when the transaction starts, so a busy database is met
// here, within the busy timeout, and not halfway through the updates.
bool QNKVStorage::dbBegin() { return dbExecute("begin immediate;"); }
bool QNKVStorage::dbCommit() { return dbExecute("commit;"); }
void QNKVStorage::dbRollback() {
  // Rolls back only when a transaction is open, so calling it after a failed begin or commit does
  // nothing harmful.
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "rollback;", nullptr, nullptr, nullptr);
}

// "insert or replace" overwrites the row of an existing key, setting both the modification and
// access times to now.
bool QNKVStorage::dbSaveWithKey(const std::string& key, const std::string& value,
                                const std::optional<std::string>& filename,
                                const std::optional<std::string>& extendedData) {
  sqlite3_stmt* stmt = dbPrepareStmt(kSqlSave);
  if (!stmt) return false;
  StmtReset guard{stmt};
  std::int32_t timestamp = now();
  bindText(stmt, 1, key);
  if (filename) {
    bindText(stmt, 2, *filename);
  } else {
    sqlite3_bind_null(stmt, 2);
  }
  // size is the value's length even when the bytes live in a file, so size totals and trimming
  // count file-backed values too.
  sqlite3_bind_int(stmt, 3, static_cast<int>(value.size()));
  if (filename) {
    // A null pointer binds SQL NULL, so file-backed rows have no inline data.
    sqlite3_bind_blob(stmt, 4, nullptr, 0, SQLITE_STATIC);
  } else {
    sqlite3_bind_blob(stmt, 4, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  }
  sqlite3_bind_int(stmt, 5, timestamp);
  sqlite3_bind_int(stmt, 6, timestamp);
  bindOptionalBlob(stmt, 7, extendedData);
  int result = sqlite3_step(stmt);
  if (result != SQLITE_DONE) {
    logError(__func__, __LINE__, "sqlite insert error", result);
    return false;
  }
  return true;
}

bool QNKVStorage::dbUpdateAccessTimeWithKey(const std::string& key) {
  sqlite3_stmt* stmt = dbPrepareStmt(kSqlTouchOne);
  if (!stmt) return false;
  StmtReset guard{stmt};
  sqlite3_bind_int(stmt, 1, now());
  bindText(stmt, 2, key);
  int result = sqlite3_step(stmt);
  if (result != SQLITE_DONE) {
    logError(__func__, __LINE__, "sqlite update error", result);
    return false;
  }
  return true;
}

// The time is written into the SQL text, so this statement is prepared for each call and
// finalized, not cached.
bool QNKVStorage::dbUpdateAccessTimeWithKeys(const std::vector<std::string>& keys) {
  if (keys.empty() || !dbCheck()) return false;
  std::string sql = replaceFirst(replaceFirst(kSqlTouchMany, "%d", std::to_string(now())), "%@",
                                 dbJoinedKeys(keys.size()));
  sqlite3_stmt* stmt = nullptr;
  int result = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
  StmtFinalize guard{stmt};
  if (result != SQLITE_OK) {
    logError(__func__, __LINE__, "sqlite stmt prepare error", result);
    return false;
  }
  dbBindJoinedKeys(stmt, keys, 1);
  result = sqlite3_step(stmt);
  if (result != SQLITE_DONE) {
    logError(__func__, __LINE__, "sqlite update error", result);
    return false;
  }
  return true;
}

bool QNKVStorage::dbDeleteItemWithKey(const std::string& key) {
  sqlite3_stmt* stmt = dbPrepareStmt(kSqlDeleteOne);
  if (!stmt) return false;
  StmtReset guard{stmt};
  bindText(stmt, 1, key);
  int result = sqlite3_step(stmt);
  if (result != SQLITE_DONE) {
    logError(__func__, __LINE__, "db delete error", result);
    return false;
  }
  return true;
}

bool QNKVStorage::dbDeleteItemWithKeys(const std::vector<std::string>& keys) {
  if (keys.empty() || !dbCheck()) return false;
  std::string sql = replaceFirst(kSqlDeleteMany, "%@", dbJoinedKeys(keys.size()));
  sqlite3_stmt* stmt = nullptr;
  int result = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
  StmtFinalize guard{stmt};
  if (result != SQLITE_OK) {
    logError(__func__, __LINE__, "sqlite stmt prepare error", result);
    return false;
  }
  dbBindJoinedKeys(stmt, keys, 1);
  result = sqlite3_step(stmt);
  if (result != SQLITE_DONE) {
    logError(__func__, __LINE__, "sqlite delete error", result);
    return false;
  }
  return true;
}

bool QNKVStorage::dbDeleteItemsWithSizeLargerThan(std::int32_t size) {
  return dbDeleteWithIntBound(kSqlDeleteLarger, size, __func__);
}

bool QNKVStorage::dbDeleteItemsWithTimeEarlierThan(std::int32_t time) {
  return dbDeleteWithIntBound(kSqlDeleteOlder, time, __func__);
}

// Runs a cached delete statement whose one parameter is an integer bound.
bool QNKVStorage::dbDeleteWithIntBound(const char* sql, std::int32_t bound, const char* caller) {
  sqlite3_stmt* stmt = dbPrepareStmt(sql);
  if (!stmt) return false;
  StmtReset guard{stmt};
  sqlite3_bind_int(stmt, 1, bound);
  int result = sqlite3_step(stmt);
  if (result != SQLITE_DONE) {
    logError(caller, __LINE__, "sqlite delete error", result);
    return false;
  }
  return true;
}

// The "without value" queries leave out inline_data, so every later column moves one place left; i
// follows either layout. An empty file name is read as no file.
QNKVStorageItem QNKVStorage::dbGetItemFromStmt(sqlite3_stmt* stmt, bool excludeInlineData) {
  QNKVStorageItem item;
  int i = 0;
  item.key = columnText(stmt, i++);
  item.filename = columnOptionalText(stmt, i++);
  if (item.filename && item.filename->empty()) item.filename.reset();
  item.size = sqlite3_column_int(stmt, i++);
  if (!excludeInlineData) {
    auto inlineData = columnOptionalBlob(stmt, i);
    if (inlineData) item.value = std::move(*inlineData);
  }
  if (!excludeInlineData) i++;
  item.modTime = sqlite3_column_int(stmt, i++);
  item.accessTime = sqlite3_column_int(stmt, i++);
  item.extendedData = columnOptionalBlob(stmt, i++);
  return item;
}

// No row and a query error both give nullopt; only the error is logged.
std::optional<QNKVStorageItem> QNKVStorage::dbGetItemWithKey(const std::string& key, bool excludeInlineData) {
  sqlite3_stmt* stmt = dbPrepareStmt(excludeInlineData ? kSqlItemWithoutValue : kSqlItemWithValue);
  if (!stmt) return std::nullopt;
  StmtReset guard{stmt};
  bindText(stmt, 1, key);
  int result = sqlite3_step(stmt);
  if (result == SQLITE_ROW) return dbGetItemFromStmt(stmt, excludeInlineData);
  if (result != SQLITE_DONE) logError(__func__, __LINE__, "sqlite query error", result);
  return std::nullopt;
}

// Rows come back in SQLite's order, not the order of keys; absent keys are simply left out, and
// any step error empties the whole result.
std::vector<QNKVStorageItem> QNKVStorage::dbGetItemWithKeys(const std::vector<std::string>& keys,
                                                            bool excludeInlineData) {
  std::vector<QNKVStorageItem> items;
  if (keys.empty() || !dbCheck()) return items;
  std::string sql =
      replaceFirst(excludeInlineData ? kSqlItemsWithoutValue : kSqlItemsWithValue, "%@", dbJoinedKeys(keys.size()));
  sqlite3_stmt* stmt = nullptr;
  int result = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
  StmtFinalize guard{stmt};
  if (result != SQLITE_OK) {
    logError(__func__, __LINE__, "sqlite stmt prepare error", result);
    return items;
  }
  dbBindJoinedKeys(stmt, keys, 1);
  for (;;) {
    result = sqlite3_step(stmt);
    if (result == SQLITE_ROW) {
      items.push_back(dbGetItemFromStmt(stmt, excludeInlineData));
    } else if (result == SQLITE_DONE) {
      break;
    } else {
      logError(__func__, __LINE__, "sqlite query error", result);
      items.clear();
      break;
    }
  }
  return items;
}

// A NULL or zero-length inline blob counts as no value. File-backed rows store NULL here.
std::optional<std::string> QNKVStorage::dbGetValueWithKey(const std::string& key) {
  sqlite3_stmt* stmt = dbPrepareStmt(kSqlInlineValue);
  if (!stmt) return std::nullopt;
  StmtReset guard{stmt};
  bindText(stmt, 1, key);
  int result = sqlite3_step(stmt);
  if (result == SQLITE_ROW) {
    auto blob = columnOptionalBlob(stmt, 0);
    if (blob && blob->empty()) return std::nullopt;
    return blob;
  }
  if (result != SQLITE_DONE) logError(__func__, __LINE__, "sqlite query error", result);
  return std::nullopt;
}

// The outer optional is empty when there is no row or the query fails; the inner one is empty when
// the row exists but has no file. Callers delete a file only when both are present.
std::optional<std::optional<std::string>> QNKVStorage::dbGetFilenameWithKey(const std::string& key) {
  sqlite3_stmt* stmt = dbPrepareStmt(kSqlFileName);
  if (!stmt) return std::nullopt;
  StmtReset guard{stmt};
  bindText(stmt, 1, key);
  int result = sqlite3_step(stmt);
  if (result == SQLITE_ROW) {
    auto name = columnOptionalText(stmt, 0);
    if (name && name->empty()) name.reset();
    return std::optional<std::optional<std::string>>(std::in_place, std::move(name));
  }
  if (result != SQLITE_DONE) logError(__func__, __LINE__, "sqlite query error", result);
  return std::nullopt;
}

std::vector<std::string> QNKVStorage::dbGetFilenameWithKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> names;
  if (keys.empty() || !dbCheck()) return names;
  std::string sql = replaceFirst(kSqlFileNames, "%@", dbJoinedKeys(keys.size()));
  sqlite3_stmt* stmt = nullptr;
  int result = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
  StmtFinalize guard{stmt};
  if (result != SQLITE_OK) {
    logError(__func__, __LINE__, "sqlite stmt prepare error", result);
    return names;
  }
  dbBindJoinedKeys(stmt, keys, 1);
  for (;;) {
    result = sqlite3_step(stmt);
    if (result == SQLITE_ROW) {
      auto name = columnOptionalText(stmt, 0);
      if (name && !name->empty()) names.push_back(std::move(*name));
    } else {
      if (result != SQLITE_DONE) {
        logError(__func__, __LINE__, "sqlite query error", result);
        names.clear();
      }
      break;
    }
  }
  return names;
}

namespace {
// Binds the one integer bound and collects non-empty names; failed is set when stepping ends with
// anything other than SQLITE_DONE.
std::vector<std::string> collectNames(sqlite3_stmt* stmt, std::int32_t bound, bool* failed) {
  std::vector<std::string> names;
  sqlite3_bind_int(stmt, 1, bound);
  for (;;) {
    int result = sqlite3_step(stmt);
    if (result == SQLITE_ROW) {
      auto name = columnOptionalText(stmt, 0);
      if (name && !name->empty()) names.push_back(std::move(*name));
    } else {
      *failed = result != SQLITE_DONE;
      break;
    }
  }
  return names;
}
}  // namespace

std::vector<std::string> QNKVStorage::dbGetFilenamesWithSizeLargerThan(std::int32_t size) {
  sqlite3_stmt* stmt = dbPrepareStmt(kSqlFilesOfLarger);
  if (!stmt) return {};
  StmtReset guard{stmt};
  bool failed = false;
  auto names = collectNames(stmt, size, &failed);
  if (failed) {
    logError(__func__, __LINE__, "sqlite query error", sqlite3_errcode(db_));
    names.clear();
  }
  return names;
}

std::vector<std::string> QNKVStorage::dbGetFilenamesWithTimeEarlierThan(std::int32_t time) {
  sqlite3_stmt* stmt = dbPrepareStmt(kSqlFilesOfOlder);
  if (!stmt) return {};
  StmtReset guard{stmt};
  bool failed = false;
  auto names = collectNames(stmt, time, &failed);
  if (failed) {
    logError(__func__, __LINE__, "sqlite query error", sqlite3_errcode(db_));
    names.clear();
  }
  return names;
}

// Oldest access first, giving only key, filename and size, which is all the trimming loops need.
std::vector<QNKVStorageItem> QNKVStorage::dbGetItemSizeInfoOrderByTimeAscWithLimit(int count) {
  std::vector<QNKVStorageItem> items;
  sqlite3_stmt* stmt = dbPrepareStmt(kSqlOldestFirst);
  if (!stmt) return items;
  StmtReset guard{stmt};
  sqlite3_bind_int(stmt, 1, count);
  for (;;) {
    int result = sqlite3_step(stmt);
    if (result == SQLITE_ROW) {
      QNKVStorageItem item;
      item.key = columnText(stmt, 0);
      item.filename = columnOptionalText(stmt, 1);
      if (item.filename && item.filename->empty()) item.filename.reset();
      item.size = sqlite3_column_int(stmt, 2);
      items.push_back(std::move(item));
    } else {
      if (result != SQLITE_DONE) {
        logError(__func__, __LINE__, "sqlite query error", result);
        items.clear();
      }
      break;
    }
  }
  return items;
}

namespace {
// One integer of a one-row query, or -1.
int singleInt(sqlite3_stmt* stmt) {
  // A missing row gives -1, and counts above INT_MAX are clamped. sum(size) over an empty table is
  // NULL, which SQLite reads as 0.
  int result = sqlite3_step(stmt);
  if (result != SQLITE_ROW) return -1;
  sqlite3_int64 value = sqlite3_column_int64(stmt, 0);
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}
}  // namespace

int QNKVStorage::dbGetItemCountWithKey(const std::string& key) {
  sqlite3_stmt* stmt = dbPrepareStmt(kSqlCountOfKey);
  if (!stmt) return -1;
  StmtReset guard{stmt};
  bindText(stmt, 1, key);
  int count = singleInt(stmt);
  if (count < 0) logError(__func__, __LINE__, "sqlite query error", sqlite3_errcode(db_));
  return count;
}

int QNKVStorage::dbGetTotalItemSize() {
  sqlite3_stmt* stmt = dbPrepareStmt(kSqlTotalSize);
  if (!stmt) return -1;
  StmtReset guard{stmt};
  int size = singleInt(stmt);
  if (size < 0) logError(__func__, __LINE__, "sqlite query error", sqlite3_errcode(db_));
  return size;
}

int QNKVStorage::dbGetTotalItemCount() {
  sqlite3_stmt* stmt = dbPrepareStmt(kSqlTotalCount);
  if (!stmt) return -1;
  StmtReset guard{stmt};
  int count = singleInt(stmt);
  if (count < 0) logError(__func__, __LINE__, "sqlite query error", sqlite3_errcode(db_));
  return count;
}

// ---------------------------------------------------------------- pending access times

void QNKVStorage::noteAccess(const std::string& key) {
  // Without batching, each read writes its access time at once.
  if (!batchAccessTimes_) {
    dbUpdateAccessTimeWithKey(key);
    return;
  }
  std::int32_t t = now();
  // pendingSince_ marks when the oldest unwritten time was queued. For example, a first note at
  // t=1000 and another at t=1060 reach the 60-second limit, so the second call flushes. With no
  // further notes, pending times wait for a flush from a removal, from disabling batching or from
  // the destructor.
  if (pendingAccess_.empty()) pendingSince_ = t;
  pendingAccess_[key] = t;
  if (pendingAccess_.size() >= kAccessTimeBatch || t - pendingSince_ >= kAccessTimeMaxDelay) flushAccessTimes();
}

void QNKVStorage::noteAccess(const std::vector<std::string>& keys) {
  if (keys.empty()) return;
  if (!batchAccessTimes_) {
    dbUpdateAccessTimeWithKeys(keys);
    return;
  }
  std::int32_t t = now();
  if (pendingAccess_.empty()) pendingSince_ = t;
  for (const auto& key : keys) pendingAccess_[key] = t;
  if (pendingAccess_.size() >= kAccessTimeBatch || t - pendingSince_ >= kAccessTimeMaxDelay) flushAccessTimes();
}

bool QNKVStorage::flushAccessTimes() {
  if (pendingAccess_.empty()) return true;
  // The map is taken before the database is checked, so a flush that fails drops these times
  // rather than retrying them.
  auto pending = std::move(pendingAccess_);
  pendingAccess_.clear();
  if (!dbCheck()) return false;
  // Keys read in the same second share one multi-key update; in key order,
  // so neighbouring rows share the pages they dirty.
  std::vector<std::pair<std::int32_t, std::string>> ordered;
  ordered.reserve(pending.size());
  for (auto& [key, time] : pending) ordered.emplace_back(time, key);
  // Sorting by (time, key) brings equal times together. For example, {a:100, b:101, c:100} becomes
  // (100,a), (100,c), (101,b), so the loop below runs two updates: time 100 for a and c, then time
  // 101 for b.
  std::sort(ordered.begin(), ordered.end());
  if (!dbBegin()) return false;
  // Caps the "?" parameters in one statement; a longer run of equal times is split across several
  // statements in the same transaction.
  constexpr std::size_t kKeysPerStatement = 500;
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < ordered.size();) {
    std::int32_t time = ordered[i].first;
    keys.clear();
    while (i < ordered.size() && ordered[i].first == time && keys.size() < kKeysPerStatement)
      keys.push_back(std::move(ordered[i++].second));
    std::string sql =
        replaceFirst(replaceFirst(kSqlTouchMany, "%d", std::to_string(time)), "%@", dbJoinedKeys(keys.size()));
    sqlite3_stmt* stmt = nullptr;
    int result = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    StmtFinalize guard{stmt};
    if (result != SQLITE_OK) {
      logError(__func__, __LINE__, "sqlite stmt prepare error", result);
      dbRollback();
      return false;
    }
    dbBindJoinedKeys(stmt, keys, 1);
    result = sqlite3_step(stmt);
    if (result != SQLITE_DONE) {
      logError(__func__, __LINE__, "sqlite update error", result);
      dbRollback();
      return false;
    }
  }
  if (!dbCommit()) {
    dbRollback();
    return false;
  }
  return true;
}

// Info reads show a pending access time that has not yet reached the manifest.
void QNKVStorage::overlayAccessTime(QNKVStorageItem& item) const {
  auto found = pendingAccess_.find(item.key);
  if (found != pendingAccess_.end()) item.accessTime = found->second;
}

// ---------------------------------------------------------------- files

std::optional<std::string> QNKVStorage::dataPathFor(const std::string& filename) const {
  if (!isPlainFileName(filename)) return std::nullopt;
  return dataPath_ + "/" + filename;
}

// The value goes to a new file that then replaces the old one, so a crash
// never leaves a half-written value under a name the manifest points to.
bool QNKVStorage::fileWriteWithName(const std::string& filename, const std::string& data) {
  auto target = dataPathFor(filename);
  if (!target) return false;
  // One generator per thread, seeded once, so writers on different threads never share its state.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::string temp;
  int fd = -1;
  // O_EXCL fails on a name that already exists, so up to 8 random names are tried; any error other
  // than EEXIST ends the save at once. The temp file sits in the data folder, so the rename stays
  // within one file system.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    temp = dataPath_ + "/.qnkv-" + suffix + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  const char* p = data.data();
  std::size_t left = data.size();
  bool ok = true;
  // write may write fewer bytes than asked, so the loop goes on from where it stopped and retries
  // after a signal interrupt.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // A failed close counts as a failed write. On any failure the temp file is removed and the old
  // value stays in place.
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), target->c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

namespace {
ReadResult readWholeFile(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Only "no such file" and a path component that is not a folder count as Missing; any other open
  // error is Failed.
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
  struct stat st {};
  // Anything but a regular file is Failed, so the row is kept and nothing is deleted.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadResult::Failed;
  }
  out.clear();
  // Reserves by the file size, then reads until end of file, so a file that grows while it is read
  // is still read whole.
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return ReadResult::Failed;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadResult::Ok;
}
}  // namespace

bool QNKVStorage::fileDeleteWithName(const std::string& filename) {
  auto path = dataPathFor(filename);
  if (!path) return false;
  // A file that is already gone counts as deleted.
  return ::unlink(path->c_str()) == 0 || errno == ENOENT;
}

bool QNKVStorage::fileMoveAllToTrash() {
  std::string target = trashPath_ + "/" + newUUID();
  std::error_code ec;
  std::filesystem::create_directories(trashPath_, ec);
  // Renaming the whole data folder into trash is a single step however many files it holds; the
  // slow deletion happens later on the trash queue. A missing data folder counts as moved.
  bool moved = ::rename(dataPath_.c_str(), target.c_str()) == 0;
  if (!moved && errno == ENOENT) moved = true;  // nothing to move
  // A fresh, empty data folder is made so saves can go on at once.
  std::filesystem::create_directories(dataPath_, ec);
  return moved && !ec;
}

void QNKVStorage::fileEmptyTrashInBackground() {
  std::string trash = trashPath_;
  // Captures the path by value, so the job does not touch the store while it runs on the queue. It
  // removes each entry of trash, ignores removal errors and stops at the first iteration error.
  trashQueue_->async([trash] {
    std::error_code ec;
    std::filesystem::directory_iterator it(trash, ec);
    if (ec) return;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      std::error_code removeError;
      std::filesystem::remove_all(it->path(), removeError);
    }
  });
}

void QNKVStorage::reset() {
  // The log goes first: a database file left without its log is an older but
  // whole manifest, while a log without its database file is not.
  ::unlink((path_ + "/" + kDBWalFileName).c_str());
  ::unlink((path_ + "/" + kDBShmFileName).c_str());
  ::unlink(dbPath_.c_str());
  // Renaming the data folder rather than deleting its files keeps reset quick; the deletion runs
  // in the background.
  fileMoveAllToTrash();
  fileEmptyTrashInBackground();
}

// ---------------------------------------------------------------- saving

bool QNKVStorage::saveItem(const QNKVStorageItem& item) {
  return saveItemWithKey(item.key, item.value, item.filename, item.extendedData);
}

bool QNKVStorage::saveItemWithKey(const std::string& key, const std::string& value) {
  return saveItemWithKey(key, value, std::nullopt, std::nullopt);
}

bool QNKVStorage::saveItemWithKey(const std::string& key, const std::string& value,
                                  const std::optional<std::string>& filename,
                                  const std::optional<std::string>& extendedData) {
  // Empty keys and values are refused, as are values and extended data longer than INT32_MAX
  // bytes, because size is stored as an int.
  if (key.empty() || value.empty()) return false;
  if (value.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  if (extendedData && extendedData->size() > static_cast<std::size_t>(INT32_MAX)) return false;
  // A file is used only when the type is not SQLite and a non-empty name is given; a file-only
  // store refuses saves without a name.
  bool withFile = type_ != QNKVStorageTypeSQLite && filename && !filename->empty();
  if (type_ == QNKVStorageTypeFile && !withFile) return false;
  // The save sets a fresh access time, and a later flush would otherwise overwrite it with an
  // older pending one.
  pendingAccess_.erase(key);

  if (withFile) {
    if (!isPlainFileName(*filename)) {
      if (errorLogsEnabled_) {
        std::string shown = *filename;
        // NUL bytes are shown as "\0" so the logged name stays readable.
        for (auto at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at)) shown.replace(at, 1, "\\0");
        logLine("QNKVStorage save error: refused file name: [" + shown + "].");
      }
      return false;
    }
    // The file is written first and the row second; if the row fails, the new file is deleted so
    // no file is left with no row pointing to it.
    if (!fileWriteWithName(*filename, value)) return false;
    if (!dbSaveWithKey(key, value, filename, extendedData)) {
      fileDeleteWithName(*filename);
      return false;
    }
    return true;
  }
  if (type_ != QNKVStorageTypeSQLite) {
    // A value that now goes inline replaces a row that may have pointed to a file; that file is
    // deleted, since the row will no longer name it.
    auto oldName = dbGetFilenameWithKey(key);
    if (oldName && *oldName) fileDeleteWithName(**oldName);
  }
  return dbSaveWithKey(key, value, std::nullopt, extendedData);
}

// ---------------------------------------------------------------- removing

bool QNKVStorage::removeItemForKey(const std::string& key) {
  if (key.empty()) return false;
  pendingAccess_.erase(key);
  // Files are deleted before rows. If the row delete then fails, the row points to a missing file,
  // which readers treat as Missing and drop.
  if (type_ != QNKVStorageTypeSQLite) {
    auto name = dbGetFilenameWithKey(key);
    if (name && *name) fileDeleteWithName(**name);
  }
  return dbDeleteItemWithKey(key);
}

bool QNKVStorage::removeItemForKeys(const std::vector<std::string>& keys) {
  if (keys.empty()) return false;
  for (const auto& key : keys) pendingAccess_.erase(key);
  if (type_ != QNKVStorageTypeSQLite) {
    // Rows without a file give no name, so only real files are deleted.
    for (const auto& name : dbGetFilenameWithKeys(keys)) fileDeleteWithName(name);
  }
  return dbDeleteItemWithKeys(keys);
}

bool QNKVStorage::removeItemsLargerThanSize(std::int32_t size) {
  // No stored size can exceed INT32_MAX, so there is nothing to remove; zero or less removes
  // everything.
  if (size == INT32_MAX) return true;
  if (size <= 0) return removeAllItems();
  if (type_ != QNKVStorageTypeSQLite) {
    for (const auto& name : dbGetFilenamesWithSizeLargerThan(size)) fileDeleteWithName(name);
  }
  if (!dbDeleteItemsWithSizeLargerThan(size)) return false;
  dbCheckpoint();
  return true;
}

bool QNKVStorage::removeItemsEarlierThanTime(std::int32_t time) {
  // No time is earlier than 0, so nothing goes; INT32_MAX takes everything.
  if (time <= 0) return true;
  if (time == INT32_MAX) return removeAllItems();
  // Pending times are written first, so items read recently are not judged by their older stored
  // times.
  flushAccessTimes();
  if (type_ != QNKVStorageTypeSQLite) {
    for (const auto& name : dbGetFilenamesWithTimeEarlierThan(time)) fileDeleteWithName(name);
  }
  if (!dbDeleteItemsWithTimeEarlierThan(time)) return false;
  dbCheckpoint();
  return true;
}

bool QNKVStorage::removeItemsToFitSize(std::int32_t maxSize) {
  if (maxSize == INT32_MAX) return true;
  if (maxSize <= 0) return removeAllItems();
  flushAccessTimes();
  // Stops early when the total is already within the limit. For example, a total of 100, a limit
  // of 60 and oldest sizes 30, 20, 25 delete the first two (100 to 70 to 50) and keep the third.
  long long total = dbGetTotalItemSize();
  if (total < 0) return false;
  if (total <= maxSize) return true;

  bool suc = false;
  std::vector<QNKVStorageItem> items;
  do {
    items = dbGetItemSizeInfoOrderByTimeAscWithLimit(kTrimBatch);
    if (items.empty()) break;
    if (!dbBegin()) return false;
    for (const auto& item : items) {
      // Checked per item, so a batch stops as soon as the limit is met.
      if (total <= maxSize) break;
      if (item.filename) fileDeleteWithName(*item.filename);
      suc = dbDeleteItemWithKey(item.key);
      total -= item.size;
      if (!suc) break;
    }
    // A failed delete or commit rolls back the batch. Files deleted in it stay deleted, and their
    // restored rows are then treated as Missing on read.
    if (!suc || !dbCommit()) {
      dbRollback();
      return false;
    }
  } while (total > maxSize && suc);
  if (suc) dbCheckpoint();
  return suc;
}

bool QNKVStorage::removeItemsToFitCount(std::int32_t maxCount) {
  if (maxCount == INT32_MAX) return true;
  if (maxCount <= 0) return removeAllItems();
  // Counting comes before the flush, since updating access times does not change the row count.
  int total = dbGetTotalItemCount();
  if (total < 0) return false;
  if (total <= maxCount) return true;
  flushAccessTimes();

  bool suc = false;
  std::vector<QNKVStorageItem> items;
  do {
    items = dbGetItemSizeInfoOrderByTimeAscWithLimit(kTrimBatch);
    if (items.empty()) break;
    if (!dbBegin()) return false;
    for (const auto& item : items) {
      if (total <= maxCount) break;
      if (item.filename) fileDeleteWithName(*item.filename);
      suc = dbDeleteItemWithKey(item.key);
      total--;
      if (!suc) break;
    }
    if (!suc || !dbCommit()) {
      dbRollback();
      return false;
    }
  } while (total > maxCount && suc);
  if (suc) dbCheckpoint();
  return suc;
}

bool QNKVStorage::removeAllItems() {
  // Pending times are dropped because every row goes. Closing first lets reset delete the database
  // files, and reopening then builds an empty manifest.
  pendingAccess_.clear();
  if (!dbClose()) return false;
  reset();
  if (!dbOpen()) return false;
  if (!dbInitialize()) return false;
  return true;
}

// Deletes oldest first without a transaction, so each row delete commits by itself and a failure
// leaves everything removed so far removed.
bool QNKVStorage::removeAllItemsInBatches(const std::function<void(int, int)>& progress) {
  flushAccessTimes();
  int total = dbGetTotalItemCount();
  if (total < 0) return false;
  if (total == 0) return true;
  int left = total;
  bool suc = false;
  std::vector<QNKVStorageItem> items;
  do {
    items = dbGetItemSizeInfoOrderByTimeAscWithLimit(kClearBatch);
    if (items.empty()) break;
    for (const auto& item : items) {
      if (left <= 0) break;
      if (item.filename) fileDeleteWithName(*item.filename);
      suc = dbDeleteItemWithKey(item.key);
      left--;
      if (!suc) break;
    }
    // Reports (removed, total) after each round. For example, 70 items give (32,70), (64,70) and
    // (70,70).
    if (progress) progress(total - left, total);
  } while (left > 0 && suc);
  if (suc) dbCheckpoint();
  return suc;
}

void QNKVStorage::removeAllItemsWithProgressBlock(const std::function<void(int, int)>& progress,
                                                  const std::function<void(bool)>& end) {
  bool suc = removeAllItemsInBatches(progress);
  // end receives true when the removal failed.
  if (end) end(!suc);
}

// ---------------------------------------------------------------- reading

std::optional<QNKVStorageItem> QNKVStorage::getItemForKey(const std::string& key) {
  if (key.empty()) return std::nullopt;
  auto item = dbGetItemWithKey(key, false);
  if (!item) return std::nullopt;
  if (item->filename) {
    auto path = dataPathFor(*item->filename);
    // A file name that fails the name check is handled like a missing file, so its row is dropped.
    ReadResult read = path ? readWholeFile(*path, item->value) : ReadResult::Missing;
    if (read == ReadResult::Missing) {
      // The row points to a file that is gone, so the row is removed along with any pending time
      // for its key.
      dbDeleteItemWithKey(key);
      pendingAccess_.erase(key);
      return std::nullopt;
    }
    if (read == ReadResult::Failed) return std::nullopt;
  }
  noteAccess(key);
  // The returned item shows the access time this read records.
  item->accessTime = now();
  return item;
}

std::optional<QNKVStorageItem> QNKVStorage::getItemInfoForKey(const std::string& key) {
  if (key.empty()) return std::nullopt;
  auto item = dbGetItemWithKey(key, true);
  if (item) overlayAccessTime(*item);
  return item;
}

std::optional<std::string> QNKVStorage::getItemValueForKey(const std::string& key) {
  if (key.empty()) return std::nullopt;
  std::optional<std::string> value;
  if (type_ == QNKVStorageTypeSQLite) {
    value = dbGetValueWithKey(key);
  } else {
    auto name = dbGetFilenameWithKey(key);
    if (!name) return std::nullopt;
    if (*name) {
      auto path = dataPathFor(**name);
      std::string bytes;
      ReadResult read = path ? readWholeFile(*path, bytes) : ReadResult::Missing;
      if (read == ReadResult::Missing) {
        dbDeleteItemWithKey(key);
        pendingAccess_.erase(key);
        return std::nullopt;
      }
      if (read == ReadResult::Failed) return std::nullopt;
      value = std::move(bytes);
    } else if (type_ == QNKVStorageTypeMixed) {
      value = dbGetValueWithKey(key);
    }
  }
  // Only reads that found a value count as accesses.
  if (value) noteAccess(key);
  return value;
}

std::vector<QNKVStorageItem> QNKVStorage::getItemForKeys(const std::vector<std::string>& keys) {
  std::vector<QNKVStorageItem> items = dbGetItemWithKeys(keys, false);
  if (items.empty()) return items;
  std::vector<std::string> missing;
  std::vector<QNKVStorageItem> found;
  found.reserve(items.size());
  for (auto& item : items) {
    if (item.filename) {
      auto path = dataPathFor(*item.filename);
      // The value is read straight into the item. Failed reads are skipped but keep their rows,
      // while missing files are gathered and removed in one delete below.
      ReadResult read = path ? readWholeFile(*path, item.value) : ReadResult::Missing;
      if (read == ReadResult::Missing) {
        missing.push_back(item.key);
        continue;
      }
      if (read == ReadResult::Failed) continue;
    }
    found.push_back(std::move(item));
  }
  if (!missing.empty()) {
    for (const auto& key : missing) pendingAccess_.erase(key);
    dbDeleteItemWithKeys(missing);
  }
  if (!found.empty()) {
    std::vector<std::string> touched;
    touched.reserve(found.size());
    // All items found share one timestamp, so a batched flush can write them in a single
    // statement.
    std::int32_t t = now();
    for (auto& item : found) {
      touched.push_back(item.key);
      item.accessTime = t;
    }
    noteAccess(touched);
  }
  return found;
}

std::vector<QNKVStorageItem> QNKVStorage::getItemInfoForKeys(const std::vector<std::string>& keys) {
  auto items = dbGetItemWithKeys(keys, true);
  for (auto& item : items) overlayAccessTime(item);
  return items;
}

std::map<std::string, std::string> QNKVStorage::getItemValueForKeys(const std::vector<std::string>& keys) {
  std::map<std::string, std::string> values;
  // Keyed by item key, so keys that are missing or unreadable have no entry.
  for (auto& item : getItemForKeys(keys)) values[item.key] = std::move(item.value);
  return values;
}

bool QNKVStorage::itemExistsForKey(const std::string& key) {
  if (key.empty()) return false;
  // Checks only the manifest row; a file-backed value whose file is gone still counts as present
  // here.
  return dbGetItemCountWithKey(key) > 0;
}

int QNKVStorage::getItemsCount() { return dbGetTotalItemCount(); }

// The sum of every row's recorded size, inline and file-backed alike, clamped to INT_MAX; -1 when
// the query fails.
int QNKVStorage::getItemsSize() { return dbGetTotalItemSize(); }

}  // namespace zentu
