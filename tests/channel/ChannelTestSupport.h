// Test fixtures of the channel core: a scripted channel server behind the
// in-process transport, a game bundle made on the fly, and a log capture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "channel/core/DecodeGzipBase64.h"
#include "channel/core/QNServerConfig.h"
#include "common/FormEncoding.h"
#include "platform/HttpTransport.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Plist.h"
#include "platform/Runtime.h"
#include "platform/Value.h"

namespace zentu::test {

// One request as the scripted server saw it.
struct SeenRequest {
  std::string path;  // relative to SerVerURL()
  HttpRequest raw;
  Value params;  // decoded coded body, or the form / query pairs
};

// A channel server whose replies the test scripts per path. Coded requests
// are decoded with the channel coding; plain ones with form decoding.
class ScriptedServer {
 public:
  using Reply = std::function<HttpResponse(const SeenRequest&)>;

  ScriptedServer() : state_(std::make_shared<State>()) {
    state_->base = SerVerURL();
    // The handler holds the state, so a request still on a worker when the
    // test ends never reaches a destroyed server.
    transport_ = std::make_shared<InProcessTransport>([state = state_](const HttpRequest& r) { return handle(*state, r); });
    HttpTransport::setShared(transport_);
  }
  ~ScriptedServer() { HttpTransport::setShared(nullptr); }

  // A coded reply of a dictionary.
  static HttpResponse coded(const Value& reply) {
    HttpResponse resp;
    resp.status = 200;
    resp.headers = {{"Content-Type", "text/html"}};
    resp.body = DecodeGzipBase64::codingJSON(reply).value_or("");
    return resp;
  }
  static HttpResponse json(const Value& reply, int status = 200, const std::string& type = "application/json") {
    HttpResponse resp;
    resp.status = status;
    resp.headers = {{"Content-Type", type}};
    resp.body = reply.dump();
    return resp;
  }
  static HttpResponse raw(const std::string& body, int status = 200, const std::string& type = "text/html") {
    HttpResponse resp;
    resp.status = status;
    resp.headers = {{"Content-Type", type}};
    resp.body = body;
    return resp;
  }
  static HttpResponse dropped() {
    HttpResponse resp;
    resp.failed = true;
    resp.errorCode = kHttpErrorCannotConnect;
    resp.errorMessage = "Could not connect to the server.";
    return resp;
  }

  void on(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->replies[path] = std::move(reply);
  }
  void onCoded(const std::string& path, const Value& reply) {
    on(path, [reply](const SeenRequest&) { return coded(reply); });
  }

  std::vector<SeenRequest> seen() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->seen;
  }
  SeenRequest last() const {
    auto all = seen();
    EXPECT_FALSE(all.empty());
    return all.empty() ? SeenRequest{} : all.back();
  }
  std::size_t count() const { return seen().size(); }

 private:
  struct State {
    std::mutex mutex;
    std::string base;
    std::map<std::string, Reply> replies;
    std::vector<SeenRequest> seen;
  };

  static HttpResponse handle(State& state, const HttpRequest& r) {
    SeenRequest s;
    s.raw = r;
    std::string url = r.url;
    std::string query;
    if (auto q = url.find('?'); q != std::string::npos) {
      query = url.substr(q + 1);
      url = url.substr(0, q);
    }
    s.path = url.rfind(state.base, 0) == 0 ? url.substr(state.base.size()) : url;
    const std::string* type = r.header("Content-Type");
    if (type && *type == "text/html")
      s.params = DecodeGzipBase64::decodingJSON(r.body).value_or(Value());
    else if (r.method == "POST")
      s.params = formDecode(r.body);
    else
      s.params = formDecode(query);
    Reply reply;
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      auto it = state.replies.find(s.path);
      if (it != state.replies.end()) reply = it->second;
    }
    HttpResponse resp = reply ? reply(s) : raw("", 404);
    // Counted once the reply is made, so a test that waits for the count sees a finished exchange.
    std::lock_guard<std::mutex> lock(state.mutex);
    state.seen.push_back(s);
    return resp;
  }

  std::shared_ptr<State> state_;
  std::shared_ptr<InProcessTransport> transport_;
};

// Runs the main queue until `done` holds (replies come from a worker thread).
inline bool waitFor(const std::function<bool()>& done) { return MainQueue::main().runUntil(done, 10.0); }

// A game bundle in a fresh folder of the test's data folder.
class GameBundle {
 public:
  GameBundle() {
    root_ = std::filesystem::path(Runtime::dataFolder()) / "Game.app";
    std::filesystem::create_directories(root_);
    Runtime::setBundlePath(root_.string());
  }
  void info(const Value& dict) { plist::writeFileAtomic((root_ / "Info.plist").string(), dict); }
  void qnPlist(const Value& dict) { plist::writeFileAtomic((root_ / "QN.plist").string(), dict); }
  void channelFile(const std::string& name) {
    auto dir = root_ / "QNAppInfo" / "Channel";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name).flush();
  }
  std::filesystem::path root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// Captures log lines for the life of the object.
class LogCapture {
 public:
  LogCapture() {
    previous_ = setLogSink([this](std::string_view line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() { setLogSink(previous_); }
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  std::string all() const {
    std::string out;
    for (const auto& l : lines()) out += l + "\n";
    return out;
  }

 private:
  LogSink previous_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// After the server has seen `n` requests, gives their deliveries a moment to
// arrive (for checks that nothing was called).
inline void settleAfter(const ScriptedServer& server, std::size_t n) {
  waitFor([&] { return server.count() >= n; });
  MainQueue::main().runUntil([] { return false; }, 0.3);
}

}  // namespace zentu::test
