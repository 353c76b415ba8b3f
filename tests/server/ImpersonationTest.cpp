// Who may act on an account: every path that reads or changes a player's data
// answers only that player's own session, sent as a bearer token. One player
// holding a live session of their own tries each path with another player's
// name; nothing is answered and nothing stored changes.
#include <gtest/gtest.h>

#include "SandboxFixture.h"
#include "common/ValueHelpers.h"
#include "server/Callers.h"
#include "server/IdNumber.h"

using namespace zentu;
using namespace zentu::sandbox;
using namespace zentu::sandbox::testing;

namespace {

// Picks the route in send(): Coded goes through f.channel with the gzip body coding under
// /sdkapiv3/, Plain through f.plain as a form, and Publisher through f.publisher with the whole
// path.
enum class Client { Coded, Plain, Publisher };

// Paths name their reply fields differently ("z"/"b", "a"/"b", "code"/"msg"), so each case carries
// the keys the test reads. It expects statusKey to be 0 and messageKey to hold the message for the
// current session.
struct PathCase {
  Client client;
  std::string path;  // relative for channel paths, whole for publisher and mini paths
  Value params;      // naming the victim
  const char* statusKey;
  const char* messageKey;
};

// Every stored row, table by table: a refused call must leave all of it as it was.
Value snapshot(Sandbox& sandbox) {
  // Lists every table in sqlite_master by name and dumps its rows in rowid order. Two snapshots
  // are equal only if no row in any table was added, removed or changed.
  Value all = Value::object();
  for (const Value& t : sandbox.storage().query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    std::string name = t["name"];
    Value rows = Value::array();
    for (Value& row : sandbox.storage().query("SELECT * FROM \"" + name + "\" ORDER BY rowid")) rows.push_back(row);
    all[name] = std::move(rows);
  }
  return all;
}

// Appends the check character idCheckCharacter computes for the 17 fixed characters, so the number
// passes that check and a refusal in the idcheck cases cannot come from a malformed number.
std::string adultId() {
  std::string first = "11010119900307456";
  return first + idCheckCharacter(first);
}

// SetUp signs in the victims first and records their sub-account, publisher username and mini uid.
// It signs in the caller last, so the fixture's three session fields end up holding only the
// caller's sessions.
class Impersonation : public ::testing::Test {
 protected:
  void SetUp() override {
    // The victims: adult01 on the channel and at the publisher (with a sub-account), mini01.
    f.login("adult01");
    victimSub = f.channel("loginxiao/xiaohao", {{"z", "adult01"}, {"c", "1001"}})->at("data")[0]["username"];
    // A fresh login gives the "d" and "e" values that go into the publisher login as sign and
    // logintime.
    Value victimLogin = f.login("adult01");
    Value extras = {{"username", "adult01"}, {"sign", victimLogin["d"]}, {"logintime", victimLogin["e"]}};
    // publisher() stores publisherSession from this reply. The returned name is the victim's
    // publisher account.
    victimPublisher = f.publisher("/sdkstandard/login/index", {{"extrasparams", extras.dump()}, {"gameid", "1001"}})
                          ->at("c")["username"];
    // A successful mini login sets miniSession. Its "b" field is the uid the mini cases name.
    victimUid = f.publisher("/sdkmini/login/dologin", {{"z", "mini01"}, {"b", "sandbox123"}})->at("b");

    // The caller: minor01 with sessions of its own everywhere.
    Value own = f.login("minor01");
    Value ownExtras = {{"username", "minor01"}, {"sign", own["d"]}, {"logintime", own["e"]}};
    // Checking "a" == 1 proves that publisherSession now holds the caller's token and not
    // adult01's.
    ASSERT_EQ(f.publisher("/sdkstandard/login/index", {{"extrasparams", ownExtras.dump()}, {"gameid", "1001"}})
                  ->at("a"),
              1);
    // The register result is not checked. The asserted login that follows proves mini02 exists and
    // that miniSession is now the caller's.
    f.publisher("/sdkmini/login/register", {{"z", "mini02"}, {"b", "secret12"}});
    ASSERT_EQ(f.publisher("/sdkmini/login/dologin", {{"z", "mini02"}, {"b", "secret12"}})->at("z"), 1);
  }

