// What the publisher client puts on the wire, and how replies come back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "common/BodyCoding.h"
#include "host/ZentuApi.h"
#include "host/ZentuSDK.h"
#include "host/ZentuSDKGameConfig.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"

using namespace zentu;
using namespace zentu::hosttest;

namespace {

// Key order on the wire is not significant.
nlohmann::json unordered(const Value& v) { return nlohmann::json::parse(v.dump()); }

// Fills every role field with a distinct value so each expected parameter below traces back to one
// field; serverName is non-ASCII to cover multibyte text.
ZentuSDKGameRoleInfo fullRole() {
  ZentuSDKGameRoleInfo r;
  r.serverId = "s1";
  r.serverName = "一区";
  r.gameRoleName = "Knight";
  r.gameRoleID = "r42";
  r.gameRoleGender = "m";
  r.gameUserBalance = "300";
  r.vipLevel = "3";
  r.gameUserLevel = "7";
  r.partyName = "Guild";
  r.partyId = "g9";
  r.creatTime = "1699999999";
  r.fightPower = "12000";
  r.professionId = "p2";
  r.profession = "Mage";
  r.friendlist = "[]";
  r.partyRoleId = "pr1";
  r.partyRoleName = "Leader";
  return r;
}

// Fills every order field; amount and price are floats, so the tables also check how 0.99f is
// rendered: the string "0.99" for the publisher order and coin payment, the number 0.99 for the
// WeChat payment.
ZentuSDKPayOrderInfo fullOrder() {
  ZentuSDKPayOrderInfo o;
  o.goodsID = "gems60";
  o.productName = "Gems";
  o.cpOrderID = "cp-0001";
  o.count = 1;
  o.amount = 0.99f;
  o.extrasParams = "{\"k\":1}";
  o.price = 0.99f;
  o.productDesc = "60 gems";
  o.quantifier = "个";
  return o;
}

// One request per case: call issues it with the given callback, path is appended to the base
// address, and expected is the full decoded parameter table.
struct ApiCase {
  std::string name;
  std::function<void(ZentuNetBlock)> call;
  std::string path;
  Value expected;
};

// Builds the table shared by the first two tests. Values such as "IDFA-TEST", "1001", "u-77" and
// "zt_1001" are passed by no case; they come from the state SetUp establishes, so a change there
// changes these expectations.
std::vector<ApiCase> everyCall() {
  const auto role = fullRole();
  const auto order = fullOrder();
  // rzstatus is the integer 1 here but appears as "1" inside the extrasparams string below, so the
  // login call is expected to stringify the channel extras before serialising them.
  const Value ext = {{"logintime", "1700000000"}, {"username", "qn_player"}, {"sign", "chan-sign"}, {"rzstatus", 1}};
  // The two payment cases share these keys and differ only in z, p and b; y is the order id passed
  // as an argument and x the role id.
  Value miniPay = {{"xx", "1"}, {"c", "IDFA-TEST"}, {"d", "1001"}, {"e", "cps001"}, {"f", "u-77"}, {"x", "r42"},
                   {"y", "my-9"}, {"j", "1001"},    {"k", "Gems"}, {"h", "s1"},     {"l", "60 gems"}, {"os", "ios"}};
  Value coin = miniPay;
  coin["z"] = "ZTb";
  coin["p"] = "0.99";
  coin["b"] = "0.99";
  // The WeChat payment keeps p and b numeric while the coin payment sends strings; the comparison
  // in the first test treats 0.99 and "0.99" as different values.
  Value wx = miniPay;
  wx["z"] = "wx";
  wx["p"] = 0.99;
  wx["b"] = 0.99;
  // Login and registration send this same table, including the password with its space unchanged.
  const Value account = {{"z", "player1"}, {"b", "pa ss"},  {"c", "3"},     {"d", "1001"},
                         {"e", "IDFA-TEST"}, {"f", "cps001"}, {"x", "1001"}};
  return {
      {"publisher login", [ext](ZentuNetBlock b) { ZentuApi::ZT_gameLogin("qn_player", ext, b); },
       "/sdkstandard/login/index",
       {{"username", "qn_player"},
        {"imeil", "IDFA-TEST"},
        {"gameid", "1001"},
        {"extrasparams", R"({"logintime":"1700000000","username":"qn_player","sign":"chan-sign","rzstatus":"1"})"},
        {"age", ""},
        {"channelname", "cps001"},
        {"os", "ios"}}},
      {"role report", [role](ZentuNetBlock b) { ZentuApi::ZT_updateRoleInfo(role, b); }, "/sdkstandard/role/index",
       {{"username", "zt_1001"},     {"gameid", "1001"},         {"channelname", "cps001"}, {"roleid", "r42"},
        {"serverid", "s1"},          {"servername", "一区"},     {"rolename", "Knight"},    {"rolelevel", "7"},
        {"viplevel", "3"},           {"partyid", "g9"},          {"partyname", "Guild"},    {"rolegender", "m"},
        {"rolebalance", "300"},      {"rolepower", "12000"},     {"professionid", "p2"},    {"profession", "Mage"},
        {"friendlist", "[]"},        {"partyroleid", "pr1"},     {"partyrolename", "Leader"},
        {"rolecdt", "1699999999"},   {"imeil", "IDFA-TEST"}}},
      {"publisher order", [role, order](ZentuNetBlock b) { ZentuApi::ZT_payOrderInfo(order, role, b); },
       "/sdkstandard/pay/indexnew",
       {{"roleid", "r42"},        {"serverid", "s1"},       {"servername", "一区"},  {"rolename", "Knight"},
        {"rolelevel", "7"},       {"viplevel", "3"},        {"partyname", "Guild"}, {"cporderid", "cp-0001"},
        {"amount", "0.99"},       {"count", "1"},           {"imeil", "IDFA-TEST"}, {"rolebalance", "300"},
        {"extrasparams", "{\"k\":1}"}, {"goodsid", "gems60"}, {"goodsname", "Gems"}, {"os", "ios"},
        {"username", "zt_1001"},  {"gameid", "1001"},       {"channelname", "cps001"}}},
      {"account login", [](ZentuNetBlock b) { ZentuApi::ZT_chanelLogin("player1", "pa ss", b); },
       "/sdkmini/login/dologin", account},
      {"account registration", [](ZentuNetBlock b) { ZentuApi::ZT_channelRegiser("player1", "pa ss", b); },
       "/sdkmini/login/register", account},
      {"real-name check", [](ZentuNetBlock b) { ZentuApi::ZT_channelReal("张三", "11010519491231002X", b); },
       "/sdkmini/login/idcheck", {{"i", "u-77"}, {"g", "1001"}, {"id", "11010519491231002X"}, {"r", "张三"}}},
      {"account role report", [role](ZentuNetBlock b) { ZentuApi::ZT_channelUpdateRoleInfo(role, b); },
       "/sdkmini/User/setRole",
       {{"z", "u-77"}, {"b", "1001"}, {"c", "r42"}, {"d", "Knight"}, {"e", "7"}, {"f", "s1"}, {"x", "一区"},
        {"h", "扩展参数"}, {"i", "1001"}}},
      {"platform-coin payment",
       [role, order](ZentuNetBlock b) { ZentuApi::ZT_channelPayOrderInfo(order, role, "my-9", b); },
       "/sdkmini/ttbpay/ttbnew", coin},
      {"WeChat H5 payment",
       [role, order](ZentuNetBlock b) { ZentuApi::ZT_channelWxPayWithPayOrderInfo(order, role, "my-9", b); },
       "/sdkmini/wxh5/h5pay", wx},
      {"platform-coin balance", [](ZentuNetBlock b) { ZentuApi::ZT_channelCheckMoneyBlock(b); },
       "/sdkmini/pay/getPayWay", {{"zz", "u-77"}, {"z", "1001"}, {"b", "1001"}, {"bb", "cps001"}}},
  };
}

// Each test starts from a signed-in publisher user behind a scripted transport, so every request
// can be captured and every reply chosen.
class ZentuApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The transport is installed before init and login so that the requests they make also go
    // through the script.
    transport = std::make_shared<ScriptedTransport>();
    HttpTransport::setShared(transport);
    // This stored value appears in the tables under imeil, c or e.
    UserDefaults::standard().setString("ZentuPlatformSysIDFA", "IDFA-TEST");
    // Appears in the account-side tables under f, i, z or zz.
    ZentuSDKGameConfig::setSdkUid("u-77");
    // A signed-in publisher user, through the facade as a game gets one.
    channel = std::make_shared<ScriptedChannel>();
    ZentuSDK::defaultInstance().setChannel(channel);
    setReachability(2);
    // The game id from this config is the "1001" seen under several keys in the tables; init has
    // to succeed before login is attempted.
    ASSERT_EQ(ZentuSDK::defaultInstance().initWithConfig(std::make_shared<ZentuSDKInitConfig>(ZentuSDKInitConfig{"1001"})), 0);
    MainQueue::main().runUntilIdle();
    // The login reply has to be scripted before login() runs; its username zt_1001 becomes the
    // user id asserted below and the username in later requests.
    transport->script[ZentuApi::kGameLoginPath] = {
        ScriptedReply::coded({{"a", 1}, {"c", {{"username", "zt_1001"}, {"token", "t"}, {"logintime", "1"}}}})};
    ASSERT_EQ(ZentuSDK::defaultInstance().login(), 0);
    // The channel side completes first, then draining the queue sends the publisher login request
    // and delivers its scripted reply.
    channel->succeedLogin();
    MainQueue::main().runUntilIdle();
    ASSERT_EQ(ZentuSDK::defaultInstance().userId(), "zt_1001");
    // Requests made during setup are dropped so each test counts only its own.
    transport->seen.clear();
  }
  // Clearing the shared transport keeps later tests from reaching this fixture's script.
  void TearDown() override { HttpTransport::setShared(nullptr); }

  std::shared_ptr<ScriptedTransport> transport;
  std::shared_ptr<ScriptedChannel> channel;
};

