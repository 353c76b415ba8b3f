#include "tools/simulator/PageServer.h"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <type_traits>

#include "common/BoundedJson.h"
#include "common/BoundedText.h"
#include "platform/MainQueue.h"
#include "platform/ui/App.h"
#include "server/Admin.h"
#include "tools/simulator/EventHub.h"
#include "tools/simulator/PageHtml.h"
#include "tools/simulator/PhoneScreen.h"
#include "tools/simulator/PlainText.h"
#include "tools/simulator/SimulatedGame.h"

namespace zentu::simulator {

namespace {

// Coordinates beyond this magnitude in either direction are refused with 400 before reaching the
// screen.
constexpr double kMaxCoordinate = 100000;
constexpr int kServerThreads = 16;

// Strings that are not valid UTF-8 are written with replacement characters rather than throwing
// out of dump.
std::string utf8Json(const Value& v) { return v.dump(-1, ' ', false, Value::error_handler_t::replace); }

void reply(httplib::Response& res, int status, const Value& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(utf8Json(body), "application/json; charset=utf-8");
}

void refuse(httplib::Response& res, int status, const std::string& why) { reply(res, status, {{"error", why}}); }

// A JSON object from the body (an empty body is an empty object); nothing
// and a 400 otherwise.
std::optional<Value> objectBody(const httplib::Request& req, httplib::Response& res) {
  // An empty body stands for {}, so the POST routes that take no fields accept a bare request.
  if (req.body.empty()) return Value::object();
  auto v = parseReplyJson(req.body);
  if (!v) {
    refuse(res, 400, "the body is not JSON");
    return std::nullopt;
  }
  if (!v->is_object()) {
    refuse(res, 400, "the body must be a JSON object");
    return std::nullopt;
  }
  return v;
}

std::optional<std::string> textField(const Value& body, const char* key, httplib::Response& res) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) {
    refuse(res, 400, std::string("\"") + key + "\" must be text");
    return std::nullopt;
  }
  return it->get<std::string>();
}

std::optional<double> coordinate(const Value& body, const char* key, httplib::Response& res) {
  auto it = body.find(key);
  // NaN, infinities and non-numbers are rejected before the range check, so fabs never sees them.
  if (it == body.end() || !it->is_number() || !std::isfinite(it->get<double>()) ||
      std::fabs(it->get<double>()) > kMaxCoordinate) {
    refuse(res, 400, std::string("\"") + key + "\" must be a number of points on the screen");
    return std::nullopt;
  }
  return it->get<double>();
}

std::string sseEvent(const char* name, const Value& data) {
  // One server-sent event: a named event line, one data line of compact JSON, and the blank line
  // that ends it.
  return std::string("event: ") + name + "\ndata: " + utf8Json(data) + "\n\n";
}

// Paths of the API with the method each takes.
struct Endpoint {
  const char* path;
  const char* method;
};
// Each path appears once; the pre-routing handler answers 404 for paths missing here and 405 for
// listed paths with another method.
constexpr Endpoint kEndpoints[] = {
    {"/", "GET"},           {"/api/events", "GET"},    {"/api/frame.png", "GET"}, {"/api/views", "GET"},
    {"/api/state", "GET"},  {"/api/log", "GET"},       {"/api/game/init", "POST"}, {"/api/game/login", "POST"},
    {"/api/game/role", "POST"}, {"/api/game/pay", "POST"}, {"/api/game/logout", "POST"}, {"/api/touch", "POST"},
    {"/api/keys", "POST"},  {"/api/app", "POST"},
};

}  // namespace

struct PageServer::Impl {
  EventHub& hub;
  PhoneScreen& screen;
  SimulatedGame& game;
  std::string serverUrl;
  // The main queue is held by shared pointer so posted tasks have a live queue for the server's
  // whole lifetime.
  std::shared_ptr<MainQueue> queue = MainQueue::mainPtr();
  httplib::Server http;
  // Set by stop(); onMain waits and event streams check it so server threads give up instead of
  // blocking shutdown.
  std::atomic<bool> stopping{false};

