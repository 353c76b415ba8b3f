// Coded password logins per second against the sandbox on loopback, with two
// client connections (two benchmark threads, each with one kept-alive
// connection), and the p99 latency of one login.
//
//   LoginTuned          the listener as zentu-sandbox runs it
//   LoginTunedMemoryDb  the same with the database in memory (zentu-sandbox --memory)
//   LoginTunedAfterMany the same after SANDBOX_BENCH_PREFILL (default 500,000) logins
//                       stored first through the accounts' own grantLogin in a few
//                       large transactions (seconds, not 500,000 HTTP calls), so the
//                       tables hold what a long run leaves
//   LoginThreadPerConnection  the alternative: the same handler served by
//                       cpp-httplib (a thread per connection, blocking reads)
//   Handler         the request handler called in process (no HTTP), one thread,
//                   with the file database and with an in-memory one
//   WalBytesPerLogin  write-ahead-log bytes one login adds, fresh and filled
//
// Every reply is decoded and checked ("z" = 1); failures are counted in "errors".
// The database is a file in a temporary folder (WAL), as the program uses it.
// Password hashes cost 64 PBKDF2 iterations (the cost the login-rate target
// was set at) unless SANDBOX_BENCH_PASSWORD_ITERATIONS names another cost
// (zentu-sandbox's default is 600,000: a few logins per second per core).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <httplib.h>

#include "common/BodyCoding.h"
#include "common/Crypto.h"
#include "common/ValueHelpers.h"
#include "server/Accounts.h"
#include "server/HttpListener.h"
#include "server/Sandbox.h"

using namespace zentu;
using namespace zentu::sandbox;

