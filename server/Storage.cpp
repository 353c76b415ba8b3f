#include "server/Storage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace zentu::sandbox {

namespace {
// Resets the cached statement and clears its bindings when query or exec leaves by any path, a
// throw included, so the next caller of the same SQL starts fresh.
struct StatementReset {
  sqlite3_stmt* stmt;
  ~StatementReset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};
}  // namespace

std::unique_ptr<Storage> Storage::open(const std::string& path, std::string* error) {
  std::unique_ptr<Storage> s(new Storage());
  s->path_ = path.empty() ? ":memory:" : path;
  if (s->path_ != ":memory:") {
    // A new database file is the owner's alone (its WAL and shared-memory
    // files take the same mode); an existing file keeps its mode.
    int fd = ::open(s->path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes the open fail on an existing file, so only a new file is created here, with
    // mode 0600. The descriptor is closed at once, and SQLite reopens the file itself.
    if (fd >= 0) close(fd);
  }
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(s->path_.c_str(), &s->db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // Returning nullptr destroys s, whose destructor closes any handle SQLite left behind.
    // SQLite's own message is used when a handle exists, else the generic text for the code.
    if (error) *error = "cannot open database " + s->path_ + ": " + (s->db_ ? sqlite3_errmsg(s->db_) : sqlite3_errstr(rc));
    return nullptr;
  }
  // A file that SQLite could open only read-only is refused here rather than failing on its first
  // write.
  if (sqlite3_db_readonly(s->db_, "main") == 1) {
    if (error) *error = "database " + s->path_ + " is not writable";
    return nullptr;
  }
  // A call on a locked database waits up to 2000 ms before failing as busy.
  sqlite3_busy_timeout(s->db_, 2000);
  try {
    if (s->path_ != ":memory:") {
      s->execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=8000;");
    }
    s->execScript("PRAGMA foreign_keys=ON;");
    s->migrate();
  } catch (const std::exception& e) {
    if (error) *error = "cannot use database " + s->path_ + ": " + e.what();
    return nullptr;
  }
  return s;
}

Storage::~Storage() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  if (db_) sqlite3_close(db_);
}

void Storage::execScript(const std::string& sql) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw StorageError(text);
  }
}

void Storage::migrate() {
  int current = schemaVersion();
  for (const Migration& m : migrations()) {
    // Steps at or below the stored version are skipped. Each newer step and its user_version bump
    // share one transaction, so a failing step leaves the version at the last completed one.
    if (m.version <= current) continue;
    transaction([&] {
      execScript(m.sql);
      execScript("PRAGMA user_version = " + std::to_string(m.version) + ";");
    });
    current = m.version;
  }
}

int Storage::schemaVersion() {
  auto row = queryOne("PRAGMA user_version");
  return row ? static_cast<int>(row->begin()->get<long long>()) : 0;
}

sqlite3_stmt* Storage::prepare(std::string_view sql) {
  std::string key(sql);
  auto it = statements_.find(key);
  // The cache is keyed by exact SQL text, so each distinct text, such as each table and condition
  // given to deleteSome, adds its own entry.
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, key.c_str(), static_cast<int>(key.size()), &stmt, nullptr) != SQLITE_OK) {
    throw StorageError(std::string(sqlite3_errmsg(db_)) + " in: " + key);
  }
  statements_.emplace(std::move(key), stmt);
  return stmt;
}