// Each case must produce exactly one request: a POST to the default base address plus its path,
// with a text/html content type, a 15 second timeout, and a body the transport could decode back
// into params.
TEST_F(ZentuApiTest, EveryCallIsACodedPostWithExactlyItsParameters) {
  for (const auto& c : everyCall()) {
    SCOPED_TRACE(c.name);
    transport->seen.clear();
    // An empty callback: only the outgoing request is checked here.
    c.call({});
    ASSERT_EQ(transport->seen.size(), 1u);
    const HttpRequest& request = transport->seen[0].request;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "http://127.0.0.1:8600" + c.path);
    ASSERT_NE(request.header("Content-Type"), nullptr);
    EXPECT_EQ(*request.header("Content-Type"), "text/html");
    EXPECT_EQ(request.timeoutSeconds, 15.0);
    ASSERT_TRUE(transport->seen[0].params.has_value()) << request.body;
    // Both sides go through unordered, so key order does not matter but value types do.
    EXPECT_EQ(unordered(*transport->seen[0].params), unordered(c.expected));
  }
}

// Checks the coding against a separate Python decoder: the code table and each case's body are
// written to files, the script decodes them, and its output lines must match the expected tables
// in case order.
TEST_F(ZentuApiTest, AnIndependentDecoderReadsTheSameParameterTables) {
  const auto cases = everyCall();
  std::string folder = Runtime::dataFolder();
  std::string tablePath = folder + "/table.txt";
  std::string bodiesPath = folder + "/bodies.txt";
  {
    // The inner block closes both streams, which flushes them, before the script opens the files;
    // binary mode keeps the coded bytes exactly as written.
    std::ofstream table(tablePath, std::ios::binary);
    table << CodeTable::shared().characters();
    std::ofstream bodies(bodiesPath, std::ios::binary);
    for (const auto& c : cases) {
      transport->seen.clear();
      c.call({});
      ASSERT_EQ(transport->seen.size(), 1u);
      // One body per line, in case order, which is how the script's output lines are matched back
      // to cases.
      bodies << transport->seen[0].request.body << "\n";
    }
  }
  std::string command =
      "python3 '" ZENTU_HOST_TEST_DIR "/decode_publisher_body.py' '" + tablePath + "' '" + bodiesPath + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // A non-zero exit status fails the test and shows whatever the script printed.
  ASSERT_EQ(::pclose(pipe), 0) << output;

  std::istringstream lines(output);
  std::string line;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(std::getline(lines, line));
    // A line beginning with ERROR is the script reporting a body it could not decode.
    ASSERT_NE(line.rfind("ERROR", 0), 0u) << line;
    EXPECT_EQ(nlohmann::json::parse(line), unordered(c.expected));
  }
}

