#include "server/HttpListener.h"

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <httplib.h>

#include "server/Sandbox.h"

namespace zentu::sandbox {

namespace {

std::pair<time_t, time_t> split(double seconds) {
  time_t s = static_cast<time_t>(seconds);
  return {s, static_cast<time_t>((seconds - static_cast<double>(s)) * 1e6)};
}

}  // namespace

struct HttpListener::Impl {
  Sandbox& sandbox;
  httplib::Server server;
  explicit Impl(Sandbox& s) : sandbox(s) {}
};

HttpListener::HttpListener(Sandbox& sandbox, ListenerLimits limits) : impl_(std::make_unique<Impl>(sandbox)) {
  httplib::Server& svr = impl_->server;
  svr.set_tcp_nodelay(limits.tcpNoDelay);
  // Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which lets
  // a second server bind a port that is already in use.
  svr.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  svr.set_keep_alive_max_count(limits.keepAliveMaxRequests);
  svr.set_keep_alive_timeout(static_cast<time_t>(limits.keepAliveSeconds));
  auto [rs, ru] = split(limits.readTimeoutSeconds);
  svr.set_read_timeout(rs, ru);
  auto [ws, wu] = split(limits.writeTimeoutSeconds);
  svr.set_write_timeout(ws, wu);
  svr.set_payload_max_length(limits.maxBodyBytes);
  int threads = limits.threads;
  svr.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };

  Sandbox* sb = &sandbox;
  auto handler = [sb, this](const httplib::Request& req, httplib::Response& res) {
    HttpRequest request;
    request.method = req.method;
    request.url = baseUrl() + req.target;
    for (const auto& [k, v] : req.headers) request.headers.emplace_back(k, v);
    request.body = req.body;
    HttpResponse response = sb->handle(request);
    if (response.failed) {
      // Announce a body and close the connection before sending it: the client
      // sees the connection dropped mid-reply (a clean close before any byte
      // would let HTTP clients silently retry on a fresh connection).
      res.set_content_provider(1, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    res.status = response.status;
    std::string type = "text/plain";
    for (const auto& [k, v] : response.headers) {
      if (strcasecmp(k.c_str(), "Content-Type") == 0) type = v;
      else res.set_header(k, v);
    }
    res.set_content(std::move(response.body), type);
  };
  svr.Get(".*", handler);
  svr.Post(".*", handler);
  svr.set_error_handler([sb](const httplib::Request& req, httplib::Response& res) {
    if (res.status >= 400 && res.body.empty()) {
      sb->log(LogLevel::Warn, "refused request " + req.method + " " + req.path + " from " + req.remote_addr + ": HTTP " +
                                  std::to_string(res.status));
      res.set_content("sandbox: HTTP " + std::to_string(res.status) + "\n", "text/plain");
    }
  });
  svr.set_exception_handler([sb](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
    sb->log(LogLevel::Error, "request " + req.path + " failed inside the listener");
    res.status = 500;
  });
}

HttpListener::~HttpListener() { stop(); }

bool HttpListener::bind(int port, std::string* error) {
  httplib::Server& svr = impl_->server;
  if (port == 0) {
    port_ = svr.bind_to_any_port("127.0.0.1");
  } else if (svr.bind_to_port("127.0.0.1", port)) {
    port_ = port;
  } else {
    port_ = -1;
  }
  if (port_ <= 0) {
    int err = errno;
    if (error) {
      *error = port == 0 ? "cannot bind a free port on 127.0.0.1"
                         : "cannot listen on 127.0.0.1:" + std::to_string(port) +
                               (err == EADDRINUSE ? " (the port is in use)" : std::string(" (") + std::strerror(err) + ")");
    }
    port_ = 0;
    return false;
  }
  impl_->sandbox.setBaseUrl(baseUrl());
  return true;
}

std::string HttpListener::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void HttpListener::run() { impl_->server.listen_after_bind(); }

void HttpListener::start() {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([this, finished] {
    run();
    finished->store(true);
  });
  // stop() only takes effect once the server runs.
  while (!impl_->server.is_running() && !finished->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HttpListener::stop() {
  impl_->server.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace zentu::sandbox
