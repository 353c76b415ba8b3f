/*
 * Runs the codec program as a child process, with arguments and standard input, and checks its
 * output against the library's body coding. The decode command turns a coded body, plain or gzip,
 * into indented or compact JSON, and encode goes the other way. The --table option prints the code
 * table one character per line, and --table-file or --table-chars swap in another table for every
 * command. A failing run must leave standard output empty and name the problem on standard error,
 * exiting 1 for bad input and 2 for bad usage.
 */
#include <gtest/gtest.h>

#include "common/BodyCoding.h"
#include "common/Gzip.h"
#include "tests/common/TestTools.h"

namespace zentu {
namespace {

using testing::run;

// The program's path comes from a build definition, so the tests run whichever binary the build
// produced.
const std::string kCodec = ZENTU_CODEC_PROGRAM;

// Holds the same characters as the shipped table in reverse order, so it loads as a valid table
// but codes every body differently from the shipped one.
const std::string kReversedTable = [] {
  std::string t = CodeTable::kShipped;
  return std::string(t.rbegin(), t.rend());
}();

TEST(CodecTool, DecodesPublisherAndChannelBodiesIntoJson) {
  Value v = {{"z", 1}, {"name", "玩家"}, {"pad", std::string(100, 'p')}};
  auto publisher = run({kCodec, "decode"}, body::encode(v) + "\n");
  ASSERT_EQ(publisher.status, 0) << publisher.err;
  // Plain decode indents by two and ends with one newline, and the newline after the coded body on
  // input is accepted; with --compact, as below, the JSON is printed on one line.
  EXPECT_EQ(publisher.out, v.dump(2) + "\n") << "keys in the body's order";
  auto channel = run({kCodec, "decode", "--gzip", "--compact"}, *body::encodeGzip(v));
  ASSERT_EQ(channel.status, 0) << channel.err;
  EXPECT_EQ(channel.out, v.dump() + "\n");
}

TEST(CodecTool, EncodesJsonIntoBodiesTheLibraryDecodes) {
  std::string json = R"({ "b": [1, 2], "a": "x" })";
  auto publisher = run({kCodec, "encode"}, json);
  ASSERT_EQ(publisher.status, 0) << publisher.err;
  EXPECT_EQ(publisher.out, body::encode(Value::parse(json)));
  auto channel = run({kCodec, "encode", "--gzip"}, json);
  ASSERT_EQ(channel.status, 0) << channel.err;
  EXPECT_EQ(body::decodeGzip(channel.out), Value::parse(json));
}

TEST(CodecTool, PrintsTheTableInUseOnePerLine) {
  auto shipped = run({kCodec, "--table"});
  ASSERT_EQ(shipped.status, 0);
  std::string expected;
  // Each table character is followed by a newline, so the expected text is twice as long as the
  // table.
  for (char c : std::string(CodeTable::kShipped)) expected += std::string(1, c) + "\n";
  EXPECT_EQ(shipped.out, expected);

  std::string file = testing::writeTempFile("table.txt", shipped.out);
  auto fromPrinted = run({kCodec, "--table", "--table-file", file});
  EXPECT_EQ(fromPrinted.out, expected) << "what --table prints loads back";
  auto fromChars = run({kCodec, "--table", "--table-chars", kReversedTable});
  ASSERT_EQ(fromChars.status, 0);
  // Only the first four bytes are compared: the table's first two characters, each followed by a
  // newline, are enough to show that the reversed order took effect.
  EXPECT_EQ(fromChars.out.substr(0, 4), std::string(1, kReversedTable[0]) + "\n" + kReversedTable[1] + "\n");
}

TEST(CodecTool, AnotherTableCodesAndDecodesWithThatTable) {
  std::string file = testing::writeTempFile("table.txt", kReversedTable + "\n");
  auto coded = run({kCodec, "encode", "--table-file", file}, "{\"k\":1}");
  ASSERT_EQ(coded.status, 0) << coded.err;
  EXPECT_EQ(coded.out, body::scramble("{\"k\":1}", CodeTable(kReversedTable)));
  EXPECT_EQ(run({kCodec, "decode", "--table-file", file, "--compact"}, coded.out).out, "{\"k\":1}\n");
  // A body coded under another table fails to decode under the shipped one with input status 1.
  EXPECT_EQ(run({kCodec, "decode"}, coded.out).status, 1) << "not under the shipped table";
}

TEST(CodecTool, BadInputAndUsageGiveAMessageAndAFailingStatus) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    const char* message;
  };
  // Each case gives the arguments after the program, the standard input, the expected exit status
  // and a fragment that standard error must contain.
  std::vector<Case> cases = {
      {{"decode"}, "", 1, "no input"},
      {{"decode"}, "x12_34_zz_9y", 1, "not a coded body"},
      {{"decode"}, *body::encodeGzip({{"a", 1}}), 1, "not a coded body"},
      {{"decode", "--gzip"}, body::encode({{"a", 1}}), 1, "not a complete gzip stream"},
      {{"decode"}, body::scramble("{\"a\":"), 1, "not to JSON"},
      {{"encode"}, "{\"a\":", 1, "not JSON"},
      {{"encode", "--table-chars", "abc"}, "{}", 1, "64 distinct"},
      {{"encode", "--table-file", "/nonexistent/table"}, "{}", 1, "cannot read"},
      {{}, "", 2, "usage"},
      {{"frobnicate"}, "", 2, "unknown argument"},
      {{"decode", "--table-file"}, "", 2, "needs a value"},
      {{"--table", "decode"}, "", 2, "takes no command"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {kCodec};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = run(argv, c.input);
    EXPECT_EQ(r.status, c.status) << c.message;
    // Failures must print nothing to standard output, not even a partial result.
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace zentu