// A body is framed by one character at each end and holds '_'-separated numbers, each a character
// plus the table entry at its position; a long role report produces Base64 with line breaks, and
// those CR and LF characters are coded the same way.
TEST_F(ZentuApiTest, LongBodiesCodeTheirLineBreaksLikeAnyOtherCharacter) {
  ZentuApi::ZT_updateRoleInfo(fullRole(), {});
  ASSERT_EQ(transport->seen.size(), 1u);
  const std::string& framed = transport->seen[0].request.body;
  ASSERT_GT(framed.size(), 2u);
  std::vector<int> parts;
  // Drops the framing character at each end before splitting on '_'.
  std::istringstream in(framed.substr(1, framed.size() - 2));
  for (std::string part; std::getline(in, part, '_');) parts.push_back(std::stoi(part));
  const auto& table = CodeTable::shared();
  ASSERT_GT(parts.size(), 66u);
  // Base64 line 1 is characters 0..63; CR LF follow at 64 and 65 and take table entries 0 and 1.
  EXPECT_EQ(parts[64], '\r' + table.at(0));
  EXPECT_EQ(parts[65], '\n' + table.at(1));
  // The second Base64 line occupies positions 66..129, so its CR lands at 64 + 66 = 130 and is
  // offset by table entry 130.
  EXPECT_EQ(parts[64 + 66], '\r' + table.at(130));
}

