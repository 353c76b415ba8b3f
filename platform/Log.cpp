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
// Longest line written, in bytes: a line built from outside text (a server's
// message, a reply) is cut at a character boundary, with "…" after it.
constexpr std::size_t kMaxLineBytes = 8192;

std::string_view cutLine(std::string_view line, std::string& storage) {
  if (line.size() <= kMaxLineBytes) return line;
  std::size_t end = kMaxLineBytes;
  while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  storage.assign(line.substr(0, end));
  storage += "…";
  return storage;
}
}  // namespace

void logLine(std::string_view whole) {
  std::string storage;
  std::string_view line = cutLine(whole, storage);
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
