// The sandbox's request handler fed in memory. An input is text:
//
//   METHOD TARGET [coded]      first line; TARGET is a path with an optional
//                              query, or "#N" for the router's N-th path
//   Name: value                header lines, up to an empty line
//                              (empty line)
//   body                       the rest; with "coded", form text ("a=1&b=2")
//                              that is sent in the route's own coding
//
// One sandbox (database in memory, cheap password hashing, no real sleeping)
// serves every input, so state built by one input is seen by later ones.
#include <memory>
#include <string>

#include "common/BodyCoding.h"
#include "common/FormEncoding.h"
#include "fuzz/FuzzTarget.h"
#include "server/Sandbox.h"

namespace {

using namespace zentu;
using namespace zentu::sandbox;

Sandbox& sandboxOnce() {
  static std::unique_ptr<Sandbox> sandbox = [] {
    SandboxOptions options;
    options.fixedSmsCode = "123456";
    options.logLevel = LogLevel::Error;
    options.passwordIterations = 1;
    options.now = [] { return 1700000000.0; };
    options.sleep = [](double) {};
    std::string error;
    auto made = Sandbox::create(options, &error);
    if (!made) __builtin_trap();
    return made;
  }();
  return *sandbox;
}

// The next line of `text` (without "\r\n" or "\n"), consumed.
std::string_view takeLine(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view takeWord(std::string_view& line) {
  const size_t end = line.find(' ');
  std::string_view word = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
  return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sandbox& sandbox = sandboxOnce();
  std::string_view text = fuzz::bytesOf(data, size);
  std::string_view first = takeLine(text);
  HttpRequest request;
  request.method = std::string(takeWord(first));
  std::string target(takeWord(first));
  const bool coded = takeWord(first) == "coded";
  if (!target.empty() && target.front() == '#') {
    const auto paths = sandbox.router().paths();
    size_t n = 0;
    for (char c : target.substr(1)) n = n * 10 + static_cast<unsigned char>(c) % 10;
    if (!paths.empty()) target = paths[n % paths.size()];
  }
  request.url = sandbox.baseUrl() + target;
  for (std::string_view line = takeLine(text); !line.empty(); line = takeLine(text)) {
    const size_t colon = line.find(':');
    std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  request.body = std::string(text);
  if (coded) {
    const std::string path = target.substr(0, target.find('?'));
    const Route* route = sandbox.router().find(path);
    const Value params = formDecode(text);
    if (route && route->coding == Coding::Publisher) request.body = body::encode(params);
    if (route && route->coding == Coding::Channel) request.body = body::encodeGzip(params).value_or("");
  }
  const HttpResponse response = sandbox.handle(request);
  if (response.status < 100 && !response.failed) __builtin_trap();
  return 0;
}
