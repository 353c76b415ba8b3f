/*
 * Gives tests small file and process helpers plus a thread-safe log collector, all working in the
 * runtime data folder. run writes its input with writeTempFile, forks, points the child's standard
 * input, output and error at files in that folder and execs the program, then waits and reads both
 * outputs back with readFile. Every run call uses the same three file names, so each call
 * overwrites the previous call's files. LogCapture swaps in a log sink that appends to a heap
 * State under its mutex, and puts back the earlier sink when destroyed.
 */
#include "tests/common/TestTools.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/Log.h"
#include "platform/Runtime.h"

namespace zentu::testing {

std::string writeTempFile(std::string_view name, std::string_view contents) {
  // The name is joined to the data folder as given, so a name with slashes lands in a subfolder
  // that must already exist.
  std::string path = Runtime::dataFolder() + "/" + std::string(name);
  // Binary mode keeps the bytes unchanged, and opening for output truncates any earlier file of
  // that name.
  std::ofstream f(path, std::ios::binary);
  f.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return path;
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  // Copies the whole file in one go; a file that cannot be opened yields an empty string.
  s << f.rdbuf();
  return s.str();
}

RunResult run(const std::vector<std::string>& argv, std::string_view input) {
  RunResult result;
  // Standard input comes from a file, so the parent never has to feed a pipe while the child runs.
  std::string in = writeTempFile("run-input", input);
  std::string outPath = Runtime::dataFolder() + "/run-output";
  std::string errPath = Runtime::dataFolder() + "/run-errors";
  pid_t pid = fork();
  // When fork fails the result keeps its default status of -1 and empty outputs.
  if (pid < 0) return result;
  if (pid == 0) {
    int fin = open(in.c_str(), O_RDONLY);
    int fout = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int ferr = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // If any redirect file cannot be opened the child exits with 127, the same code as a failed
    // exec, so the caller sees status 127 either way.
    if (fin < 0 || fout < 0 || ferr < 0) _exit(127);
    // Replaces descriptors 0, 1 and 2 so the program reads the input file and writes into the two
    // output files.
    dup2(fin, 0);
    dup2(fout, 1);
    dup2(ferr, 2);
    std::vector<char*> args;
    // execvp takes non-const pointers, but the strings in argv outlive the exec call and are not
    // modified; the list must end with a null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execvp searches PATH for the first argument and returns only when it fails.
    execvp(args[0], args.data());
    // _exit skips atexit handlers and does not flush the stdio buffers the child inherited from
    // the parent.
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return result;
  // A child ended by a signal reports -1, the same as a program that could not start.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The outputs are read only after waitpid, so the child has finished writing both files.
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

// command is a shell builtin, so it runs through sh; it exits with 0 only when the name resolves.
bool haveProgram(const std::string& name) { return run({"sh", "-c", "command -v " + name}).status == 0; }

// Kept on the heap so the sink lambda can hold a pointer that stays put; the mutex guards lines
// because the sink may be called from other threads.
struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
  LogSink previous;
};

LogCapture::LogCapture() : state_(new State) {
  State* s = state_;
  // setLogSink hands back the sink it replaces, which is kept so the destructor can restore it.
  s->previous = setLogSink([s](std::string_view line) {
    std::lock_guard<std::mutex> lock(s->mutex);
    s->lines.emplace_back(line);
  });
}

LogCapture::~LogCapture() {
  // The old sink goes back before the state is freed, so the lambda that points at it is no longer
  // installed.
  setLogSink(state_->previous);
  delete state_;
}

// Returns a copy taken under the lock, so callers can go through it while logging continues.
std::vector<std::string> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lines;
}

// Matches on substrings, checked against a snapshot from lines().
bool LogCapture::contains(std::string_view text) const {
  for (const auto& line : lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace zentu::testing
