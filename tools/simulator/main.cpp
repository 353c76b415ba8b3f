// zentu-simulator: the sample game's side of the SDK in a browser. It starts
// the SDK on this thread's main queue (real clock), a sandbox in this process
// unless --server names a running one, and a page on 127.0.0.1 showing the
// phone's screen, game buttons and the notifications the game received.
// It opens nothing by itself: it prints the page's address. See --help.
#include <pthread.h>
#include <stdlib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/HttpTransport.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "server/HttpListener.h"
#include "server/Sandbox.h"
#include "tools/simulator/EventHub.h"
#include "tools/simulator/PageServer.h"
#include "tools/simulator/PhoneScreen.h"
#include "tools/simulator/SimulatedGame.h"

using namespace zentu;

namespace {

constexpr const char* kUsage =
    "usage: zentu-simulator [options]\n"
    "  --port N          port of the page on 127.0.0.1 (default 8700; 0 picks a free one)\n"
    "  --server URL      use a running sandbox (e.g. http://127.0.0.1:8600) instead of one in this process\n"
    "  --db PATH         database of the sandbox in this process (default: in memory, seeded)\n"
    "  --hash-cost N     password hash iterations of that sandbox (default: the sandbox's own)\n"
    "  --gameid ID       game id the sample game starts the SDK with (default 1001)\n"
    "  --bundle PATH     the game's bundle (default: the sample game's)\n"
    "  --data PATH       the app's data folder, kept (default: a new temporary one, removed at exit)\n"
    "  --scale N         pixels per point of the frames, 1 to 3 (default 2)\n"
    "  --fps N           how often the screen is looked at while a page watches, 1 to 30 (default 10)\n"
    "  --help\n";

// An empty server means a sandbox in this process. hashCost 0 keeps the sandbox's own setting. An
// empty data path means a temporary folder.
struct Options {
  int port = 8700;
  std::string server;
  std::string db = ":memory:";
  int hashCost = 0;
  std::string gameId = "1001";
  std::string bundle = ZENTU_SIMULATOR_BUNDLE;
  std::string data;
  double scale = 2;
  double fps = 10;
  bool help = false;
};

// Rejects empty text, trailing characters and NaN, since the negated range test is false for NaN.
// "8700x" fails, while "1e3" passes as 1000.
bool number(const std::string& text, double low, double high, double& out) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end == text.c_str() || *end != '\0' || !(v >= low && v <= high)) return false;
  out = v;
  return true;
}

// Empty on success, else what was wrong.
std::string parse(const std::vector<std::string>& args, Options& o) {
  // Every option except --help consumes the next argument as its value.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    // A final argument with no value: "--port" gets "needs a value", while "foo" gets "unknown
    // argument".
    if (i + 1 >= args.size()) return a.rfind("--", 0) == 0 ? a + " needs a value" : "unknown argument " + a;
    const std::string& v = args[++i];
    double d = 0;
    if (a == "--port") {
      // "8700.5" passes number() but fails the integer check.
      if (!number(v, 0, 65535, d) || d != static_cast<int>(d)) return "--port must be 0 to 65535";
      o.port = static_cast<int>(d);
    } else if (a == "--server") {
      if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) return "--server must be an http(s) address";
      o.server = v;
    } else if (a == "--db") {
      o.db = v;
    } else if (a == "--hash-cost") {
      if (!number(v, 1000, 10000000, d)) return "--hash-cost must be 1000 to 10000000";
      o.hashCost = static_cast<int>(d);
    } else if (a == "--gameid") {
      if (v.empty() || v.size() > 32) return "--gameid must be 1 to 32 characters";
      o.gameId = v;
    } else if (a == "--bundle") {
      o.bundle = v;
    } else if (a == "--data") {
      o.data = v;
    } else if (a == "--scale") {
      // --scale and --fps write into the options only when the value is accepted.
      if (!number(v, 1, 3, o.scale)) return "--scale must be 1 to 3";
    } else if (a == "--fps") {
      if (!number(v, 1, 30, o.fps)) return "--fps must be 1 to 30";
    } else {
      return "unknown option " + a;
    }
  }
  return {};
}