void Storage::bind(sqlite3_stmt* stmt, const SqlParams& params) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1, so params[0] fills the first ?.
    int idx = static_cast<int>(i) + 1;
    const Value& v = params[i];
    int rc;
    if (v.is_null()) {
      rc = sqlite3_bind_null(stmt, idx);
    } else if (v.is_boolean()) {
      rc = sqlite3_bind_int64(stmt, idx, v.get<bool>() ? 1 : 0);
    } else if (v.is_number_integer()) {
      rc = sqlite3_bind_int64(stmt, idx, v.get<long long>());
    } else if (v.is_number()) {
      rc = sqlite3_bind_double(stmt, idx, v.get<double>());
    } else if (v.is_string()) {
      const std::string& s = v.get_ref<const std::string&>();
      rc = sqlite3_bind_text(stmt, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else {
      // Arrays and objects are bound as their JSON text. SQLITE_TRANSIENT makes SQLite copy it
      // before the local s goes away.
      std::string s = v.dump();
      rc = sqlite3_bind_text(stmt, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw StorageError(sqlite3_errmsg(db_));
  }
}

std::vector<Value> Storage::query(std::string_view sql, const SqlParams& params) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  sqlite3_stmt* stmt = prepare(sql);
  StatementReset reset{stmt};
  bind(stmt, params);
  std::vector<Value> rows;
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) throw StorageError(sqlite3_errmsg(db_));
    Value row = Value::object();
    int n = sqlite3_column_count(stmt);
    for (int c = 0; c < n; ++c) {
      const char* name = sqlite3_column_name(stmt, c);
      // The type is read per row, so one column can give different Value kinds in different rows.
      // Blobs fall to the default and come back as strings.
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: row[name] = static_cast<long long>(sqlite3_column_int64(stmt, c)); break;
        case SQLITE_FLOAT: row[name] = sqlite3_column_double(stmt, c); break;
        case SQLITE_NULL: row[name] = nullptr; break;
        default: {
          const unsigned char* text = sqlite3_column_text(stmt, c);
          int bytes = sqlite3_column_bytes(stmt, c);
          row[name] = std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<Value> Storage::queryOne(std::string_view sql, const SqlParams& params) {
  auto rows = query(sql, params);
  // Every row is still read; only the first is kept.
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

long long Storage::exec(std::string_view sql, const SqlParams& params) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  sqlite3_stmt* stmt = prepare(sql);
  StatementReset reset{stmt};
  bind(stmt, params);
  int rc;
  // Rows the statement yields are stepped past and discarded.
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) throw StorageError(sqlite3_errmsg(db_));
  return sqlite3_changes64(db_);
}

long long Storage::deleteSome(std::string_view table, std::string_view condition, SqlParams params, long long limit) {
  // The limit is appended as the last parameter, after the condition's own. For table "x" and
  // condition "at < ?", the SQL is DELETE FROM x WHERE rowid IN (SELECT rowid FROM x WHERE at < ?
  // LIMIT ?). Only parameters are bound; table and condition become SQL text.
  params.emplace_back(limit);
  std::string t(table);
  return exec("DELETE FROM " + t + " WHERE rowid IN (SELECT rowid FROM " + t + " WHERE " + std::string(condition) +
                  " LIMIT ?)",
              params);
}

long long Storage::lastInsertId() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return sqlite3_last_insert_rowid(db_);
}

void Storage::transaction(const std::function<void()>& fn) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (depth_ > 0) {  // nested: part of the outer unit of work
    ++depth_;
    try {
      fn();
    } catch (...) {
      // Restores the count before rethrowing, so the outermost call still sees itself as the owner
      // of the transaction.
      --depth_;
      throw;
    }
    --depth_;
    return;
  }
  exec("BEGIN IMMEDIATE");  // prepared once, like COMMIT
  // depth_ is set only after BEGIN succeeds, so a failed BEGIN leaves no open unit of work
  // recorded.
  depth_ = 1;
  try {
    fn();
  } catch (...) {
    depth_ = 0;
    // ROLLBACK goes through sqlite3_exec rather than exec, so its own result can never replace the
    // exception being rethrown.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  // depth_ is cleared before COMMIT, so the store is ready for a new outermost transaction even
  // when COMMIT fails.
  depth_ = 0;
  try {
    exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void Storage::clearAll() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Names come from sqlite_master, skipping SQLite's internal tables. Each name is quoted as an
  // identifier, and all deletes share one transaction, so a failure keeps every row.
  auto tables = query("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
  transaction([&] {
    for (const Value& t : tables) execScript("DELETE FROM \"" + t["name"].get<std::string>() + "\"");
  });
}

}  // namespace zentu::sandbox
