/*
 * Checks string helpers that read the runtime clock or test and trim text. The test runtime's
 * clock is expected to start at 1700000000 seconds, and MainQueue::main().advance moves it
 * forward.
 */
#include <gtest/gtest.h>

#include <regex>

#include "common/StringUtils.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"

namespace zentu {
namespace {

TEST(StringUtils, TimestampsReadTheRuntimeClock) {
  EXPECT_EQ(getNowTimeTimestamp(), "1700000000");
  MainQueue::main().advance(1.6);
  // After 1.6 s the clock reads 1700000001.6, which rounds to ...002.
  EXPECT_EQ(getNowTimeTimestamp(), "1700000002") << "rounded to the nearest second";
  // Order numbers are the millisecond time 1700000001600 followed by 0 or a number up to 9999 with
  // no leading zero.
  std::regex order("1700000001600(0|[1-9][0-9]{0,3})");
  for (int i = 0; i < 200; ++i) {
    std::string n = getOrderNumber();
    ASSERT_TRUE(std::regex_match(n, order)) << n;
  }
}

TEST(StringUtils, IsURLNeedsSchemeAndNoWhiteSpace) {
  struct Case {
    const char* text;
    bool expected;
  };
  for (const Case& c : std::vector<Case>{{"http://example.test/a?b=1", true},
                                         {"drelBox://", true},
                                         {"a_b://x", true},  // the range A-z admits "_"
                                         {"x://玩家", true},
                                         {"http:// x", false},
                                         {"http://x y", false},
                                         {"http://x\n", false},
                                         {"http://x\xE3\x80\x80", false},  // ideographic space
                                         {"1http://x", false},
                                         {"://x", false},
                                         {"http:/x", false},
                                         {" http://x", false},
                                         {"", false}}) {
    // A scheme starting with a letter, then "://", is required, and no white space, Unicode spaces
    // included, may follow; a leading digit or space, or an empty scheme, fails.
    EXPECT_EQ(isURL(c.text), c.expected) << c.text;
  }
}

TEST(StringUtils, IsNumberAllowsDigitsAndDotsOnly) {
  // A lone dot and repeated dots pass, so only characters are checked, not the form of a number.
  for (const char* yes : {"0", "12.50", ".", "1.2.3"}) EXPECT_TRUE(isNumber(yes)) << yes;
  for (const char* no : {"", "-1", "1e5", " 1", "1,0", "一"}) EXPECT_FALSE(isNumber(no)) << no;
}

TEST(StringUtils, TrimsWhiteSpaceWithAndWithoutLineBreaks) {
  // The first trim removes spaces, tabs and a no-break space (C2 A0) but keeps newlines. The
  // second also removes CR, LF and the ideographic space (E3 80 80), and it leaves an invalid byte
  // such as 0xFF in place.
  EXPECT_EQ(trimmedWhitespaceString(" \t玩 家\xC2\xA0"), "玩 家");
  EXPECT_EQ(trimmedWhitespaceString("\n abc \n"), "\n abc \n");
  EXPECT_EQ(trimmedWhitespaceAndNewlineString("\r\n\t abc def \n\xE3\x80\x80"), "abc def");
  EXPECT_EQ(trimmedWhitespaceAndNewlineString(" \n "), "");
  EXPECT_EQ(trimmedWhitespaceAndNewlineString(" \xFF "), "\xFF");
}

}  // namespace
}  // namespace zentu
