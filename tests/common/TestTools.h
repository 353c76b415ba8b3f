// Small helpers for the common tests: temporary files, running a program
// with the standard input and output as files, capturing log lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zentu::testing {

std::string writeTempFile(std::string_view name, std::string_view contents);
std::string readFile(const std::string& path);

struct RunResult {
  int status = -1;  // exit status, or -1 when the program could not run
  std::string out;
  std::string err;
};
// Runs argv (no shell) with `input` on standard input; both outputs captured.
RunResult run(const std::vector<std::string>& argv, std::string_view input = {});
bool haveProgram(const std::string& name);

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines() const;
  bool contains(std::string_view text) const;

 private:
  struct State;
  State* state_;
};

}  // namespace zentu::testing
