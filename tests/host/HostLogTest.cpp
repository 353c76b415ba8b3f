// The host log's masking and cuts: secrets masked at any depth without
// recursion, JSON text in a string masked inside, long text cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/BoundedText.h"
#include "host/HostLog.h"
#include "platform/Log.h"
#include "tests/support/SmallStack.h"

namespace zentu {
namespace {

TEST(HostLog, MasksSecretsAtAnyDepthOnASmallStack) {
  // {"a":[{"a":[ ... {"token":"tok","name":"n"} ... ]}]}, 5,000 objects deep (1,000 overflow
  // a 1 MB stack when walked recursively).
  const std::size_t depth = 5000;
  // Starts from the innermost object. Each pass moves the current value into a one-element array
  // under "a" of a new outer object, so after the loop v is 5,000 objects deep with the secret at
  // the bottom.
  Value v = {{"token", "tok"}, {"name", "n"}};
  for (std::size_t i = 0; i < depth; ++i) {
    Value outer = Value::object();
    outer["a"] = Value::array();
    outer["a"].push_back(std::move(v));
    v = std::move(outer);
  }
  std::string logged;
  // Both masked() and text() run inside the small-stack body, so a recursive walk in either one
  // would overflow here instead of passing.
  ASSERT_TRUE(test::runOnSmallStack([&] {
    Value m = hostlog::masked(v);
    const Value* inner = &m;
    // Walks down the same "a"[0] chain that the loop built. The is_object guard stops the walk
    // early instead of indexing past the bottom if masking changed the shape.
    for (std::size_t i = 0; i < depth && inner->is_object(); ++i) inner = &(*inner)["a"][0];
    EXPECT_EQ(*inner, (Value{{"token", "***"}, {"name", "n"}}));
    logged = hostlog::text(v);
  }));
  // logged was filled through the by-reference capture, so it is checked after the small-stack
  // run. The masked innermost object must appear in it and the raw "tok" value must not.
  EXPECT_NE(logged.find(R"({"token":"***","name":"n"})"), std::string::npos);
  EXPECT_EQ(logged.find("\"tok\""), std::string::npos);
}

TEST(HostLog, JsonTextInAStringIsMaskedInsideAndLongTextIsCut) {
  struct Case {
    const char* name;
    Value value;
    std::string expected;  // hostlog::text
  };
  const std::string longText(3000, 'x');
  // 100 opening brackets followed by 100 closing ones.
  const std::string deepText = std::string(100, '[') + std::string(100, ']');
  const std::vector<Case> cases = {
      {"JSON in a string", {{"extrasparams", R"({"sign":"s1","username":"u"})"}},
       R"({"extrasparams":"{\"sign\":\"***\",\"username\":\"u\"}"})"},
      {"only one level of JSON in a string", {{"e", R"({"x":"{\"pwd\":\"p\"}"})"}},
       R"({"e":"{\"x\":\"{\\\"pwd\\\":\\\"p\\\"}\"}"})"},
      {"text too deep to be JSON stays text", {{"e", deepText}}, R"({"e":")" + deepText + R"("})"},
      {"a long string is cut", {{"b", longText}}, R"({"b":")" + boundedText(longText) + R"("})"},
      {"secrets of any type", {{"password", 123456}, {"idcard", nullptr}, {"id_card", "x"}},
       R"({"password":"***","idcard":"","id_card":"***"})"},
      {"the real-name request's identity number", {{"name", "张三"}, {"id", "11010519491231002X"}},
       R"({"name":"张三","id":"***"})"},
  };
  // Streaming c.name labels whichever case failed.
  for (const auto& c : cases) EXPECT_EQ(hostlog::text(c.value), c.expected) << c.name;

  std::vector<std::string> lines;
  // setLogSink returns the sink it replaced, which is put back right after the call so later tests
  // log where they did before.
  LogSink previous = setLogSink([&](std::string_view l) { lines.emplace_back(l); });
  hostlog::line(std::string(100000, 'y'));
  setLogSink(previous);
  ASSERT_EQ(lines.size(), 1u);
  // The prefix is added before the cut, so the expected line is the 100,009-character prefixed
  // text cut to 4000 by boundedText.
  EXPECT_EQ(lines[0], boundedText("ZentuLog:" + std::string(100000, 'y'), 4000));
}

}  // namespace
}  // namespace zentu