  Impl(EventHub& h, PhoneScreen& s, SimulatedGame& g, std::string url)
      : hub(h), screen(s), game(g), serverUrl(std::move(url)) {}

  // Runs fn on the main queue and waits for its result; nothing when the main
  // thread did not get to it in time or the server is stopping.
  template <class F>
  std::optional<std::invoke_result_t<F>> onMain(F fn) {
    using R = std::invoke_result_t<F>;
    struct Slot {
      std::mutex mutex;
      std::condition_variable done;
      std::optional<R> value;
    };
    // The slot is shared with the posted task, so a task that runs after the waiter has given up
    // still writes into live memory; its effects on the game or screen happen even though the
    // client already got 503.
    auto slot = std::make_shared<Slot>();
    queue->post([slot, fn = std::move(fn)]() mutable {
      R value = fn();
      {
        std::lock_guard lock(slot->mutex);
        slot->value = std::move(value);
      }
      slot->done.notify_all();
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kMainThreadTimeout);
    std::unique_lock lock(slot->mutex);
    // Waking every 100 ms lets a stop() or the deadline end the wait even when the main thread
    // never runs the task.
    while (!slot->value) {
      if (stopping || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      slot->done.wait_for(lock, std::chrono::milliseconds(100));
    }
    return std::move(slot->value);
  }

  // Runs fn on the main queue and answers what it returns (status, body).
  void answerFromMain(httplib::Response& res, std::function<std::pair<int, Value>()> fn) {
    auto result = onMain(std::move(fn));
    if (!result) return refuse(res, 503, "the simulator's main thread did not answer in time");
    reply(res, result->first, result->second);
  }

  void routes();
  void gameRoutes();
  void inputRoutes();
  void streamEvents(httplib::Response& res);
};

void PageServer::Impl::routes() {
  // Bodies above kMaxBodyBytes are answered by the library with 413, which the error handler below
  // words.
  http.set_payload_max_length(kMaxBodyBytes);
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);
  http.set_keep_alive_timeout(1);
  http.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };

  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    HttpRequest request;
    for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
    std::string why;
    // Only the request headers are handed to adminRequestAllowed; any request it refuses gets 403
    // whatever its path.
    if (!sandbox::adminRequestAllowed(request, &why)) {
      refuse(res, 403, "the simulator answers only its own page on a loopback address");
      return httplib::Server::HandlerResponse::Handled;
    }
    bool known = false;
    for (const auto& e : kEndpoints) {
      if (req.path != e.path) continue;
      known = true;
      // HEAD is let through on every GET endpoint; Unhandled passes the request on to the routes
      // registered below.
      if (req.method == e.method || (req.method == "HEAD" && std::string(e.method) == "GET")) {
        return httplib::Server::HandlerResponse::Unhandled;
      }
    }
    if (known) {
      // The client's method name is shortened through boundedText to 16 before it is echoed back.
      refuse(res, 405, "method " + boundedText(req.method, 16) + " is not allowed on " + req.path);
      return httplib::Server::HandlerResponse::Handled;
    }
    refuse(res, 404, "no such page or API");
    return httplib::Server::HandlerResponse::Handled;
  });
  // Errors the library answers itself (a body too large, a request it cannot read) get a message too.
  http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    // A response that already has a body is left as the library made it.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    std::string why = res.status == 413 ? "the body is larger than " + std::to_string(kMaxBodyBytes) + " bytes"
                                        : "the request could not be read";
    refuse(res, res.status, why);
    return httplib::Server::HandlerResponse::Handled;
  }));

  http.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("Content-Security-Policy", "default-src 'self'; style-src 'self' 'unsafe-inline'; "
                                              "script-src 'self' 'unsafe-inline'; img-src 'self' blob:");
    res.set_content(pageHtml(), "text/html; charset=utf-8");
  });
  http.Get("/api/frame.png", [this](const httplib::Request&, httplib::Response& res) {
    // Without a page watching the screen is drawn rarely: draw it now.
    if (!hub.frame() || hub.streams() == 0) {
      if (!onMain([this] {
            screen.refresh();
            return true;
          })) {
        return refuse(res, 503, "the simulator's main thread did not answer in time");
      }
    }
    std::uint64_t version = 0;
    auto png = hub.frame(&version);
    // Reached when the refresh produced no frame either.
    if (!png) return refuse(res, 503, "no frame has been drawn yet");
    res.set_header("Cache-Control", "no-store");
    // Lets a client match this image to the version in the "frame" events and /api/state.
    res.set_header("X-Frame-Version", std::to_string(version));
    res.set_content(*png, "image/png");
  });
  http.Get("/api/views", [this](const httplib::Request&, httplib::Response& res) {
    answerFromMain(res, [this] { return std::pair<int, Value>(200, screen.views()); });
  });
  http.Get("/api/state", [this](const httplib::Request&, httplib::Response& res) {
    answerFromMain(res, [this] {
      // Screen bounds are read inside the main-thread task along with the hub's state.
      ui::Rect bounds = ui::Screen::bounds();
      Value state = {{"screen", {{"width", bounds.width()}, {"height", bounds.height()}}},
                     {"frame", hub.frameInfo()},
                     {"panel", hub.panel()},
                     {"server", serverUrl}};
      return std::pair<int, Value>(200, state);
    });
  });
  http.Get("/api/log", [this](const httplib::Request&, httplib::Response& res) {
    Value entries = Value::array();
    // Log ids start at 1, so an id above 0 selects every entry the hub still keeps.
    for (auto& e : hub.logAfter(0)) entries.push_back(std::move(e));
    reply(res, 200, {{"entries", std::move(entries)}});
  });
  http.Get("/api/events", [this](const httplib::Request&, httplib::Response& res) { streamEvents(res); });
  gameRoutes();
  inputRoutes();
}

