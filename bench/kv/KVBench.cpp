// QNKVStorage against the obvious alternatives, on 20,000 items of 100 B and
// of 4 KiB: save, read (with its access-time update) and trim to half the size.
//
//   Bare*     the same schema and statements in a plain loop of prepared
//             statements, doing the work the store does: saves one
//             autocommit insert each; reads with the access times kept
//             aside and written in the same batches (a flush at 16384
//             pending keys, one transaction, one multi-key update per
//             second of reads and per 500 keys, in key order) and the
//             final flush inside the timed region; unbatched reads one
//             update each; trims in the same 16-row transactions, then a
//             checkpoint. The most this design can give.
//   LevelDB*  an outside reference (no access times: its reads are plain gets,
//             its trim deletes the first half of the keys).
//
// Each iteration works on a fresh folder; set-up runs with the timer paused.
// At the end the store's time over the equal bare loop is printed for every
// row, wall and CPU (goal: at most 1.10).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/kv/QNKVStorage.h"

#ifdef ZENTU_BENCH_LEVELDB
#include <leveldb/db.h>
#include <leveldb/write_batch.h>
#endif

namespace {

// Item count shared by every contender; the trim rows report half of it as items processed.
constexpr int kItems = 20000;

std::string freshFolder() {
  // Each call takes the next number under a per-process directory, so iterations and contenders
  // never share files.
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() / ("zentu-kv-bench-" + std::to_string(::getpid())) /
             std::to_string(counter++);
  // Removing first clears anything left under the same path before the folder is created empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

void removeFolder(const std::string& dir) {
  // The error_code overload keeps a failed cleanup from throwing out of the benchmark.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

const std::vector<std::string>& keys() {
  // Built once, on first use; key i is the same string for every contender, so the store, the bare
  // loop and LevelDB all work on identical keys.
  static const std::vector<std::string> k = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kItems; ++i) out.push_back("https://example.invalid/avatar/" + std::to_string(i) + ".png");
    return out;
  }();
  return k;
}

// Reads in a shuffled order, the same for every contender.
const std::vector<int>& readOrder() {
  static const std::vector<int> order = [] {
    std::vector<int> o(kItems);
    for (int i = 0; i < kItems; ++i) o[i] = i;
    // The fixed seed 7 makes the shuffle repeat across runs and contenders, and the reads then
    // touch the rows in an order unrelated to insertion.
    std::shuffle(o.begin(), o.end(), std::mt19937(7));
    return o;
  }();
  return order;
}

std::string valueOf(std::size_t size, int i) {
  // Mostly 'v', with one letter every 64 bytes that depends on i and the position; e.g. size 100,
  // i 3: byte 0 is 'd' and byte 64 is 'a' + 67 % 26 = 'p'.
  std::string v(size, 'v');
  for (std::size_t j = 0; j < size; j += 64) v[j] = static_cast<char>('a' + (i + j) % 26);
  return v;
}

// ---------------------------------------------------------------- QNKVStorage

std::shared_ptr<zentu::QNKVStorage> filledStore(const std::string& dir, std::size_t size) {
  auto store = zentu::QNKVStorage::initWithPath(dir, zentu::QNKVStorageTypeSQLite);
  // The callers run this fill outside the timed region: readStore calls it before its loop, and
  // the trim row calls it while paused.
  for (int i = 0; i < kItems; ++i) store->saveItemWithKey(keys()[i], valueOf(size, i));
  return store;
}

void BM_Save_QNKVStorage(benchmark::State& state) {
  std::size_t size = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> values;
  // The values are built before the loop, so string construction is not part of the timed saves.
  for (int i = 0; i < kItems; ++i) values.push_back(valueOf(size, i));
  for (auto _ : state) {
    // The folder and the store are opened while paused; only the 20,000 saves are timed.
    state.PauseTiming();
    std::string dir = freshFolder();
    auto store = zentu::QNKVStorage::initWithPath(dir, zentu::QNKVStorageTypeSQLite);
    state.ResumeTiming();
    for (int i = 0; i < kItems; ++i) {
      // A failed save marks the run as an error, but the loop still continues.
      if (!store->saveItemWithKey(keys()[i], values[i])) state.SkipWithError("save failed");
    }
    state.PauseTiming();
    // The store is closed and the folder deleted while paused, so teardown is not timed either.
    store.reset();
    removeFolder(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

void readStore(benchmark::State& state, bool batching) {
  std::size_t size = static_cast<std::size_t>(state.range(0));
  std::string dir = freshFolder();
  auto store = filledStore(dir, size);
  // The flag decides whether each read's access-time update is queued or written at once.
  store->setAccessTimeBatching(batching);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Each iteration reads every item once, in the shared shuffled order; the byte sum is kept so
    // the reads cannot be optimised away.
    for (int i : readOrder()) {
      auto value = store->getItemValueForKey(keys()[i]);
      if (!value) state.SkipWithError("read failed");
      bytes += value ? value->size() : 0;
    }
    if (batching) {  // the final flush of pending access times, timed
      // Switching batching off and back on triggers that flush and leaves batching on for the next
      // iteration.
      store->setAccessTimeBatching(false);
      store->setAccessTimeBatching(true);
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kItems);
  store.reset();
  removeFolder(dir);
}

void BM_Read_QNKVStorage(benchmark::State& state) { readStore(state, true); }
void BM_Read_QNKVStorageUnbatched(benchmark::State& state) { readStore(state, false); }

void BM_Trim_QNKVStorage(benchmark::State& state) {
  std::size_t size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = freshFolder();
    auto store = filledStore(dir, size);
    // The target is half of the total size the store reports, held as an int.
    int half = store->getItemsSize() / 2;
    state.ResumeTiming();
    // Only the trim is timed; the 20,000 saves happen while paused.
    if (!store->removeItemsToFitSize(half)) state.SkipWithError("trim failed");
    state.PauseTiming();
    store.reset();
    removeFolder(dir);
    state.ResumeTiming();
  }
  // Items processed are counted as kItems / 2, that is 10,000 per iteration.
  state.SetItemsProcessed(state.iterations() * kItems / 2);
}

// ---------------------------------------------------------------- bare SQLite

const char* const kSchema =
    "pragma journal_mode = wal; pragma synchronous = normal; create table if not exists manifest (key text, "
    "filename text, size integer, inline_data blob, modification_time integer, last_access_time integer, "
    "extended_data blob, primary key(key)); create index if not exists last_access_time_idx on "
    "manifest(last_access_time);";
// Same column order as the schema; bareSave binds ?1 to ?7, with filename and extended_data always
// null.
const char* const kSave =
    "insert or replace into manifest (key, filename, size, inline_data, modification_time, last_access_time, "
    "extended_data) values (?1, ?2, ?3, ?4, ?5, ?6, ?7);";
const char* const kSelect =
    "select key, filename, size, inline_data, modification_time, last_access_time, extended_data from manifest "
    "where key = ?1;";
// Reads fetch only the inline blob, where bareSave puts every value.
const char* const kInlineValue = "select inline_data from manifest where key = ?1;";
// Used only by the unbatched bare loop: one update per read.
const char* const kTouch = "update manifest set last_access_time = ?1 where key = ?2;";
// Oldest first by access time, capped at ?1 rows; the trim loop binds 16.
const char* const kOldest = "select key, filename, size from manifest order by last_access_time asc limit ?1;";
const char* const kDelete = "delete from manifest where key = ?1;";
// On an empty table the sum is NULL, which sqlite3_column_int64 reads as 0.
const char* const kTotalSize = "select sum(size) from manifest;";

// Owns one connection to manifest.sqlite in the given folder, applies the schema when constructed,
// and closes the connection with sqlite3_close_v2 when destroyed.
struct Bare {
  sqlite3* db = nullptr;
  explicit Bare(const std::string& dir) {
    sqlite3_open((dir + "/manifest.sqlite").c_str(), &db);
    // kSchema holds several statements and sqlite3_exec runs them in order, so WAL mode and normal
    // sync are set before the table and index are created.
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  }
  ~Bare() { sqlite3_close_v2(db); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    // A length of -1 makes SQLite read up to the NUL terminator; the caller must finalize the
    // returned statement.
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    return stmt;
  }
};

// Whole seconds truncated to int; every stored time has this resolution, so reads within one
// second share a time.
int unixNow() { return static_cast<int>(std::time(nullptr)); }

void bareSave(Bare& bare, sqlite3_stmt* save, const std::string& key, const std::string& value) {
  int now = unixNow();
  // With SQLITE_STATIC, SQLite does not copy the key or the value; that holds here because step
  // and reset both run before this function returns.
  sqlite3_bind_text(save, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_null(save, 2);
  sqlite3_bind_int(save, 3, static_cast<int>(value.size()));
  sqlite3_bind_blob(save, 4, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  sqlite3_bind_int(save, 5, now);
  // The modification time and the access time both start at the save time.
  sqlite3_bind_int(save, 6, now);
  sqlite3_bind_null(save, 7);
  sqlite3_step(save);
  // Resetting lets the same prepared statement serve the next save; the next call overwrites every
  // binding.
  sqlite3_reset(save);
  (void)bare;
}

// Untimed fill for the read and trim rows: one prepared statement and 20,000 autocommit inserts.
void bareFill(Bare& bare, std::size_t size) {
  sqlite3_stmt* save = bare.prepare(kSave);
  for (int i = 0; i < kItems; ++i) bareSave(bare, save, keys()[i], valueOf(size, i));
  sqlite3_finalize(save);
}

void BM_Save_BareSQLite(benchmark::State& state) {
  std::size_t size = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> values;
  for (int i = 0; i < kItems; ++i) values.push_back(valueOf(size, i));
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = freshFolder();
    auto bare = std::make_unique<Bare>(dir);
    state.ResumeTiming();
    // Preparing the statement is timed along with the inserts; each insert is its own autocommit
    // transaction.
    sqlite3_stmt* save = bare->prepare(kSave);
    for (int i = 0; i < kItems; ++i) bareSave(*bare, save, keys()[i], values[i]);
    sqlite3_finalize(save);
    state.PauseTiming();
    bare.reset();
    removeFolder(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

// Access times kept aside as the store keeps them: written when 16384 keys are
// pending or the oldest waited 60 seconds, and at the end.
class BareAccessTimes {
 public:
  // Keeps a reference to the Bare, whose connection must stay open for every flush.
  explicit BareAccessTimes(Bare& bare) : bare_(bare) {}
  void note(const std::string& key) {
    const int t = unixNow();
    // since_ marks when the first pending key arrived; e.g. a first note at t=1000 and another at
    // t=1060 flush by age even if only two keys are pending.
    if (pending_.empty()) since_ = t;
    // A key read again keeps only its latest time, so the map holds at most one entry per key.
    pending_[key] = t;
    // With 20,000 reads per iteration, the 16384-key limit gives one flush mid-iteration plus the
    // final one, unless 60 seconds pass first.
    if (pending_.size() >= 16384 || t - since_ >= 60) flush();
  }
  bool flush() {
    if (pending_.empty()) return true;
    std::vector<std::pair<int, std::string>> ordered;
    ordered.reserve(pending_.size());
    for (auto& [key, time] : pending_) ordered.emplace_back(time, key);
    pending_.clear();
    // Sorting by (time, key) makes each run of equal times contiguous, with its keys in order.
    std::sort(ordered.begin(), ordered.end());
    // One immediate transaction covers every update of this flush; if begin fails, no update runs
    // and the flush ends in rollback.
    bool ok = sqlite3_exec(bare_.db, "begin immediate;", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < ordered.size();) {
      const int time = ordered[i].first;
      std::size_t n = 0;
      while (i + n < ordered.size() && ordered[i + n].first == time && n < 500) ++n;
      // The time is written into the SQL text and the keys are bound as ?1 to ?n, so each group
      // prepares a fresh statement.
      std::string sql = "update manifest set last_access_time = " + std::to_string(time) + " where key in (";
      for (std::size_t k = 0; k < n; ++k) sql += k ? ",?" : "?";
      sql += ");";
      sqlite3_stmt* stmt = nullptr;
      ok = sqlite3_prepare_v2(bare_.db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) == SQLITE_OK;
      for (std::size_t k = 0; ok && k < n; ++k) {
        const std::string& key = ordered[i + k].second;
        sqlite3_bind_text(stmt, static_cast<int>(k + 1), key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      }
      // SQLITE_DONE is the only success for an update; any other result stops the loop and leads
      // to rollback.
      ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
      sqlite3_finalize(stmt);
      i += n;
    }
    // Returns true only if every update and the commit succeed; the keys were already cleared from
    // pending_, so on failure their times are dropped.
    return sqlite3_exec(bare_.db, ok ? "commit;" : "rollback;", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  }

 private:
  Bare& bare_;
  // Key to the latest time it was read.
  std::unordered_map<std::string, int> pending_;
  // Arrival time of the oldest pending key; it means something only while pending_ is non-empty.
  int since_ = 0;
};

void readBare(benchmark::State& state, bool batching) {
  std::size_t size = static_cast<std::size_t>(state.range(0));
  std::string dir = freshFolder();
  auto bare = std::make_unique<Bare>(dir);
  bareFill(*bare, size);
  // Both statements are prepared once and reused for every read in every iteration.
  sqlite3_stmt* select = bare->prepare(kInlineValue);
  sqlite3_stmt* touch = bare->prepare(kTouch);
  BareAccessTimes pending(*bare);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int i : readOrder()) {
      const std::string& key = keys()[i];
      sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      // A found row has its blob copied into a string; a missing row marks the run as failed.
      if (sqlite3_step(select) == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(select, 0);
        std::string value(static_cast<const char*>(blob), static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        bytes += value.size();
      } else {
        state.SkipWithError("read failed");
      }
      // Reset before the next bind, whether or not a row was found.
      sqlite3_reset(select);
      if (batching) {
        // The batched path hands the write to BareAccessTimes and skips the immediate update.
        pending.note(key);
        continue;
      }
      // Unbatched: one autocommit update per read, stamped with the current second.
      sqlite3_bind_int(touch, 1, unixNow());
      sqlite3_bind_text(touch, 2, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_step(touch);
      sqlite3_reset(touch);
    }
    // The final flush of each iteration runs inside the timed region.
    if (batching && !pending.flush()) state.SkipWithError("flush failed");
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kItems);
  // The statements are finalized before the connection closes.
  sqlite3_finalize(select);
  sqlite3_finalize(touch);
  bare.reset();
  removeFolder(dir);
}

void BM_Read_BareSQLite(benchmark::State& state) { readBare(state, true); }
void BM_Read_BareSQLiteUnbatched(benchmark::State& state) { readBare(state, false); }

void BM_Trim_BareSQLite(benchmark::State& state) {
  std::size_t size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = freshFolder();
    auto bare = std::make_unique<Bare>(dir);
    bareFill(*bare, size);
    state.ResumeTiming();
    // Summing the sizes is timed; the target is half of that sum.
    sqlite3_stmt* total = bare->prepare(kTotalSize);
    sqlite3_step(total);
    long long sum = sqlite3_column_int64(total, 0);
    sqlite3_finalize(total);
    long long limit = sum / 2;
    sqlite3_stmt* oldest = bare->prepare(kOldest);
    sqlite3_stmt* del = bare->prepare(kDelete);
    // Each pass takes the 16 oldest rows and deletes them in one transaction; e.g. 20,000 × 100 B
    // = 2,000,000 gives a limit of 1,000,000, so 10,000 deletes over 625 transactions.
    while (sum > limit) {
      sqlite3_bind_int(oldest, 1, 16);
      std::vector<std::pair<std::string, int>> batch;
      while (sqlite3_step(oldest) == SQLITE_ROW) {
        // The key is copied into a std::string before the next step or reset, which invalidate the
        // column text pointer.
        batch.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(oldest, 0)),
                           sqlite3_column_int(oldest, 2));
      }
      sqlite3_reset(oldest);
      // An empty result ends the loop even if the running sum is still above the limit.
      if (batch.empty()) break;
      sqlite3_exec(bare->db, "begin immediate;", nullptr, nullptr, nullptr);
      for (const auto& [key, itemSize] : batch) {
        // Stops mid-batch once the limit is reached; the rest of the batch stays in the table.
        if (sum <= limit) break;
        sqlite3_bind_text(del, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_step(del);
        sqlite3_reset(del);
        sum -= itemSize;
      }
      if (sqlite3_exec(bare->db, "commit;", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit failed");
    }
    sqlite3_finalize(oldest);
    sqlite3_finalize(del);
    // The WAL checkpoint is timed as part of the trim.
    sqlite3_wal_checkpoint(bare->db, nullptr);
    state.PauseTiming();
    bare.reset();
    removeFolder(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems / 2);
}

// ---------------------------------------------------------------- LevelDB

#ifdef ZENTU_BENCH_LEVELDB
std::unique_ptr<leveldb::DB> openLevelDB(const std::string& dir) {
  leveldb::Options options;
  // create_if_missing lets the fresh, empty folder open as a new database.
  options.create_if_missing = true;
  leveldb::DB* db = nullptr;
  leveldb::DB::Open(options, dir + "/ldb", &db);
  // The unique_ptr takes ownership; a failed open leaves it null.
  return std::unique_ptr<leveldb::DB>(db);
}

void BM_Save_LevelDB(benchmark::State& state) {
  std::size_t size = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> values;
  for (int i = 0; i < kItems; ++i) values.push_back(valueOf(size, i));
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = freshFolder();
    auto db = openLevelDB(dir);
    state.ResumeTiming();
    // Each Put is a separate write with default options.
    for (int i = 0; i < kItems; ++i) db->Put(leveldb::WriteOptions(), keys()[i], values[i]);
    state.PauseTiming();
    db.reset();
    removeFolder(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_Read_LevelDB(benchmark::State& state) {
  std::size_t size = static_cast<std::size_t>(state.range(0));
  std::string dir = freshFolder();
  auto db = openLevelDB(dir);
  for (int i = 0; i < kItems; ++i) db->Put(leveldb::WriteOptions(), keys()[i], valueOf(size, i));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string value;
    for (int i : readOrder()) {
      // One string buffer is reused for every Get.
      if (!db->Get(leveldb::ReadOptions(), keys()[i], &value).ok()) state.SkipWithError("read failed");
      bytes += value.size();
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kItems);
  db.reset();
  removeFolder(dir);
}

void BM_Trim_LevelDB(benchmark::State& state) {
  std::size_t size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = freshFolder();
    auto db = openLevelDB(dir);
    for (int i = 0; i < kItems; ++i) db->Put(leveldb::WriteOptions(), keys()[i], valueOf(size, i));
    state.ResumeTiming();
    // Deletes keys 0 to 9999 in key order; LevelDB keeps no access times to order by.
    for (int i = 0; i < kItems / 2; ++i) db->Delete(leveldb::WriteOptions(), keys()[i]);
    state.PauseTiming();
    db.reset();
    removeFolder(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems / 2);
}
#endif

// Two sizes, millisecond units and exactly 3 iterations; the fixed count also produces the
// "/iterations:3" suffix that main uses to find runs by name.
#define KV_BENCH(fn) BENCHMARK(fn)->Arg(100)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3)

KV_BENCH(BM_Save_QNKVStorage);
KV_BENCH(BM_Save_BareSQLite);
KV_BENCH(BM_Read_QNKVStorage);
KV_BENCH(BM_Read_QNKVStorageUnbatched);
KV_BENCH(BM_Read_BareSQLite);
KV_BENCH(BM_Read_BareSQLiteUnbatched);
KV_BENCH(BM_Trim_QNKVStorage);
KV_BENCH(BM_Trim_BareSQLite);
#ifdef ZENTU_BENCH_LEVELDB
KV_BENCH(BM_Save_LevelDB);
KV_BENCH(BM_Read_LevelDB);
KV_BENCH(BM_Trim_LevelDB);
#endif

// Console output as usual, plus each run's wall and CPU time per iteration kept
// for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Stores (wall, CPU) per run name; a later run with the same name overwrites the earlier one.
    for (const auto& run : runs) times_[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatio(const std::string& what, const std::string& store, const std::string& bare) const {
    auto s = times_.find(store), b = times_.find(bare);
    // Rows with a missing run or a zero bare time are skipped, which avoids dividing by zero.
    if (s == times_.end() || b == times_.end() || b->second.first <= 0 || b->second.second <= 0) return;
    const double wall = s->second.first / b->second.first, cpu = s->second.second / b->second.second;
    // Both ratios must be at most 1.10; e.g. 110 ms over 100 ms is exactly 1.10 and still counts
    // as met.
    const bool met = wall <= 1.10 && cpu <= 1.10;
    std::printf("%-30s wall %5.2fx  CPU %5.2fx  (goal <= 1.10: %s)\n", what.c_str(), wall, cpu,
                met ? "met" : "NOT MET");
  }

 private:
  std::map<std::string, std::pair<double, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nStore over the equal bare SQLite loop in this run (store time / bare time):\n");
  for (const char* size : {"100", "4096"}) {
    // e.g. "/100/iterations:3", matching the names that KV_BENCH registration produces.
    const std::string suffix = std::string("/") + size + "/iterations:3";
    const std::pair<const char*, const char*> rows[] = {
        {"Save", "Save_BareSQLite"}, {"Read", "Read_BareSQLite"},
        {"ReadUnbatched", "Read_BareSQLiteUnbatched"}, {"Trim", "Trim_BareSQLite"}};
    for (const auto& [row, bare] : rows) {
      const std::string store = std::string("BM_") + row + "_QNKVStorage";
      // The unbatched store row is registered as BM_Read_QNKVStorageUnbatched, not
      // BM_ReadUnbatched_QNKVStorage, so it is named directly.
      const std::string storeName = std::string(row) == "ReadUnbatched" ? "BM_Read_QNKVStorageUnbatched" : store;
      reporter.printRatio(std::string(row) + " " + size + " B", storeName + suffix, std::string("BM_") + bare + suffix);
    }
  }
  benchmark::Shutdown();
  return 0;
}
