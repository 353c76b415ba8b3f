// zentu-sandbox: the publisher and channel servers on 127.0.0.1 for
// integration tests and rehearsals. See --help and the README.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "server/CommandLine.h"
#include "server/HttpListener.h"
#include "server/Sandbox.h"

using namespace zentu::sandbox;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine cl = parseCommandLine(args);
  if (!cl.error.empty()) {
    std::cerr << "zentu-sandbox: " << cl.error << "\n\n" << usageText();
    return 2;
  }
  if (cl.help) {
    std::cout << usageText();
    return 0;
  }

  // Signals are taken by sigwait below, not by any worker thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::string error;
  auto sandbox = Sandbox::create(cl.options, &error);
  if (!sandbox) {
    std::cerr << "zentu-sandbox: " << error << "\n";
    return 1;
  }
  HttpListener listener(*sandbox);
  if (!listener.bind(cl.port, &error)) {
    std::cerr << "zentu-sandbox: " << error << "\n";
    return 1;
  }
  std::cout << "zentu-sandbox: listening on " << listener.baseUrl() << " (port " << listener.port() << ")\n"
            << "zentu-sandbox: console " << listener.baseUrl() << "/ ; channel API " << listener.baseUrl()
            << "/sdkapiv3/ ; database " << sandbox->storage().path() << std::endl;
  listener.start();
  int sig = 0;
  sigwait(&signals, &sig);
  std::cout << "zentu-sandbox: stopping (idle connections closed, running requests get a second; signal again to quit now)"
            << std::endl;
  // A second signal, or requests that outlast the grace time, end the process at once.
  // Once the listener has stopped, only a second signal ends the process early: the
  // normal exit (closing the database) may take its time.
  static std::atomic<bool> listenerStopped{false};
  std::thread([signals] {
    timespec wait{3, 0};
    int again = sigtimedwait(&signals, nullptr, &wait);
    if (again <= 0 && listenerStopped.load()) return;
    std::cout << (again > 0 ? "zentu-sandbox: stopped at once\n" : "zentu-sandbox: requests still running; stopped\n")
              << std::flush;
    std::_Exit(again > 0 ? 130 : 1);
  }).detach();
  bool inTime = listener.stop();
  listenerStopped.store(true);
  std::cout << "zentu-sandbox: stopped" << (inTime ? "" : " (some requests were cut off)") << std::endl;
  return 0;
}