void PageServer::Impl::gameRoutes() {
  // A call without a code is a 400 carrying the call's error; otherwise the code is returned with
  // 200.
  auto answerCall = [](GameCall call) {
    if (!call.code) return std::pair<int, Value>(400, {{"error", call.error}});
    return std::pair<int, Value>(200, {{"code", *call.code}});
  };
  for (const char* name : {"init", "login", "logout"}) {
    // The name is copied into a std::string so each route's lambda owns its action for matching
    // later.
    std::string action = name;
    http.Post("/api/game/" + action, [this, action, answerCall](const httplib::Request& req, httplib::Response& res) {
      // These three take no fields, but a non-empty body must still be a JSON object.
      if (!objectBody(req, res)) return;
      answerFromMain(res, [this, action, answerCall] {
        return answerCall(action == "init" ? game.init() : action == "login" ? game.login() : game.logout());
      });
    });
  }
  http.Post("/api/game/role", [this, answerCall](const httplib::Request& req, httplib::Response& res) {
    auto body = objectBody(req, res);
    if (!body) return;
    // The whole body object is copied into the task and passed to reportRole unchanged.
    answerFromMain(res, [this, fields = *body, answerCall] { return answerCall(game.reportRole(fields)); });
  });
  http.Post("/api/game/pay", [this, answerCall](const httplib::Request& req, httplib::Response& res) {
    auto body = objectBody(req, res);
    if (!body) return;
    // Both fields must be present as strings; the first missing one ends the request with its own
    // 400.
    auto amount = textField(*body, "amount", res);
    if (!amount) return;
    auto product = textField(*body, "product", res);
    if (!product) return;
    answerFromMain(res, [this, a = *amount, p = *product, answerCall] { return answerCall(game.pay(a, p)); });
  });
  http.Post("/api/app", [this](const httplib::Request& req, httplib::Response& res) {
    auto body = objectBody(req, res);
    if (!body) return;
    auto action = textField(*body, "action", res);
    if (!action) return;
    sandbox::apps::AppAction chosen;
    if (*action == "pay") {
      chosen = sandbox::apps::AppAction::Pay;
    } else if (*action == "cancel") {
      chosen = sandbox::apps::AppAction::Cancel;
    } else if (*action == "abandon") {
      chosen = sandbox::apps::AppAction::Abandon;
    } else {
      return refuse(res, 400, "\"action\" must be \"pay\", \"cancel\" or \"abandon\"");
    }
    // The id is optional and stays 0 when absent; when present it must be a non-negative integer.
    std::uint64_t id = 0;
    if (auto it = body->find("id"); it != body->end()) {
      if (!it->is_number_unsigned()) return refuse(res, 400, "\"id\" must be a hand-off number");
      id = it->get<std::uint64_t>();
    }
    answerFromMain(res, [this, chosen, id] {
      std::string why = game.chooseInApp(chosen, id);
      // A non-empty reason from chooseInApp means the app could not take that choice now, answered
      // as 409.
      if (!why.empty()) return std::pair<int, Value>(409, {{"error", why}});
      return std::pair<int, Value>(200, {{"ok", true}});
    });
  });
}

