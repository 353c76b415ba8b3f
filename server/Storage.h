// The sandbox's SQLite store: one connection, created and migrated by the
// program itself. Rows come back as Value objects keyed by column name;
// parameters are Values (strings, integers, doubles, null).
//
// Thread-safe: every call takes the store's (recursive) lock; transaction()
// holds it across a unit of work. Database errors are thrown as StorageError
// inside the sandbox and caught at its request boundary.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zentu::sandbox {

class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One schema step. Versions start at 1 and rise by one; a step never changes
// once released (add a new one instead).
struct Migration {
  int version;
  const char* name;
  const char* sql;
};

// Every schema step of the sandbox, in order (Migrations.cpp).
const std::vector<Migration>& migrations();

using SqlParams = std::vector<Value>;

class Storage {
 public:
  // ":memory:" (or "") opens an in-memory database. Nothing and a message
  // when the file cannot be opened, written or migrated.
  static std::unique_ptr<Storage> open(const std::string& path, std::string* error);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  std::vector<Value> query(std::string_view sql, const SqlParams& params = {});
  std::optional<Value> queryOne(std::string_view sql, const SqlParams& params = {});
  // Number of rows changed.
  long long exec(std::string_view sql, const SqlParams& params = {});
  long long lastInsertId();
  // Deletes at most `limit` rows of `table` matching `condition` (an SQL
  // expression; `params` fill its placeholders); the number deleted.
  long long deleteSome(std::string_view table, std::string_view condition, SqlParams params, long long limit);
  // Runs fn inside BEGIN IMMEDIATE / COMMIT (ROLLBACK when it throws, then rethrows).
  void transaction(const std::function<void()>& fn);
  // Deletes every row of every table; the schema stays.
  void clearAll();
  int schemaVersion();
  const std::string& path() const { return path_; }

 private:
  Storage() = default;
  sqlite3_stmt* prepare(std::string_view sql);
  void bind(sqlite3_stmt* stmt, const SqlParams& params);
  void migrate();
  void execScript(const std::string& sql);

  sqlite3* db_ = nullptr;
  std::string path_;
  std::recursive_mutex mutex_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  int depth_ = 0;
};

}  // namespace zentu::sandbox