// Default-constructed records leave their fields unset; only keys filled from SDK state, from the
// call's own arguments or constants, and from numeric order fields such as amount and count
// remain.
TEST_F(ZentuApiTest, AbsentRecordFieldsLeaveTheirKeysOut) {
  struct Case {
    const char* name;
    std::function<void()> call;
    std::vector<std::string> keys;
  };
  const ZentuSDKGameRoleInfo role;
  const ZentuSDKPayOrderInfo order;
  const std::vector<Case> cases = {
      {"role report", [&] { ZentuApi::ZT_updateRoleInfo(role, {}); },
       {"channelname", "gameid", "imeil", "username"}},
      {"publisher order", [&] { ZentuApi::ZT_payOrderInfo(order, role, {}); },
       {"amount", "channelname", "count", "gameid", "imeil", "os", "username"}},
      {"platform-coin payment", [&] { ZentuApi::ZT_channelPayOrderInfo(order, role, "my-9", {}); },
       {"b", "c", "d", "e", "f", "j", "os", "p", "xx", "y", "z"}},
      {"account role report", [&] { ZentuApi::ZT_channelUpdateRoleInfo(role, {}); }, {"b", "h", "i", "z"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    transport->seen.clear();
    c.call();
    ASSERT_EQ(transport->seen.size(), 1u);
    std::vector<std::string> keys;
    for (auto it = transport->seen[0].params->begin(); it != transport->seen[0].params->end(); ++it)
      keys.push_back(it.key());
    // Sorted so the comparison with the alphabetical expected lists does not depend on iteration
    // order.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keys);
  }
  // An empty string is a value, not an absence.
  ZentuSDKGameRoleInfo blank;
  // Assigning an empty string sets the field, so servername has to be present as "" rather than
  // left out.
  blank.serverName = "";
  transport->seen.clear();
  ZentuApi::ZT_updateRoleInfo(blank, {});
  EXPECT_EQ((*transport->seen[0].params)["servername"], "");
}

// A reply is never delivered inside the call; once the queue drains, the callback runs once on the
// main thread. A coded reply arrives decoded with no error, an uncoded or empty body gives no
// reply and no error, and a transport failure gives an empty object plus an error.
TEST_F(ZentuApiTest, RepliesArriveOnceOnTheMainQueueAsReplyOrAbsenceOrEmptyWithError) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::optional<Value> expectedReply;
    bool expectError;
  };
  const std::vector<Case> cases = {
      {"decodable", ScriptedReply::coded({{"a", 1}, {"b", "ok"}}), Value{{"a", 1}, {"b", "ok"}}, false},
      {"not coded", ScriptedReply::garbage("<html>502</html>"), std::nullopt, false},
      {"empty body", ScriptedReply::garbage(""), std::nullopt, false},
      {"transport failure", ScriptedReply::failure(), Value::object(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The script is keyed by path and replaced each round, so each case gets only its own reply.
    transport->script[ZentuApi::kRolePath] = {c.reply};
    int calls = 0;
    std::optional<Value> got;
    std::optional<ZentuNetError> error;
    ZentuApi::ZT_updateRoleInfo(fullRole(), [&](const std::optional<Value>& reply,
                                                const std::optional<ZentuNetError>& err) {
      EXPECT_TRUE(MainQueue::main().isMainThread());
      ++calls;
      got = reply;
      error = err;
    });
    EXPECT_EQ(calls, 0) << "never inside the call";
    MainQueue::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, c.expectedReply);
    EXPECT_EQ(error.has_value(), c.expectError);
  }
}

// The configured base keeps its trailing slash, yet the resulting URL has a single slash before
// sdkmini, so the join does not double it.
TEST_F(ZentuApiTest, TheBaseAddressIsASetting) {
  ZentuSDK::setPublisherBaseURL("http://127.0.0.1:9911/");
  ZentuApi::ZT_channelCheckMoneyBlock({});
  ASSERT_EQ(transport->seen.size(), 1u);
  EXPECT_EQ(transport->seen[0].request.url, "http://127.0.0.1:9911/sdkmini/pay/getPayWay");
}

}  // namespace