void PageServer::Impl::inputRoutes() {
  // Input the phone could not apply is a 409 with its error; otherwise whether it was handled is
  // reported.
  auto answerInput = [](const InputResult& r) {
    if (!r.ok) return std::pair<int, Value>(409, {{"error", r.error}});
    return std::pair<int, Value>(200, {{"handled", r.handled}});
  };
  http.Post("/api/touch", [this, answerInput](const httplib::Request& req, httplib::Response& res) {
    auto body = objectBody(req, res);
    if (!body) return;
    auto phase = textField(*body, "phase", res);
    if (!phase) return;
    Finger finger;
    if (*phase == "tap") {
      finger = Finger::Tap;
    } else if (*phase == "down") {
      finger = Finger::Down;
    } else if (*phase == "move") {
      finger = Finger::Move;
    } else if (*phase == "up") {
      finger = Finger::Up;
    } else {
      return refuse(res, 400, "\"phase\" must be \"tap\", \"down\", \"move\" or \"up\"");
    }
    // Both coordinates are checked here on the server thread, so a bad point never reaches the
    // main queue.
    auto x = coordinate(*body, "x", res);
    if (!x) return;
    auto y = coordinate(*body, "y", res);
    if (!y) return;
    answerFromMain(res, [this, finger, p = ui::Point{*x, *y}, answerInput] {
      InputResult r = screen.touch(finger, p);
      // A point off the screen is the page's mistake, not the phone's state.
      if (!r.ok && (finger == Finger::Tap || finger == Finger::Down)) {
        return std::pair<int, Value>(400, {{"error", r.error}});
      }
      return answerInput(r);
    });
  });
  http.Post("/api/keys", [this, answerInput](const httplib::Request& req, httplib::Response& res) {
    auto body = objectBody(req, res);
    if (!body) return;
    bool hasText = body->contains("text"), hasKey = body->contains("key");
    // Exactly one of the two must be present; both or neither is refused.
    if (hasText == hasKey) return refuse(res, 400, "send either \"text\" or \"key\"");
    if (hasText) {
      auto text = textField(*body, "text", res);
      if (!text) return;
      // Text must pass isPlainText with the kMaxTypedCharacters limit before it is typed on the
      // main thread.
      if (!isPlainText(*text, kMaxTypedCharacters)) {
        return refuse(res, 400, "\"text\" must be 1 to " + std::to_string(kMaxTypedCharacters) +
                                    " characters without control characters");
      }
      return answerFromMain(res, [this, t = *text, answerInput] { return answerInput(screen.type(t)); });
    }
    auto key = textField(*body, "key", res);
    if (!key) return;
    if (*key != "Backspace" && *key != "Enter") return refuse(res, 400, "\"key\" must be \"Backspace\" or \"Enter\"");
    // Only the two named keys are accepted, so anything but "Enter" here is Backspace.
    bool enter = *key == "Enter";
    answerFromMain(res, [this, enter, answerInput] {
      return answerInput(enter ? screen.pressReturn() : screen.backspace());
    });
  });
}

