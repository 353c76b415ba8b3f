// A hostile or broken channel server: replies nested 100,000 levels deep,
// long messages, deep structure written as text and fields of the wrong JSON
// type, through the login and pay calls and the in-process transport. On a
// thread with a 1 MB stack, each call ends in its failure callback with the
// documented text.
#include <gtest/gtest.h>

#include "channel/core/DecodeGzipBase64.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNLoginAPI.h"
#include "channel/core/QNPayAPI.h"
#include "channel/core/ShareVale.h"
#include "common/BodyCoding.h"
#include "tests/channel/ChannelTestSupport.h"
#include "tests/support/SmallStack.h"

namespace zentu {
namespace {

using test::ScriptedServer;
using Fail = std::function<void(const std::string&)>;

// Builds depth opening brackets followed by depth closing brackets, so nested(3) is "[[[]]]". The
// result is valid JSON nested exactly depth levels, 2 × depth characters long.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A coded channel reply of any JSON text.
HttpResponse codedText(const std::string& json) {
  // Produces the coded transport shape from raw text rather than from a Value, so text of any
  // depth reaches the client unchanged. It scrambles, then gzips; value_or("") sends an empty body
  // if gzipData yields nothing.
  return ScriptedServer::raw(pyxLFCGzipUtillity::gzipData(body::scramble(json)).value_or(""));
}

// Longer than any screen cuts to, and (as text) deeper than a 1 MB stack takes
// recursively; kept moderate so that decoding stays quick under the sanitizers.
const std::string kLongMessage(20000, 'x');
// Ten thousand levels, sent only as the content of a string field, so the decoder sees one long
// string. Calls that read the message must hand this text back unchanged.
const std::string kDeepAsText = nested(10000);
// One hundred thousand levels placed as real structure in the reply. Each call must end with its
// undecodableText rather than walking the whole depth.
const std::string kDeepText = nested(100000);

// One row per API call under test. start routes both the API's success and its failure into the
// single Fail it is given, so every outcome arrives as one string to compare.
struct Call {
  const char* name;
  const char* path;
  bool plain;            // a plain JSON reply (no coding)
  const char* msgKey;    // where a refusal's message is read; nullptr for a fixed text
  const char* fixedText;  // the refusal text when msgKey is nullptr
  // The failure text expected when the reply cannot be decoded at all. It is "" for most calls,
  // kServerError for the SMS call and the fixed text for notice and role report.
  const char* undecodableText;
  std::function<void(Fail)> start;  // calls the API; success records "success"
};

// SetUp writes the bundle keys and seeds a user name and login token in the ShareVale singleton
// before each test, since the calls read them when building requests.
class HostileChannelReplyTest : public ::testing::Test {
 public:
  void SetUp() override {
    bundle.qnPlist({{"QUENOR_APPKEY", "key"}, {"QUENOR_GAMEID", "1001"}, {"QUENOR_APPID", "2002"},
                    {"QUENOR_AGENT", "77"}});
    ShareVale& sv = ShareVale::sharedInstance();
    sv.setUserName(std::string("alice"));
    sv.setLoginToken(std::string("tok-1"));
  }
  test::GameBundle bundle;
  ScriptedServer server;
};

TEST_F(HostileChannelReplyTest, EveryCallEndsInItsFailureCallback) {
  // Turns a Fail into a success callback taking any argument type that reports "success". An
  // unexpected success therefore shows up as a string mismatch instead of a missing callback.
  auto succeeded = [](Fail f) { return [f](const auto&) { f("success"); }; };
  const std::vector<Call> calls = {
      {"password login", LoginURL, false, "x", nullptr, "",
       [&](Fail f) { QNLoginAPI::LonginWithUsername("bob", "pw", succeeded(f), [f](auto& m, auto&) { f(m); }); }},
      {"token login", QuickLoginURL, false, "x", nullptr, "",
       [&](Fail f) { QNLoginAPI::doNoPwdLoginWithSuccess(succeeded(f), [f](auto& m, auto&) { f(m); }); }},
      {"SMS code", SdkYzmURL, true, "b", nullptr, QNLoginAPI::kServerError,
       [&](Fail f) { QNLoginAPI::getSdkCodeWithNumber("13800000000", "alice", "1", succeeded(f), f); }},
      {"register", RegisterURL, false, "d", nullptr, "",
       [&](Fail f) { QNLoginAPI::registerNewWithUsername("bob", "pw", succeeded(f), f); }},
      {"real name", PostRealNameURL, false, "b", nullptr, "",
       [&](Fail f) { QNLoginAPI::postRealNameToServerWithRealName("张三", "110101199003070000", succeeded(f), f); }},
      {"notice", NewNoticeURL, false, nullptr, "获取失败", "获取失败",
       [&](Fail f) { QNLoginAPI::GetNoticeWithSuccess(succeeded(f), [f](auto& m, auto&) { f(m); }); }},
      {"role report", ChangeRoleinfo, false, nullptr, "信息错误", "信息错误",
       [&](Fail f) { QNLoginAPI::SetRoleInfoWithInfoDic({{"roleId", "r1"}}, [f] { f("success"); }, f); }},
      {"game purchase", CommonPayURL, false, "msg", nullptr, "",
       [&](Fail f) {
         QNPayAPI::doCommonPayWithMoney({.money = "6", .realMoney = "6", .payType = "1", .cid = "",
                                         .orderNumber = "o1", .roleId = "r1", .serverId = "s1", .productName = "Gems",
                                         .productDesc = "60 Gems", .cpExtend = "", .sign = "sign"},
                                        succeeded(f), f);
       }},
      {"wallet top-up", SuUserWalletURL, false, "b", nullptr, "",
       [&](Fail f) { QNPayAPI::doBuyWalletWithMoney("30", "zfb", succeeded(f), f); }},
      {"pay records", OrderRecordURL, false, "b", nullptr, "",
       [&](Fail f) { QNPayAPI::payRecordsWithStatus("1", "1", succeeded(f), f); }},
      {"pay ways", GetPayWayURL, false, "msg", nullptr, "",
       [&](Fail f) { QNPayAPI::GetPayWayssuccess(succeeded(f), f); }},
  };
  // The same non-string message as a Value and as its compact JSON text. Calls that read the
  // message from the reply are expected to pass back that text.
  const Value wrongTypedMessage = {{"m", {1, "two"}}};
  const std::string wrongTypedText = R"({"m":[1,"two"]})";
  struct Reply {
    const char* name;
    std::function<HttpResponse(bool plain)> make;
    std::function<std::string(const Call&)> expected;
  };
  // A single refusal reply with z, a and code all 0 and the same message under x, b, d and msg.
  // One reply thus serves every call, whichever key it checks for status or reads for the message.
  auto refusal = [](const Value& message) {
    Value r = {{"z", 0}, {"a", 0}, {"code", 0}};
    for (const char* k : {"x", "b", "d", "msg"}) r[k] = message;
    return r;
  };
  // Chooses the reply shape the call expects: plain JSON for calls with plain set, coded
  // otherwise.
  auto reply = [](const Value& v, bool plain) { return plain ? ScriptedServer::json(v) : ScriptedServer::coded(v); };
  const std::vector<Reply> replies = {
      {"100,000 levels deep",
       [&](bool plain) {
         // The deep array is spliced in as text next to status keys set to 1, so depth is the only
         // thing wrong with this reply.
         std::string text = R"({"z":1,"a":1,"code":1,"c":)" + kDeepText + "}";
         // Plain calls get the raw text as application/json with status 200; the others get it
         // scrambled and gzipped.
         return plain ? ScriptedServer::raw(text, 200, "application/json") : codedText(text);
       },
       [](const Call& c) { return std::string(c.undecodableText); }},
      {"a 20,000-character message", [&](bool plain) { return reply(refusal(kLongMessage), plain); },
       [](const Call& c) { return c.msgKey ? kLongMessage : std::string(c.fixedText); }},
      {"deep structure as text in the message", [&](bool plain) { return reply(refusal(kDeepAsText), plain); },
       [](const Call& c) { return c.msgKey ? kDeepAsText : std::string(c.fixedText); }},
      {"status and message of the wrong types",
       [&](bool plain) {
         // Every status key has the wrong type here (an array, an object and null), and the
         // message is an array. Each call must still fail, and those reading the message return
         // wrongTypedText.
         Value r = refusal(wrongTypedMessage);
         r["z"] = {1};
         r["a"] = {{"a", 1}};
         r["code"] = nullptr;
         return reply(r, plain);
       },
       [&](const Call& c) { return c.msgKey ? wrongTypedText : std::string(c.fixedText); }},
  };

  // The whole loop runs inside runOnSmallStack, and the ASSERT_TRUE on its result also catches the
  // case where the helper itself reports failure.
  ASSERT_TRUE(test::runOnSmallStack([&] {
    for (const auto& r : replies) {
      // Both shapes are built once per reply and shared by all eleven calls.
      const HttpResponse codedReply = r.make(false), plainReply = r.make(true);
      for (const auto& c : calls) {
        SCOPED_TRACE(std::string(r.name) + " / " + c.name);
        const HttpResponse& response = c.plain ? plainReply : codedReply;
        // The handler captures the response by value, so it keeps its own copy once registered
        // with the server.
        server.on(c.path, [response](const test::SeenRequest&) { return response; });
        std::vector<std::string> outcomes;
        c.start([&outcomes](const std::string& m) { outcomes.push_back(m); });
        // Waits only for the first outcome. Draining the main queue afterwards lets a late second
        // callback land before the size check.
        ASSERT_TRUE(test::waitFor([&] { return !outcomes.empty(); })) << "no callback";
        MainQueue::main().runUntilIdle();
        ASSERT_EQ(outcomes.size(), 1u);
        // Compared with == instead of EXPECT_EQ so a failure prints only the first 80 characters,
        // not a 20,000-character message.
        EXPECT_TRUE(outcomes[0] == r.expected(c)) << outcomes[0].substr(0, 80);
      }
    }
  }));
}

}  // namespace
}  // namespace zentu
