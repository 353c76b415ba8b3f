/*
 * Checks logLine's length cap: lines over 8192 bytes are cut at a UTF-8 character boundary and end
 * in an ellipsis, while lines at or under the cap pass whole.
 */
#include <gtest/gtest.h>

#include "platform/Log.h"

namespace zentu {
namespace {

TEST(LogTest, LongLinesAreCutAtACharacterBoundaryAndShortOnesPassWhole) {
  std::vector<std::string> lines;
  LogSink previous = setLogSink([&](std::string_view line) { lines.emplace_back(line); });
  std::string wide;
  // 3000 characters of 3 bytes each make 9000 bytes. Byte 8192 falls inside the character at
  // 8190..8192, so the cut is at 8190, after 2730 whole characters.
  for (int i = 0; i < 3000; ++i) wide += "后";  // three bytes each: byte 8192 is inside a character
  std::string ascii(8193, 'a');
  logLine("short line");
  logLine(wide);
  logLine(ascii);
  logLine(std::string(8192, 'b'));
  // The previous sink is put back so that later tests log as before.
  setLogSink(previous);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "short line");
  EXPECT_EQ(lines[1], wide.substr(0, 8190) + "…");
  EXPECT_EQ(lines[2], std::string(8192, 'a') + "…");
  EXPECT_EQ(lines[3], std::string(8192, 'b')) << "a line of exactly the limit is whole";
}

}  // namespace
}  // namespace zentu