void PageServer::Impl::streamEvents(httplib::Response& res) {
  // Refused with 429 when kMaxStreams streams are already open or the hub is closed.
  if (!hub.openStream()) return refuse(res, 429, "too many pages are watching this simulator");
  struct Stream {
    bool started = false;
    EventHub::Versions seen;
    std::uint64_t lastLog = 0;
  };
  // Per-stream state is shared with the provider lambda, which the library calls again for each
  // chunk.
  auto stream = std::make_shared<Stream>();
  res.set_header("Cache-Control", "no-store");
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, stream](std::size_t, httplib::DataSink& sink) {
        // The first call sends at once; later calls block up to kKeepAliveSeconds for a change,
        // and a closed hub ends the stream.
        if (stream->started && !hub.waitForChange(stream->seen, kKeepAliveSeconds)) {
          sink.done();
          return true;
        }
        EventHub::Versions now = hub.versions();
        std::string out;
        // The first chunk always carries the current frame info and panel so a new page starts
        // from the present state.
        if (!stream->started || now.frame != stream->seen.frame) out += sseEvent("frame", hub.frameInfo());
        if (!stream->started || now.panel != stream->seen.panel) out += sseEvent("panel", hub.panel());
        // Log entries are tracked by the last id sent rather than by versions, so each kept entry
        // is sent once, in order.
        for (const auto& entry : hub.logAfter(stream->lastLog)) {
          stream->lastLog = entry["id"].get<std::uint64_t>();
          out += sseEvent("log", entry);
        }
        // An SSE comment line, sent when the wait timed out with nothing new, keeps the connection
        // from idling.
        if (out.empty()) out = ": keep-alive\n\n";
        stream->started = true;
        stream->seen = now;
        // Returning false ends the stream when the client has gone or the server is stopping.
        return sink.write(out.data(), out.size()) && !stopping;
      },
      [this](bool) { hub.closeStream(); });
}

PageServer::PageServer(EventHub& hub, PhoneScreen& screen, SimulatedGame& game, std::string serverUrl)
    : impl_(std::make_unique<Impl>(hub, screen, game, std::move(serverUrl))) {
  impl_->routes();
}

PageServer::~PageServer() { stop(); }

bool PageServer::bind(int port, std::string* error) {
  if (port < 0 || port > 65535) {
    if (error) *error = "port " + std::to_string(port) + " is not a TCP port";
    return false;
  }
  if (port == 0) {
    // Port 0 asks for any free port; a negative result means binding failed.
    port_ = impl_->http.bind_to_any_port("127.0.0.1");
  } else if (impl_->http.bind_to_port("127.0.0.1", port)) {
    port_ = port;
  } else {
    port_ = -1;
  }
  if (port_ <= 0) {
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " (is the port in use?)";
    // A failed bind leaves port_ at 0, which makes start() do nothing.
    port_ = 0;
    return false;
  }
  return true;
}

std::string PageServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void PageServer::start() {
  // Starts one listening thread only after a successful bind, and only once.
  if (thread_.joinable() || port_ == 0) return;
  thread_ = std::thread([this] { impl_->http.listen_after_bind(); });
}

void PageServer::stop() {
  // The hub is closed before the server stops so event streams blocked in waitForChange wake and
  // end, letting the listening thread be joined.
  impl_->stopping = true;
  impl_->hub.close();
  impl_->http.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace zentu::simulator
