// Shared main() of the test programs: every test starts from a fresh world
// (manual clock, new queue, empty data folder, singletons dropped), and the
// process removes the data folders it made when it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Runtime.h"

namespace {
class FreshWorld : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { zentu::Runtime::resetForTests(); }
};

// The runtime names each test's folder "<pid>-<n>" under <temp>/zentu-tests;
// this process's go, and the parent too once no other process has one there.
void removeOwnDataFolders() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec) / "zentu-tests";
  if (ec) return;
  const std::string mine = std::to_string(::getpid()) + "-";
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    if (entry.path().filename().string().rfind(mine, 0) == 0) fs::remove_all(entry.path(), ec);
  }
  fs::remove(base, ec);  // only when empty
}
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshWorld);
  std::atexit(removeOwnDataFolders);
  return RUN_ALL_TESTS();
}
