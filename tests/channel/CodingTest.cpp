// The channel body coding, checked against an independent decoder, and the
// two clients' transport behaviour.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>

#include "channel/core/DecodeGzipBase64.h"
#include "channel/core/NetWorkManager.h"
#include "channel/core/PyxSdpNetTool.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNServerConfig.h"
#include "common/BodyCoding.h"
#include "common/Crypto.h"
#include "common/Gzip.h"
#include "common/StringUtils.h"
#include "tests/channel/ChannelTestSupport.h"

namespace zentu {
namespace {

using test::ScriptedServer;

// Runs the standard-library decoder on a body; its stdout, or "<failed>".
std::string decodeWithPython(const std::string& body) {
  std::string path = Runtime::dataFolder() + "/body.bin";
  // The body is written as binary so the decoder reads the exact bytes that were coded.
  std::ofstream(path, std::ios::binary) << body;
  std::string table(CodeTable::shared().characters());
  std::string quoted;
  // Each single quote becomes '\'' (close the quote, an escaped quote, reopen), so the table
  // passes to the shell as one argument: "a'b" becomes 'a'\''b'.
  for (char c : table) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  std::string cmd = "python3 " ZENTU_CHANNEL_TEST_DIR "/decode_body.py '" + quoted + "' '" + path + "'";
  // popen reads the script's stdout; a non-zero exit gives "<failed>", which can never equal a
  // JSON dump.
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "<failed>";
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  return pclose(p) == 0 ? out : "<failed>";
}

TEST(ChannelCoding, IndependentDecoderReadsExactlyTheParameterTables) {
  // The tables cover Chinese text, an integer value, a quote and a slash that need escaping, and
  // the empty object; the decoder's output must match dump() byte for byte.
  const std::vector<Value> tables = {
      {{"z", "alice"}, {"b", "pw"}, {"c", "3"}, {"d", "1001"}, {"e", "6D92078A-8246-4BA4-AE5B-76104861E7DC"},
       {"f", "77"}, {"x", "2002"}},
      {{"id", "110101199003070000"}, {"r", "张三"}, {"i", "alice"}, {"g", "1001"}},
      {{"z", "alice"}, {"b", "1001"}, {"c", "r1"}, {"d", "Hero"}, {"e", 12}, {"f", "z1"}, {"x", "Zone"},
       {"h", "e\"x/t"}, {"i", "2002"}, {"xh", "sub"}},
      Value::object(),
  };
  for (const Value& params : tables) {
    std::optional<std::string> body = DecodeGzipBase64::codingJSON(params);
    ASSERT_TRUE(body);
    EXPECT_EQ(decodeWithPython(*body), params.dump()) << params.dump();
  }
}

TEST(ChannelCoding, LongJsonIsWrappedAndTheLineBreaksAreCoded) {
  // 100 characters make the JSON longer than 48 bytes, so the Base64 inside the coded body wraps.
  Value params = {{"k", std::string(100, 'a')}};
  std::optional<std::string> body = DecodeGzipBase64::codingJSON(params);
  ASSERT_TRUE(body);
  std::string framed = gzip::uncompress(*body).value();
  // Base64 of > 48 bytes has CR LF after 64 characters: entry 64 is CR (13), 65 LF (10).
  std::vector<std::string> codes;
  // The first and last characters are the frame around the numbers, so they are cut before
  // splitting on '_'.
  std::string inner = framed.substr(1, framed.size() - 2);
  for (std::size_t pos = 0;;) {
    std::size_t next = inner.find('_', pos);
    // When no '_' is left, substr with npos takes the rest, so the last code is kept too.
    codes.push_back(inner.substr(pos, next - pos));
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  const CodeTable& t = CodeTable::shared();
  // More than 66 codes means indices 64 and 65 exist.
  ASSERT_GT(codes.size(), 66u);
  // Each code is the character's value plus the table value at that position; here 13 for CR plus
  // at(64).
  EXPECT_EQ(std::stoi(codes[64]), 13 + t.at(64));
  EXPECT_EQ(std::stoi(codes[65]), 10 + t.at(65));
  EXPECT_EQ(DecodeGzipBase64::decodingJSON(*body), params);
  EXPECT_EQ(decodeWithPython(*body), params.dump());
}

TEST(ChannelCoding, MalformedRepliesDecodeToNothing) {
  std::string notFramed = gzip::compress("hello world").value();
  std::string badNumbers = gzip::compress("x12_ab_13y").value();
  // The bodies fail in different layers: framing but no numbers, numbers that are not numbers,
  // scrambled text that is not JSON, and a gzip stream cut in half.
  std::string notJson = gzip::compress(body::scramble("{not json")).value();
  std::string truncated = DecodeGzipBase64::codingJSON({{"a", 1}}).value();
  truncated.resize(truncated.size() / 2);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},         {"not gzip", "plain text"}, {"gzip of text that is not framed", notFramed},
      {"bad numbers", badNumbers}, {"not json inside", notJson}, {"truncated gzip", truncated},
  };
  for (const auto& [name, bytes] : cases) EXPECT_EQ(DecodeGzipBase64::decodingJSON(bytes), std::nullopt) << name;
}

TEST(ChannelCoding, UnserialisableParametersAreLoggedAndGiveNoBody) {
  test::LogCapture log;
  // \xff\xfe is not valid UTF-8, so the parameters cannot be serialised; coding gives nothing and
  // logs the failure line.
  EXPECT_EQ(DecodeGzipBase64::codingJSON({{"bad", "\xff\xfe"}}), std::nullopt);
  EXPECT_NE(log.all().find("JSON序列化失败----"), std::string::npos);
}

TEST(ChannelCoding, PlainGzipJsonAndHelpers) {
  // pyx_decodingJSON reads gzip of plain JSON, with no code table.
  EXPECT_EQ(DecodeGzipBase64::pyx_decodingJSON(gzip::compress(R"({"a":[1,2]})").value()),
            (Value{{"a", {1, 2}}}));
  EXPECT_EQ(DecodeGzipBase64::pyx_decodingJSON("nope"), std::nullopt);
  // Splitting keeps the three-byte 中 as one entry.
  EXPECT_EQ(DecodeGzipBase64::getArrayFromStr("a中b"), (std::vector<std::string>{"a", "中", "b"}));
  std::vector<std::string> table = DecodeGzipBase64::getArray();
  ASSERT_EQ(table.size(), 64u);
  EXPECT_EQ(table[5], std::string(1, CodeTable::shared().at(5)));
  // Gzip of an empty string gives nothing, while unzipping an empty string gives an empty string.
  EXPECT_EQ(pyxLFCGzipUtillity::gzipData(""), std::nullopt);
  EXPECT_EQ(pyxLFCGzipUtillity::uncompressZippedData(""), std::string());
  EXPECT_EQ(pyxLFCGzipUtillity::uncompressZippedData(pyxLFCGzipUtillity::gzipData("abc").value()), "abc");
}

TEST(EndpointCatalogue, SeventyNineDistinctNamedPaths) {
  // The catalogue has 79 entries, each with a different name.
  EXPECT_EQ(kQNEndpointCount, 79u);
  std::set<std::string> names;
  for (const QNEndpoint& e : kQNEndpointCatalogue) names.insert(e.name);
  EXPECT_EQ(names.size(), 79u);
  EXPECT_STREQ(kQNEndpointCatalogue[0].name, "LoginLastCheckURL");
  EXPECT_STREQ(kQNEndpointCatalogue[78].path, "User/yinsi");
  // LoginURL is relative and joins the server URL with no extra slash.
  EXPECT_EQ(SerVerURL() + LoginURL, std::string(QNServerConfig::kDefaultServerURL) + "login/dologin");
}

TEST(ServerConfig, QNPlistOverridesAndSettersWin) {
  test::GameBundle bundle;
  bundle.qnPlist({{"QUENOR_SERVER_URL", "http://127.0.0.1:9/api"}, {"QUENOR_SIGN_KEY", "k2"}});
  // The plist URL gains a trailing slash ("…/api" becomes "…/api/").
  EXPECT_EQ(SerVerURL(), "http://127.0.0.1:9/api/");
  // The signing key from QN.plist replaces the default one in the MD5 of username, appkey and
  // logintime.
  EXPECT_EQ(QNWebPageSign("u", "1700000000"), md5String("username=u&appkey=k2&logintime=1700000000"));
  // A setter made after the plist was read still wins.
  QNServerConfig::shared().setServerURL("http://127.0.0.1:10/sdkapiv3/");
  EXPECT_EQ(SerVerURL(), "http://127.0.0.1:10/sdkapiv3/");
  // A URL the plist does not set keeps its default.
  EXPECT_EQ(GameBoxDownloadURL(), QNServerConfig::kDefaultBoxDownloadURL);
}

TEST(ServerConfig, SignedPageUsesTheShippedKeyAndTheClock) {
  // With no plist the default key is used, and the login time comes from the clock.
  QNSignedPage page = QNSignPage("alice");
  EXPECT_EQ(page.loginTime, "1700000000");
  EXPECT_EQ(page.sign, md5String("username=alice&appkey=myzntmv@!quk&logintime=1700000000"));
}

// ---- clients --------------------------------------------------------------

TEST(NetWorkManagerTest, ReplyBodyIsSuccessEvenWhenUndecodableAndNoReplyIsFailure) {
  // Any reply body counts as success, even an HTTP 500 with garbage, which arrives as nothing;
  // only a transport failure calls the failure block, here with -1004.
  ScriptedServer server;
  struct Case {
    const char* name;
    HttpResponse reply;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"decoded", ScriptedServer::coded({{"z", 1}}), R"(ok {"z":1})"},
      {"http 500 with garbage", ScriptedServer::raw("oops", 500), "ok nothing"},
      {"empty body", ScriptedServer::raw(""), "ok nothing"},
      {"no reply", ScriptedServer::dropped(), "fail -1004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse reply = c.reply;
    // The reply is copied into the handler, since c is a loop variable; each case replaces the
    // previous case's script for the same path.
    server.on("x/y", [reply](const auto&) { return reply; });
    std::vector<std::string> calls;
    NetWorkManager::sharedInstance().PostCouponURL(
        "x/y", {{"a", 1}},
        [&](const std::optional<Value>& v) { calls.push_back(v ? "ok " + v->dump() : "ok nothing"); },
        [&](const QNNetError& e) { calls.push_back("fail " + std::to_string(e.code)); });
    // Exactly one block must be called for each request.
    ASSERT_TRUE(test::waitFor([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, std::vector<std::string>{c.expected});
  }
}

TEST(PyxSdpNetToolTest, FormPostAndGetCarrySortedEscapedPairs) {
  ScriptedServer server;
  server.on("p/q", [](const auto&) { return ScriptedServer::json({{"a", 1}}); });
  std::vector<Value> got;
  // Pairs go out sorted by key and percent-escaped: b=x%26y before z=1%202.
  PyxSdpNetTool::sharedTool().PostWithURLString("p/q", {{"z", "1 2"}, {"b", "x&y"}},
                                                [&](const Value& v) { got.push_back(v); }, {});
  ASSERT_TRUE(test::waitFor([&] { return got.size() == 1; }));
  HttpRequest post = server.last().raw;
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.body, "b=x%26y&z=1%202");
  EXPECT_EQ(*post.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(got[0], (Value{{"a", 1}}));

  // GET carries the same kind of pairs in the query string of the full URL.
  PyxSdpNetTool::sharedTool().requestWithURLString(SerVerURL() + "p/q", {{"k", "v"}}, PyxSdpNetTool::GET,
                                                   [&](const Value& v) { got.push_back(v); }, {});
  ASSERT_TRUE(test::waitFor([&] { return got.size() == 2; }));
  EXPECT_EQ(server.last().raw.method, "GET");
  EXPECT_EQ(server.last().raw.url, SerVerURL() + "p/q?k=v");
}

TEST(PyxSdpNetToolTest, UnknownMethodSendsNothingAndCallsNothing) {
  ScriptedServer server;
  int calls = 0;
  // 2 is a method the tool does not handle.
  PyxSdpNetTool::sharedTool().requestWithURLString(SerVerURL() + "p/q", {{"k", "v"}}, 2,
                                                   [&](const Value&) { ++calls; }, [&](const QNNetError&) { ++calls; });
  // The main queue runs for 0.2 s, so any delivery would have arrived before the checks.
  MainQueue::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(server.count(), 0u);
}

TEST(PyxSdpNetToolTest, BadRepliesAreFailuresAndLogged) {
  ScriptedServer server;
  struct Case {
    const char* name;
    HttpResponse reply;
    std::string expected;
  };
  // JSON is accepted as application/json or as text/html with a charset; other types and non-JSON
  // bodies fail with 3840, and a 500 fails with -1011 even when its JSON is good.
  const std::vector<Case> cases = {
      {"json", ScriptedServer::json({{"a", 1}}), R"(ok {"a":1})"},
      {"json as text/html", ScriptedServer::json({{"a", 2}}, 200, "text/html; charset=utf-8"), R"(ok {"a":2})"},
      {"not json", ScriptedServer::raw("<html>"), "fail 3840"},
      {"unaccepted type", ScriptedServer::json({{"a", 1}}, 200, "image/png"), "fail 3840"},
      {"server error", ScriptedServer::json({{"a", 1}}, 500), "fail -1011"},
      {"no reply", ScriptedServer::dropped(), "fail -1004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case, so the log check sees only that case's lines.
    test::LogCapture log;
    HttpResponse reply = c.reply;
    server.on("p/q", [reply](const auto&) { return reply; });
    std::vector<std::string> calls;
    PyxSdpNetTool::sharedTool().PostWithURLString(
        "p/q", Value::object(), [&](const Value& v) { calls.push_back("ok " + v.dump()); },
        [&](const QNNetError& e) { calls.push_back("fail " + std::to_string(e.code)); });
    ASSERT_TRUE(test::waitFor([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, std::vector<std::string>{c.expected});
    // Every failure also logs an "error = " line.
    if (c.expected.rfind("fail", 0) == 0) {
      EXPECT_NE(log.all().find("error = "), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zentu
