// EventHub: what the simulator's page is told, shared between the main thread
// (which publishes) and the page server's threads (which read and stream).
// It holds the latest screen frame as PNG, the game's log (the newest
// kMaxLogEntries entries, each with an increasing id), and the payment-app
// panel's state. Streams wait on it for any of the three to change.
// Thread-safe: every method may be called from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace zentu::simulator {

class EventHub {
 public:
  static constexpr std::size_t kMaxLogEntries = 500;
  static constexpr int kMaxStreams = 8;

  // What a reader has seen: a stream waits until something is newer.
  struct Versions {
    std::uint64_t frame = 0;
    std::uint64_t log = 0;  // id of the newest log entry
    std::uint64_t panel = 0;
    bool operator==(const Versions&) const = default;
  };

  // A new frame (PNG bytes) of the given size in points.
  void publishFrame(std::string png, double width, double height);
  // The newest frame and its version (nullptr and 0 before the first).
  std::shared_ptr<const std::string> frame(std::uint64_t* version = nullptr) const;
  // {"version", "width", "height"} of the newest frame.
  Value frameInfo() const;

  // Adds "id" to the entry and keeps it; returns the id.
  std::uint64_t appendLog(Value entry);
  // Entries with an id above `afterId`, oldest first.
  std::vector<Value> logAfter(std::uint64_t afterId) const;

  void setPanel(Value panel);
  Value panel() const;

  Versions versions() const;
  // Blocks until something is newer than `seen`, the hub closes, or the time
  // runs out. False once the hub is closed.
  bool waitForChange(const Versions& seen, double timeoutSeconds) const;
  // Wakes every waiter for good (the simulator is stopping).
  void close();
  bool isClosed() const;

  // Streams open now; a new one is refused beyond kMaxStreams. Viewers are
  // what makes the main thread draw frames.
  bool openStream();
  void closeStream();
  int streams() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Versions versions_;
  std::shared_ptr<const std::string> frame_;
  double frameWidth_ = 0;
  double frameHeight_ = 0;
  std::deque<Value> log_;
  Value panel_ = Value::object();
  int streams_ = 0;
  bool closed_ = false;
};

}  // namespace zentu::simulator
