// Shared main() of the test programs: every test starts from a fresh world
// (manual clock, new queue, empty data folder, singletons dropped), and the
// process removes the data folders it made when it ends.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Runtime.h"

namespace {
class FreshWorld : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { zentu::Runtime::resetForTests(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshWorld);
  std::atexit(zentu::Runtime::removeTestFolders);
  return RUN_ALL_TESTS();
}
