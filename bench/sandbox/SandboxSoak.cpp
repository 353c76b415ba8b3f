// sandbox_soak: a long mixed load against a running zentu-sandbox (started
// by soak.sh). Four client connections loop over a coded password login, a
// coin top-up order and a user-centre message list with the login's session;
// twenty slow clients trickle one byte a second into request heads and are
// cut off and reconnect. Every interval it prints the request rate, the p99
// of that interval, the server's resident memory and the database's size on
// disk; at the end the totals and the error count.
//
//   sandbox_soak PORT SERVER_PID DATABASE SECONDS [INTERVAL_SECONDS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/BodyCoding.h"
#include "common/FormEncoding.h"
#include "common/ValueHelpers.h"

using namespace zentu;
using Clock = std::chrono::steady_clock;

namespace {

std::atomic<bool> running{true};
std::atomic<long> errors{0};
std::mutex samplesMutex;
std::vector<double> samples;  // milliseconds of this interval's requests
long total = 0;

void record(double ms, bool ok) {
  if (!ok) ++errors;
  std::lock_guard<std::mutex> lock(samplesMutex);
  samples.push_back(ms);
  ++total;
}

// One timed request; the decoded reply when it came back with status 200.
template <typename Send>
std::optional<Value> timed(Send send, bool coded) {
  auto start = Clock::now();
  httplib::Result res = send();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::optional<Value> reply;
  if (res && res->status == 200) {
    if (coded) {
      reply = body::decodeGzip(res->body);
    } else {
      Value v = Value::parse(res->body, nullptr, false);
      if (!v.is_discarded()) reply = v;
    }
  }
  record(ms, reply.has_value());
  return reply;
}

void player(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  client.set_read_timeout(10, 0);
  const std::string login = *body::encodeGzip({{"z", "adult01"}, {"b", "sandbox123"}, {"c", "3"}, {"d", "1001"},
                                               {"e", "IDFA"}, {"f", "cps001"}, {"x", "2001"}});
  const std::string order = *body::encodeGzip({{"z", "zfb"}, {"b", "30"}, {"c", "adult01"}, {"os", "ios"}, {"j", "1001"}});
  const std::string list = formEncode({{"username", "adult01"}, {"appid", "app1"}, {"gid", "1001"}, {"cpsId", "sandbox"},
                                       {"channel", "sandbox"}, {"type", "ios"}, {"pagecode", 1}});
  while (running.load()) {
    auto signedIn = timed([&] { return client.Post("/sdkapiv3/login/dologin", login, "text/html"); }, true);
    if (!signedIn || valueInt(*signedIn, "z") != 1) {
      if (signedIn) ++errors;
      continue;
    }
    httplib::Headers session = {{"Authorization", "Bearer " + normalized(*signedIn, "tk")}};
    auto ordered = timed([&] { return client.Post("/sdkapiv3/Alipay/alipay", session, order, "text/html"); }, true);
    if (ordered && valueInt(*ordered, "z") != 1) ++errors;
    auto listed = timed([&] { return client.Post("/sdkapiv3/Mynews/listnews", session, list,
                                                 "application/x-www-form-urlencoded"); }, false);
    (void)listed;
  }
}

// Connects and trickles a request head one byte a second; reconnects when cut off.
void slowClient(int port) {
  const std::string head = "POST /sdkapiv3/login/dologin HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(64, 's');
  while (running.load()) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      for (char c : head) {
        if (!running.load() || send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
    }
    close(fd);
  }
}

long residentKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

long databaseKb(const std::string& path) {
  long bytes = 0;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code ec;
    auto n = std::filesystem::file_size(path + suffix, ec);
    if (!ec) bytes += static_cast<long>(n);
  }
  return bytes / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: sandbox_soak PORT SERVER_PID DATABASE SECONDS [INTERVAL_SECONDS]\n");
    return 2;
  }
  int port = std::atoi(argv[1]);
  int pid = std::atoi(argv[2]);
  std::string database = argv[3];
  double seconds = std::atof(argv[4]);
  double interval = argc > 5 ? std::atof(argv[5]) : 30;

  std::printf("start: resident %ld KB, database %ld KB\n", residentKb(pid), databaseKb(database));
  std::printf("%8s %10s %8s %12s %12s %8s\n", "t (s)", "req/s", "p99 ms", "resident KB", "database KB", "errors");
  std::fflush(stdout);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back(player, port);
  for (int i = 0; i < 20; ++i) threads.emplace_back(slowClient, port);

  auto start = Clock::now();
  double elapsed = 0;
  while (elapsed < seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(interval, seconds - elapsed)));
    double now = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> mine;
    {
      std::lock_guard<std::mutex> lock(samplesMutex);
      mine.swap(samples);
    }
    double p99 = 0;
    if (!mine.empty()) {
      std::size_t k = static_cast<std::size_t>(0.99 * static_cast<double>(mine.size() - 1));
      std::nth_element(mine.begin(), mine.begin() + static_cast<long>(k), mine.end());
      p99 = mine[k];
    }
    std::printf("%8.0f %10.0f %8.2f %12ld %12ld %8ld\n", now, static_cast<double>(mine.size()) / (now - elapsed), p99,
                residentKb(pid), databaseKb(database), errors.load());
    std::fflush(stdout);
    elapsed = now;
  }
  running.store(false);
  for (std::thread& t : threads) t.join();
  std::printf("end: %ld requests in %.0f s, resident %ld KB, database %ld KB, errors %ld\n", total, elapsed,
              residentKb(pid), databaseKb(database), errors.load());
  return errors.load() == 0 ? 0 : 1;
}
