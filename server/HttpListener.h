// Serves a Sandbox over real HTTP on 127.0.0.1 with cpp-httplib: keep-alive
// and TCP no-delay on, bounded request sizes, header and body time-outs.
// A response the sandbox marks as failed (the drop switch) closes the
// connection in the middle of the reply. Malformed or oversized requests get a 4xx
// and a log line.
//
// bind() then start() (a background thread) or run() (blocking); stop()
// from any thread. The sandbox must outlive the listener.
#pragma once

#include <memory>
#include <string>
#include <thread>

namespace zentu::sandbox {

class Sandbox;

struct ListenerLimits {
  std::size_t maxBodyBytes = 1u << 20;
  double readTimeoutSeconds = 5;   // per read of headers or body
  double writeTimeoutSeconds = 5;
  double keepAliveSeconds = 5;     // idle time before a kept-alive connection closes
  std::size_t keepAliveMaxRequests = 100000;
  int threads = 8;
  bool tcpNoDelay = true;

  // cpp-httplib's own defaults (Nagle on, five requests per connection),
  // kept for comparison in the benchmark.
  static ListenerLimits libraryDefaults() {
    ListenerLimits l;
    l.keepAliveMaxRequests = 5;
    l.tcpNoDelay = false;
    return l;
  }
};

class HttpListener {
 public:
  explicit HttpListener(Sandbox& sandbox, ListenerLimits limits = {});
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port). False and a message on failure.
  bool bind(int port, std::string* error);
  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;
  void run();
  void start();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace zentu::sandbox
