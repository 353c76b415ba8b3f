#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace zentu {
namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& sinkSlot() {
  static LogSink sink;
  return sink;
}
}  // namespace

void logLine(std::string_view line) {
  LogSink sink;
  {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink = sinkSlot();
  }
  if (sink) {
    sink(line);
    return;
  }
  std::string out(line);
  out.push_back('\n');
  std::fwrite(out.data(), 1, out.size(), stderr);
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  LogSink old = std::move(sinkSlot());
  sinkSlot() = std::move(sink);
  return old;
}

std::string maskSecret(std::string_view secret) { return secret.empty() ? std::string() : std::string("***"); }

}  // namespace zentu