std::string temporaryDataFolder() {
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable NUL-terminated copy. Failure
  // returns empty text, which main treats as fatal.
  std::string pattern = (std::filesystem::temp_directory_path() / "zentu-simulator-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string problem = parse(std::vector<std::string>(argv + 1, argv + argc), options);
  if (!problem.empty()) {
    std::cerr << "zentu-simulator: " << problem << "\n" << kUsage;
    // Usage errors exit with 2; failures after parsing exit with 1.
    return 2;
  }
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }

  // Signals are taken by the thread below, not by any server thread; SIGUSR1 ends it.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);
  // Blocking these signals before any thread starts means every later thread inherits the mask, so
  // only sigwait in the waiter receives them. SIGPIPE is ignored so that a write to a closed
  // socket fails instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  // Only a folder made here is removed at exit; a --data folder is kept.
  bool temporaryData = options.data.empty();
  if (temporaryData) options.data = temporaryDataFolder();
  if (options.data.empty()) {
    std::cerr << "zentu-simulator: cannot create a data folder\n";
    return 1;
  }
  RuntimeOptions runtime;
  runtime.dataFolder = options.data;
  runtime.bundlePath = options.bundle;
  Runtime::start(runtime);
  std::mutex printing;
  // Log lines share the printing mutex with the startup messages, so output from different threads
  // does not interleave.
  setLogSink([&printing](std::string_view line) {
    std::lock_guard lock(printing);
    std::cout << "  " << line << std::endl;
  });

  // The sandbox in this process, over real loopback HTTP like a separate one.
  std::unique_ptr<sandbox::Sandbox> sandbox;
  std::unique_ptr<sandbox::HttpListener> listener;
  std::string server = options.server;
  if (server.empty()) {
    sandbox::SandboxOptions sandboxOptions;
    sandboxOptions.databasePath = options.db;
    sandboxOptions.logLevel = sandbox::LogLevel::Warn;
    if (options.hashCost) sandboxOptions.passwordIterations = options.hashCost;
    std::string error;
    sandbox = sandbox::Sandbox::create(sandboxOptions, &error);
    if (sandbox) {
      listener = std::make_unique<sandbox::HttpListener>(*sandbox);
      // Port 0 lets the listener pick a free port. On failure the listener is dropped, and its
      // error is reported below.
      if (!listener->bind(0, &error)) listener.reset();
    }
    if (!sandbox || !listener) {
      std::cerr << "zentu-simulator: the sandbox cannot start: " << error << "\n";
      // The sink captures printing by reference, so it is cleared before main returns.
      setLogSink({});
      return 1;
    }
    // The sandbox learns its own address before it starts serving.
    sandbox->setBaseUrl(listener->baseUrl());
    listener->start();
    server = listener->baseUrl();
  }

  simulator::EventHub hub;
  // Game and screen exist before the page, which holds references to hub, screen and game. At
  // shutdown the page is reset first, so those references never outlive their targets.
  auto game = std::make_unique<simulator::SimulatedGame>(hub, simulator::GameSettings{options.gameId, server});
  auto screen = std::make_unique<simulator::PhoneScreen>(hub, options.scale, options.fps);
  game->start();
  screen->start();
  auto page = std::make_unique<simulator::PageServer>(hub, *screen, *game, server);
  std::string error;
  int code = 0;
  if (!page->bind(options.port, &error)) {
    std::cerr << "zentu-simulator: " << error << "\n";
    code = 1;
  } else {
    page->start();
    {
      std::lock_guard lock(printing);
      std::cout << "zentu-simulator: sandbox " << server << (sandbox ? " (in this process)" : "") << "\n"
                << "zentu-simulator: page " << page->baseUrl() << "/ (Ctrl-C stops)" << std::endl;
    }
    auto queue = MainQueue::mainPtr();
    std::thread waiter([signals, queue] {
      int sig = 0;
      sigwait(&signals, &sig);
      // SIGINT and SIGTERM stop the queue. SIGUSR1 only wakes the waiter after run() has returned
      // and leaves the queue alone.
      if (sig != SIGUSR1) queue->stop();
    });
    queue->run();
    // Wakes the waiter so that join() cannot block when the queue stopped for another reason.
    pthread_kill(waiter.native_handle(), SIGUSR1);
    waiter.join();
    std::lock_guard lock(printing);
    std::cout << "zentu-simulator: stopping" << std::endl;
  }
  // Reached whether or not bind succeeded. The page stops first so no HTTP thread hands more work
  // to the main queue; then screen, game, listener and sandbox go.
  page->stop();
  page.reset();
  screen.reset();
  game.reset();
  if (listener) listener->stop();
  listener.reset();
  sandbox.reset();
  setLogSink({});
  if (temporaryData) {
    std::error_code ec;
    // The error_code overload means a failed removal is ignored instead of throwing.
    std::filesystem::remove_all(options.data, ec);
  }
  return code;
}