namespace {

// The request handler behind cpp-httplib, as the alternative to HttpListener.
class ThreadPerConnection {
 public:
  explicit ThreadPerConnection(Sandbox& sandbox) {
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_max_count(100000);
    server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
    auto handler = [&sandbox, this](const httplib::Request& req, httplib::Response& res) {
      HttpRequest request;
      request.method = req.method;
      request.url = "http://127.0.0.1:" + std::to_string(port_) + req.target;
      for (const auto& [k, v] : req.headers) request.headers.emplace_back(k, v);
      request.body = req.body;
      HttpResponse response = sandbox.handle(request);
      res.status = response.status;
      std::string type = "text/plain";
      for (const auto& [k, v] : response.headers) {
        if (k == "Content-Type") type = v;
        else res.set_header(k, v);
      }
      res.set_content(std::move(response.body), type);
    };
    server_.Post(".*", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ThreadPerConnection() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

struct Server {
  std::filesystem::path dir;
  std::unique_ptr<Sandbox> sandbox;
  std::unique_ptr<HttpListener> listener;
  std::unique_ptr<ThreadPerConnection> alternative;

  int port() const { return listener ? listener->port() : alternative->port(); }

  explicit Server(const ListenerLimits& limits, bool inMemory = false, bool threadPerConnection = false) {
    dir = std::filesystem::temp_directory_path() / ("sandbox-bench-" + randomHex(4));
    std::filesystem::create_directories(dir);
    SandboxOptions o;
    o.databasePath = inMemory ? ":memory:" : (dir / "bench.db").string();
    o.logLevel = LogLevel::Warn;
    o.passwordIterations = 64;
    if (const char* iterations = std::getenv("SANDBOX_BENCH_PASSWORD_ITERATIONS")) o.passwordIterations = std::atoi(iterations);
    std::string error;
    sandbox = Sandbox::create(o, &error);
    if (!sandbox) throw std::runtime_error(error);
    if (threadPerConnection) {
      alternative = std::make_unique<ThreadPerConnection>(*sandbox);
      return;
    }
    listener = std::make_unique<HttpListener>(*sandbox, limits);
    if (!listener->bind(0, &error)) throw std::runtime_error(error);
    listener->start();
  }
  ~Server() {
    if (listener) listener->stop();
    listener.reset();
    alternative.reset();
    sandbox.reset();
    std::filesystem::remove_all(dir);
  }
};

const std::string& loginBody() {
  static const std::string body = *body::encodeGzip({{"z", "adult01"}, {"b", "sandbox123"}, {"c", "3"}, {"d", "1001"},
                                                     {"e", "IDFA"}, {"f", "cps001"}, {"x", "2001"}});
  return body;
}

bool loginAccepted(const std::string& replyBody) {
  auto reply = body::decodeGzip(replyBody);
  return reply && valueInt(*reply, "z") == 1;
}

std::unique_ptr<Server> server;

// Stores `count` logins of the benchmark's account as the login path would,
// 10,000 to a transaction.
void prefillLogins(Sandbox& sandbox, long count) {
  Account account = *accounts::byName(sandbox, "adult01");
  Storage& db = sandbox.storage();
  for (long done = 0; done < count;) {
    long batch = std::min(count - done, 10000L);
    db.transaction([&] {
      for (long i = 0; i < batch; ++i) accounts::grantLogin(sandbox, account, "1001");
    });
    done += batch;
  }
}

double percentile99(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::size_t k = static_cast<std::size_t>(0.99 * static_cast<double>(samples.size() - 1));
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(k), samples.end());
  return samples[k];
}

HttpRequest loginRequest() {
  HttpRequest request;
  request.method = "POST";
  request.url = "/sdkapiv3/login/dologin";
  request.headers = {{"Content-Type", "text/html"}};
  request.body = loginBody();
  return request;
}

void BM_Login(benchmark::State& state, bool threadPerConnection, bool inMemory = false, long prefill = 0) {
  // Thread 0 builds (and fills) the server before the threads meet at the loop's start.
  // A filled server is kept for the benchmark's later runs: filling it is the slow part.
  static std::unique_ptr<Server> filled;
  if (state.thread_index() == 0) {
    if (prefill > 0 && filled) {
      server = std::move(filled);
    } else {
      server = std::make_unique<Server>(ListenerLimits{}, inMemory, threadPerConnection);
      if (prefill > 0) prefillLogins(*server->sandbox, prefill);
    }
  }
  std::vector<double> mine;
  mine.reserve(1 << 16);
  long errors = 0;
  std::unique_ptr<httplib::Client> client;
  httplib::Headers headers = {{"Content-Type", "text/html"}};
  for (auto _ : state) {
    if (!client) {
      client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
      client->set_keep_alive(true);
      client->set_tcp_nodelay(true);
    }
    auto start = std::chrono::steady_clock::now();
    auto res = client->Post("/sdkapiv3/login/dologin", headers, loginBody(), "text/html");
    mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!res || res->status != 200 || !loginAccepted(res->body)) ++errors;
  }
  client.reset();
  if (state.thread_index() == 0 && prefill > 0) filled = std::move(server);
  state.counters["logins_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["errors"] = benchmark::Counter(static_cast<double>(errors));
  // p99 of each connection's logins, averaged over the two connections.
  state.counters["p99_ms"] = benchmark::Counter(percentile99(std::move(mine)), benchmark::Counter::kAvgThreads);
}

void BM_LoginTuned(benchmark::State& state) { BM_Login(state, false); }
void BM_LoginThreadPerConnection(benchmark::State& state) { BM_Login(state, true); }
void BM_LoginTunedMemoryDb(benchmark::State& state) { BM_Login(state, false, true); }
void BM_LoginTunedAfterMany(benchmark::State& state) {
  const char* prefill = std::getenv("SANDBOX_BENCH_PREFILL");
  BM_Login(state, false, false, prefill ? std::atol(prefill) : 500000);
}

void BM_HandlerInProcess(benchmark::State& state, bool inMemory) {
  Server s(ListenerLimits{}, inMemory);
  HttpRequest request = loginRequest();
  long errors = 0;
  for (auto _ : state) {
    HttpResponse r = s.sandbox->handle(request);
    if (r.status != 200 || !loginAccepted(r.body)) ++errors;
  }
  state.counters["logins_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["errors"] = static_cast<double>(errors);
}

// Write-ahead-log bytes one login adds (automatic checkpoints off, so the log
// only grows), fresh and after SANDBOX_BENCH_PREFILL logins.
void BM_WalBytesPerLogin(benchmark::State& state, bool filled) {
  Server s(ListenerLimits{});
  if (filled) {
    const char* prefill = std::getenv("SANDBOX_BENCH_PREFILL");
    prefillLogins(*s.sandbox, prefill ? std::atol(prefill) : 500000);
  }
  Storage& db = s.sandbox->storage();
  db.query("PRAGMA wal_autocheckpoint=0");
  db.query("PRAGMA wal_checkpoint(TRUNCATE)");
  HttpRequest request = loginRequest();
  long errors = 0;
  for (auto _ : state) {
    HttpResponse r = s.sandbox->handle(request);
    if (r.status != 200 || !loginAccepted(r.body)) ++errors;
  }
  auto wal = std::filesystem::file_size(s.dir / "bench.db-wal");
  state.counters["wal_bytes_per_login"] = static_cast<double>(wal) / static_cast<double>(state.iterations());
  state.counters["errors"] = static_cast<double>(errors);
}

}  // namespace

BENCHMARK(BM_LoginTuned)->Threads(2)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_LoginTunedMemoryDb)->Threads(2)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_LoginTunedAfterMany)->Threads(2)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_LoginThreadPerConnection)->Threads(2)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(BM_HandlerInProcess, file_db, false)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(BM_HandlerInProcess, memory_db, true)->UseRealTime()->MinTime(3.0);

BENCHMARK_CAPTURE(BM_WalBytesPerLogin, fresh, false)->Iterations(5000);
BENCHMARK_CAPTURE(BM_WalBytesPerLogin, after_prefill, true)->Iterations(5000);

BENCHMARK_MAIN();
