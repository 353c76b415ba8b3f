// The zentu-sandbox command line (and its JSON configuration file).
#pragma once

#include <string>
#include <vector>

#include "server/Sandbox.h"

namespace zentu::sandbox {

struct CommandLine {
  SandboxOptions options;
  int port = 8600;
  bool help = false;
  std::string error;  // non-empty: the arguments were refused
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

}  // namespace zentu::sandbox