  // Built on each call because the cases use victimSub, victimPublisher and victimUid, which are
  // only known after SetUp.
  std::vector<PathCase> cases() const {
    const std::string v = "adult01";
    // Adds the victim's username and gid "1001" to a case's own fields, for the user-centre paths
    // that read both.
    auto user = [&](Value extra) {
      extra["username"] = v;
      extra["gid"] = "1001";
      return extra;
    };
    // Each case puts the victim in whichever field that path reads the account from (z, c, zz, f,
    // b, username, i or xh).
    std::vector<PathCase> c = {
        // Account paths.
        {Client::Coded, "login/idcheck", {{"i", "unverified01"}, {"r", "张三"}, {"id", adultId()}}, "z", "b"},
        {Client::Coded, "Sdkhome/bdtel", {{"username", v}, {"tel", "13912340000"}, {"newcode", "123456"}}, "a", "b"},
        {Client::Coded, "Sdkhome/jiebang", {{"username", v}, {"code", "123456"}}, "a", "b"},
        {Client::Plain, "Sdkhome/yzm", {{"username", v}, {"type", "7"}}, "a", "b"},
        {Client::Coded, "login/logout", {{"z", v}}, "z", "b"},
        {Client::Coded, "User/setRole", {{"z", v}, {"b", "1001"}, {"c", "r1"}, {"d", "x"}, {"xh", ""}}, "code", "msg"},
        // Sub-accounts.
        {Client::Coded, "loginxiao/xiaohao", {{"z", v}, {"c", "1001"}}, "code", "msg"},
        {Client::Coded, "loginxiao/addxiaohao", {{"z", v}, {"c", "1001"}, {"x", "偷"}}, "code", "msg"},
        {Client::Plain, "Index/adddllog", {{"username", v}, {"xh", victimSub}, {"gid", "1001"}}, "a", "b"},
        {Client::Coded, "Sdkhome/myxiaohao", user({}), "a", "b"},
        {Client::Coded, "Sdkhome/editxiaohao", user({{"xiaohao", victimSub}, {"nickname", "偷改"}}), "a", "b"},
        // Payments and balances.
        {Client::Coded, "payv2/getPayWay", {{"zz", v}, {"money", "6"}}, "code", "msg"},
        {Client::Coded, "payv2/pre_pay", {{"c", v}, {"z", "ptb"}, {"p", "6"}}, "code", "msg"},
        {Client::Coded, "Payxiaov2/getCoupons", {{"z", v}, {"mm", "6"}}, "code", "msg"},
        {Client::Coded, "Unipayv3/pay", {{"f", v}, {"z", "ptb"}, {"p", "6"}, {"b", "5.7"}, {"y", "ZT1"}}, "code", "msg"},
        {Client::Coded, "Pay/getUserSuccess", {{"z", v}}, "z", "b"},
        {Client::Coded, "Alipay/alipay", {{"c", v}, {"z", "zfb"}, {"b", "6"}}, "z", "b"},
        {Client::Coded, "Wxh5ptb/wxpay", {{"c", v}, {"z", "wx"}, {"b", "6"}}, "z", "b"},
        {Client::Coded, "Wallet/pay", {{"c", v}, {"z", "zfb"}, {"b", "6"}}, "z", "b"},
        {Client::Coded, "Ttbpay/getTTB", {{"b", v}}, "z", "b"},
        // The user centre.
        {Client::Coded, "Sdkhomexiaov3/index", user({}), "a", "b"},
        {Client::Plain, "Userexpand/getptblog", user({}), "a", "b"},
        {Client::Plain, "Userexpand/payptblog", user({}), "a", "b"},
        {Client::Plain, "Sdkhome/getdjqlog", user({}), "a", "b"},
        {Client::Plain, "Sdkhome/paydjqlog", user({}), "a", "b"},
        {Client::Plain, "Sdkhome/getstarcoinlog", user({}), "a", "b"},
        {Client::Plain, "Sdkhome/paystarcoinlog", user({}), "a", "b"},
        {Client::Plain, "Sdkdetailxiaov3/couponlists", user({}), "a", "b"},
        {Client::Coded, "Sdkdetailxiaov3/getcoupon", user({{"cid", "1"}}), "a", "b"},
        {Client::Coded, "Sdkdetailxiaov3/getcouponal", user({}), "a", "b"},
        {Client::Plain, "Sdkhomexiao/mycoupon", user({{"status", 1}}), "a", "b"},
        {Client::Plain, "Sdkhome/mybookinglist", user({}), "a", "b"},
        {Client::Plain, "Sdkdetail/fuli", user({}), "a", "b"},
        {Client::Plain, "Sdkdetail1/card", user({{"lx", 0}}), "a", "b"},
        {Client::Coded, "Card1/receive", user({{"cardid", "1"}}), "a", "b"},
        {Client::Plain, "Mynews/listnews", user({}), "a", "b"},
        {Client::Plain, "Mynews/news", user({{"id", "1"}}), "a", "b"},
        {Client::Plain, "Sdkcomments/get", user({}), "a", "b"},
        {Client::Plain, "Sdkcomments/listscomments", user({{"comments_id", "1"}}), "a", "b"},
        {Client::Plain, "Sdkcomments/commit", user({{"content", "冒名评论"}}), "a", "b"},
        {Client::Plain, "Sdkcomments/good", user({{"comments_id", "1"}}), "a", "b"},
        // The publisher and its mini accounts.
        {Client::Publisher, "/sdkstandard/role/index", {{"username", victimPublisher}, {"roleid", "r1"}}, "a", "b"},
        {Client::Publisher, "/sdkstandard/pay/indexnew",
         {{"username", victimPublisher}, {"cporderid", "cp1"}, {"amount", "6"}}, "a", "b"},
        {Client::Publisher, "/sdkmini/login/idcheck", {{"i", victimUid}, {"r", "张三"}, {"id", adultId()}}, "z", "b"},
        {Client::Publisher, "/sdkmini/User/setRole", {{"z", victimUid}, {"b", "1001"}, {"c", "r1"}}, "z", "b"},
        {Client::Publisher, "/sdkmini/ttbpay/ttbnew", {{"f", victimUid}, {"b", "6"}, {"y", "cp"}}, "z", "c"},
        {Client::Publisher, "/sdkmini/wxh5/h5pay", {{"f", victimUid}, {"b", "6"}, {"y", "cp"}}, "z", "c"},
        {Client::Publisher, "/sdkmini/pay/getPayWay", {{"zz", victimUid}}, "code", "msg"},
    };
    return c;
  }

