// Serves a Sandbox over real HTTP/1.1 on 127.0.0.1.
//
// One event thread reads and writes every connection without blocking
// (epoll), so slow or idle clients cost a socket and a buffer each and never
// hold a worker; complete requests go to a pool of worker threads that call
// the sandbox. Keep-alive, pipelined requests (answered in order) and
// half-closed connections (the reply still goes out) are served.
//
// Every input is bounded: one line, the whole head, the number of header
// lines, the body, and a deadline for a request's head and body together
// from its first byte. A request over a limit gets a 4xx, a log line and a
// closed connection. A response the sandbox marks as failed (the drop switch)
// closes the connection in the middle of the reply.
//
// bind() then start() (a background thread) or run() (blocking); stop() from
// any thread closes idle connections at once, lets requests being handled
// finish within stopGraceSeconds, then returns. The sandbox must outlive the
// listener.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace zentu::sandbox {

class Sandbox;

struct ListenerLimits {
  std::size_t maxBodyBytes = 1u << 20;
  std::size_t maxLineBytes = 8192;       // the request line or one header line
  std::size_t maxHeadBytes = 64 * 1024;  // request line and every header line
  std::size_t maxHeaderCount = 100;
  double readTimeoutSeconds = 5;  // a request's head and body, from its first byte
  double writeTimeoutSeconds = 5;
  double keepAliveSeconds = 5;    // idle time before a connection closes
  std::size_t keepAliveMaxRequests = 100000;
  std::size_t maxConnections = 1024;  // beyond it new connections are closed at once
  int threads = 8;                    // workers running requests
  double stopGraceSeconds = 1;        // how long stop() lets running requests finish
  bool tcpNoDelay = true;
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
  // Serves until stop(); returns at once when not bound.
  void run();
  void start();
  // True when every request finished within the grace time (the workers are
  // joined either way once their requests return).
  bool stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace zentu::sandbox
