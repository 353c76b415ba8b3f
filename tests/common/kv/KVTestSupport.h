// Helpers shared by the key-value store tests: a folder per test, captured
// log lines, and a SQLite file layer that fails on demand.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/kv/QNKVStorage.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"

namespace zentu::testing {

// Captures log lines for the lifetime of the object.
class LogCapture {
 public:
  LogCapture() {
    previous_ = setLogSink([this](std::string_view line) { lines_.emplace_back(line); });
  }
  ~LogCapture() { setLogSink(previous_); }
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(const std::string& text) const {
    for (const auto& line : lines_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  LogSink previous_;
  std::vector<std::string> lines_;
};

inline std::string storePath() { return Runtime::dataFolder() + "/kv"; }

inline std::vector<std::string> listFolder(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(path, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// A SQLite file layer over the default one that counts opens of main
// databases and fails opens, reads or writes while asked to. Installed as the
// default layer between install() and uninstall().
struct FaultVfs {
  static void install();
  static void uninstall();
  static void clearFaults();
  static std::atomic<bool> failOpen;
  static std::atomic<bool> failRead;
  static std::atomic<bool> failWrite;  // an I/O error
  static std::atomic<bool> diskFull;   // SQLITE_FULL
  static std::atomic<int> mainDbOpens;
};

}  // namespace zentu::testing