  std::optional<Value> send(const PathCase& c) {
    switch (c.client) {
      case Client::Coded: return f.channel(c.path, c.params);
      case Client::Plain: return f.plain(c.path, c.params);
      case Client::Publisher: return f.publisher(c.path, c.params);
    }
    // Reached only for a value outside the enum. The test's ASSERT then reports "no reply".
    return std::nullopt;
  }

  // Direct sends each request straight to the sandbox's handler. fixedSmsCode makes the sandbox
  // use "123456", the code the bdtel, jiebang and telregister requests carry.
  SandboxFixture f{Via::Direct, [] {
                     SandboxOptions o;
                     o.fixedSmsCode = "123456";
                     return o;
                   }()};
  std::string victimSub, victimPublisher, victimUid;
};

TEST_F(Impersonation, EveryPlayerPathRefusesAnotherPlayersSessionAndNoSessionAndChangesNothing) {
  // An SMS code is waiting at the victim's bound number, as if they were about to unbind it.
  accounts::issueSmsCode(f.sandbox(), "13800000001", "adult01", 7);
  const Value before = snapshot(f.sandbox());
  // Kept because the loop blanks the fixture's session fields for the no-session pass and must
  // restore them for the other.
  const std::string own[] = {f.channelSession, f.publisherSession, f.miniSession};
  struct Session {
    const char* name;
    bool present;
    const char* message;
  } sessions[] = {{"the caller's own session", true, kNotYourAccount}, {"no session", false, kSessionGone}};
  for (const Session& s : sessions) {
    // An empty session makes withBearer leave out the Authorization header altogether.
    f.channelSession = s.present ? own[0] : "";
    f.publisherSession = s.present ? own[1] : "";
    f.miniSession = s.present ? own[2] : "";
    for (const PathCase& c : cases()) {
      SCOPED_TRACE(c.path + " with " + s.name);
      auto reply = send(c);
      // Stops at the first reply that is not a JSON object, since the key checks below cannot be
      // read from it.
      ASSERT_TRUE(reply && reply->is_object()) << (reply ? reply->dump() : "no reply");
      EXPECT_EQ((*reply)[c.statusKey], 0) << reply->dump();
      EXPECT_EQ((*reply)[c.messageKey], s.message) << reply->dump();
      // Nothing of the victim's comes back (the picker keeps its empty list).
      for (const char* leak : {"c", "sign", "ttb", "lists"}) {
        // A leak key is skipped when it is the case's message key, as with "c" for the ttbnew and
        // h5pay cases.
        if (leak != std::string(c.messageKey)) {
          EXPECT_FALSE(reply->contains(leak)) << leak;
        }
      }
      if (reply->contains("data")) {
        EXPECT_TRUE((*reply)["data"].empty()) << reply->dump();
      }
      // Taken after every call, so any change is reported under the path named in SCOPED_TRACE.
      EXPECT_EQ(snapshot(f.sandbox()), before);
    }
  }
  // The victim's own sessions still work.
  f.actAs("adult01");
  // A balance read for adult01 answered with z 1 shows the refused calls, logout among them, left
  // the victim's session usable.
  EXPECT_EQ(f.channel("Ttbpay/getTTB", {{"b", "adult01"}})->at("z"), 1);
}

// Here the caller names its own account, so the refusal must come from the sub-account belonging
// to someone else.
TEST_F(Impersonation, SubAccountsActOnlyForTheirOwnersSession) {
  // The caller names its own account but the victim's sub-account.
  struct Case {
    Client client;
    std::string path;
    Value params;
    const char* statusKey;
    const char* messageKey;
    const char* message;
  } cases[] = {
      {Client::Coded, "User/setRole", {{"z", "minor01"}, {"c", "r1"}, {"xh", victimSub}}, "code", "msg", kNotYourAccount},
      {Client::Plain, "Index/adddllog", {{"username", "minor01"}, {"xh", victimSub}}, "a", "b", "小号不存在"},
      {Client::Coded, "Sdkhome/editxiaohao", {{"username", "minor01"}, {"xiaohao", victimSub}, {"nickname", "偷改"}},
       "a", "b", "小号不存在"},
  };
  const Value before = snapshot(f.sandbox());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // No case here is Publisher, so every case that is not Plain goes through the coded channel.
    auto reply = c.client == Client::Plain ? f.plain(c.path, c.params) : f.channel(c.path, c.params);
    ASSERT_TRUE(reply);
    // Compares the whole reply, so any extra field, such as victim data, also fails the case.
    EXPECT_EQ(*reply, (Value{{c.statusKey, 0}, {c.messageKey, c.message}}));
  }
  EXPECT_EQ(snapshot(f.sandbox()), before);
}

