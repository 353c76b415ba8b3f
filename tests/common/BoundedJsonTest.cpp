// Reading and writing JSON whose nesting comes from outside, and the cut of
// long server text: deep input neither overflows a small stack nor parses.
#include <gtest/gtest.h>

#include "common/BoundedJson.h"
#include "common/BoundedText.h"
#include "common/ValueHelpers.h"
#include "tests/support/SmallStack.h"

namespace zentu {
namespace {

// nested(2) is "[[1]]": depth opening brackets, then the inner text, then as many closing ones.
std::string nested(std::size_t depth, std::string_view inner = "1") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// A value nested `depth` arrays deep, built without recursion.
Value deepValue(std::size_t depth) {
  // Each step moves the tree built so far into a new one-element array, so no subtree is copied
  // and the leaf ends up depth arrays down.
  Value v = "leaf";
  for (std::size_t i = 0; i < depth; ++i) {
    Value outer = Value::array();
    outer.push_back(std::move(v));
    v = std::move(outer);
  }
  return v;
}

// Every array or object level counts toward kReplyNestingLimit: nested(limit) parses and one more
// level does not, and an object around limit - 1 arrays is exactly at the limit. The final check
// reads 64 from the error text.
TEST(BoundedJson, ParsesUpToTheNestingLimitAndRefusesDeeper) {
  struct Case {
    const char* name;
    std::string text;
    bool parses;
  };
  const std::string deepInString = "{\"a\":\"" + std::string(1000, '[') + "\"}";
  const std::vector<Case> cases = {
      {"at the limit", nested(kReplyNestingLimit), true},
      {"one past the limit", nested(kReplyNestingLimit + 1), false},
      {"objects count as arrays do", "{\"a\":" + nested(kReplyNestingLimit - 1) + "}", true},
      {"objects one past", "{\"a\":" + nested(kReplyNestingLimit) + "}", false},
      {"brackets inside a string do not count", deepInString, true},
      {"an escaped quote does not end the string", R"({"a":"\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\\"})", true},
      {"siblings do not add up", "[" + nested(40) + "," + nested(40) + "," + nested(40) + "]", true},
      {"a deep reply as the issue shows it", "{\"code\":1,\"data\":" + nested(8000) + "}", false},
      {"100,000 levels", nested(100000), false},
      {"broken JSON", "{\"a\":", false},
      {"a scalar at the top", "17", true},
  };
  for (const auto& c : cases) {
    std::string error;
    auto v = parseReplyJson(c.text, &error);
    EXPECT_EQ(v.has_value(), c.parses) << c.name << ": " << error;
    // An error message is written exactly when parsing fails.
    EXPECT_EQ(error.empty(), c.parses) << c.name;
  }
  std::string error;
  EXPECT_FALSE(parseReplyJson(nested(65), &error));
  EXPECT_NE(error.find("deeper than 64"), std::string::npos) << error;
}

TEST(BoundedJson, ParseErrorOfALongTextIsShort) {
  // The parser quotes the token it last read: here a 200,000-character string.
  std::string error;
  // The string is never closed, so the failure comes only after 200,000 characters; the message
  // must still stay under 1000 bytes.
  EXPECT_FALSE(parseReplyJson("{\"b\":\"" + std::string(200000, 'x'), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_LT(error.size(), 1000u) << error.substr(0, 200);
}

TEST(BoundedJson, TextIsTheLibrarysCompactText) {
  const std::vector<Value> cases = {
      Value::parse(R"({"b":[1,2.5,-3,true,null,"x"],"a":{},"c":[],"d":{"e":{"f":[[]]}}})"),
      Value::parse(R"(["中文","tab\tquote\"back\\slash\u0001",1e300,0.1,18446744073709551615,-9223372036854775808])"),
      Value::parse(R"({"key \"quoted\"":"v","中":{"\n":1}})"),
      Value(std::string("bad \xFF utf-8")),
      Value(std::string("\xC3")),
      Value{{"k", std::string("\xFF")}},
      Value::object(),
      Value::array(),
      Value(3.25),
      Value(nullptr),
  };
  for (const auto& v : cases) {
    // Must equal the library's dump with no indentation, UTF-8 written as is and invalid UTF-8
    // replaced rather than thrown, for huge integers, escapes and broken strings alike.
    EXPECT_EQ(jsonText(v), v.dump(-1, ' ', false, Value::error_handler_t::replace));
    // The same inside more nesting than the library's writer is trusted with
    // (arrays and objects with escaped keys in turn, siblings on every level).
    Value deep = v;
    for (int level = 0; level < 70; ++level) {
      // Odd levels are objects whose key holds an escaped quote, and even levels are arrays with
      // two siblings before the wrapped value; 70 levels exceed the 64 a reply may have.
      Value outer = level % 2 ? Value{{"k\"" + std::to_string(level), nullptr}} : Value::array({1.5, "中"});
      if (outer.is_object()) {
        outer["v"] = std::move(deep);
      } else {
        outer.push_back(std::move(deep));
      }
      deep = std::move(outer);
    }
    EXPECT_EQ(jsonText(deep), deep.dump(-1, ' ', false, Value::error_handler_t::replace));
  }
}

TEST(BoundedJson, DeepValuesRenderOnASmallStack) {
  // Values can be deep without a reply (a game's own value): rendering them
  // as text must not recurse, nor must their "%@" text.
  const std::size_t depth = 20000;
  Value deep = deepValue(depth);
  Value holder = Value::object();
  holder["d"] = deepValue(depth);
  std::string text, rendered;
  // Passes only if both renderings finish on the small stack, where a writer taking one frame per
  // level would need 20000 frames.
  ASSERT_TRUE(test::runOnSmallStack([&] {
    text = jsonText(deep);
    // valueText of key "d" must give the same text that jsonText gives for the value itself.
    rendered = valueText(holder, "d");
  }));
  EXPECT_EQ(text, nested(depth, "\"leaf\""));
  EXPECT_EQ(rendered, text);
}

TEST(BoundedText, LongTextIsCutWithAnEllipsisAtACharacter) {
  const std::string chinese = "中";  // three bytes, one character
  std::string chinese500, chinese501;
  for (int i = 0; i < 500; ++i) chinese500 += chinese;
  chinese501 = chinese500 + chinese;
  struct Case {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"short", "refused", 500, "refused"},
      {"empty", "", 500, ""},
      {"exactly the limit", std::string(500, 'a'), 500, std::string(500, 'a')},
      {"one past the limit", std::string(501, 'a'), 500, std::string(500, 'a') + "…"},
      {"200,000 characters", std::string(200000, 'x'), 500, std::string(500, 'x') + "…"},
      {"multi-byte characters count once", chinese500, 500, chinese500},
      {"multi-byte past the limit", chinese501, 500, chinese500 + "…"},
      {"never split a character", "ab" + chinese + "cd", 3, "ab" + chinese + "…"},
      {"stray continuation bytes count one each", std::string(10, '\x80'), 4, std::string(4, '\x80') + "…"},
      {"a truncated character at the cut", "abc\xE4\xB8", 3, "abc…"},
      {"zero keeps nothing", "abc", 0, "…"},
  };
  // boundedText keeps at most limit UTF-8 characters and adds "…" only when something was cut; a
  // stray continuation byte counts as one character, and an incomplete character past the limit is
  // dropped rather than split.
  for (const auto& c : cases) {
    EXPECT_EQ(boundedText(c.text, c.limit), c.expected) << c.name;
  }
  // 600 characters are cut, so kMessageCharacterLimit is below 600.
  EXPECT_EQ(boundedText(std::string(600, 'a')), std::string(kMessageCharacterLimit, 'a') + "…") << "default limit";
}

}  // namespace
}  // namespace zentu