TEST(PhoneBinding, AnotherPlayersAccountCannotBeTakenOverByBindingAPhone) {
  SandboxOptions options;
  options.fixedSmsCode = "123456";
  SandboxFixture f(Via::Direct, options);
  // The victim has no bound phone; the attacker owns the number they bind.
  f.channel("login/register", {{"z", "victim_user"}, {"b", "secret12"}});
  f.login("victim_user", "secret12");
  // Signs in minor01 last, so channelSession belongs to the caller while it names victim_user
  // below.
  f.login("minor01");
  const std::string phone = "13912340000";
  // "a" == 1 confirms a code went to the number, so the refusals below can only come from the
  // session check.
  ASSERT_EQ(f.plain("Sdkhome/yzm", {{"sj", phone}, {"type", "4"}})->at("a"), 1);
  Value bind = *f.channel("Sdkhome/bdtel", {{"username", "victim_user"}, {"tel", phone}, {"newcode", "123456"}});
  EXPECT_EQ(bind, (Value{{"a", 0}, {"b", kNotYourAccount}}));
  // With no session the same request must fail with kSessionGone instead.
  f.channelSession.clear();
  EXPECT_EQ(f.channel("Sdkhome/bdtel", {{"username", "victim_user"}, {"tel", phone}, {"newcode", "123456"}})->at("b"),
            kSessionGone);
  EXPECT_TRUE(accounts::byName(f.sandbox(), "victim_user")->phone.empty());

  // Signing in with that phone opens a new account, never the victim's.
  f.plain("Sdkhome/yzm", {{"sj", phone}, {"type", "8"}});
  // A phone sign-in with the code sent by the type 8 request. The reply's "b" must differ from
  // victim_user.
  Value phoneLogin = *f.channel("Login/telregister", {{"z", phone}, {"i", "123456"}, {"d", "1001"}});
  ASSERT_EQ(phoneLogin["z"], 1) << phoneLogin.dump();
  EXPECT_NE(phoneLogin["b"], "victim_user");

  // The victim binds a number of their own with their own session and a code sent to it.
  f.actAs("victim_user");
  const std::string own = "13912349999";
  // Expected to fail: the fixed code matches, but no code has been sent to this number yet.
  EXPECT_EQ(f.channel("Sdkhome/bdtel", {{"username", "victim_user"}, {"tel", own}, {"newcode", "123456"}})->at("a"), 0)
      << "no code was sent to that number";
  f.plain("Sdkhome/yzm", {{"sj", own}, {"type", "4"}});
  // Succeeds only after the code is sent to this number and with the victim's own session.
  EXPECT_EQ(*f.channel("Sdkhome/bdtel", {{"username", "victim_user"}, {"tel", own}, {"newcode", "123456"}}),
            (Value{{"a", 1}, {"b", "绑定成功"}}));
  EXPECT_EQ(accounts::byName(f.sandbox(), "victim_user")->phone, own);
}

}  // namespace
