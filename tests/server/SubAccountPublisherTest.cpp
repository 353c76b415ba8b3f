// Sub-accounts across two accounts, and the publisher server confirming the
// channel's logins, taking role reports and creating orders; the publisher's
// own mini accounts.
#include <gtest/gtest.h>

#include "SandboxFixture.h"
#include "common/ValueHelpers.h"
#include "server/IdNumber.h"

using namespace zentu;
using namespace zentu::sandbox;
using namespace zentu::sandbox::testing;

namespace {

// The same requests run directly, through the in-process transport and over loopback HTTP, one
// fixture per test.
class SubAccounts : public ::testing::TestWithParam<Via> {
 protected:
  SandboxFixture f{GetParam()};

  // Each request goes with the named user's own session, as that player's SDK sends it.
  Value picker(const std::string& user, const std::string& game = "1001") {
    // actAs sends the user's session from their last login, or none if they never logged in, so
    // requests made before a login are unauthenticated.
    f.actAs(user);
    return *f.channel("loginxiao/xiaohao", {{"z", user}, {"c", game}, {"e", "cps001"}, {"f", "2001"}, {"t", "ios"}});
  }
  Value add(const std::string& user, const std::string& name) {
    f.actAs(user);
    return *f.channel("loginxiao/addxiaohao",
                      {{"z", user}, {"c", "1001"}, {"e", "cps001"}, {"f", "2001"}, {"x", name}, {"t", "ios"}});
  }
  Value choose(const std::string& user, const std::string& sub) {
    f.actAs(user);
    // A form POST records which sub-account was chosen; the reply shape differs from the list's.
    return *f.plain("Index/adddllog", {{"username", user}, {"cpsId", "cps001"}, {"gid", "1001"}, {"xh", sub},
                                       {"login_device", "3"}, {"version", "16"}, {"imeil", "IDFA"}});
  }
  Value manage(const std::string& user) {
    f.actAs(user);
    return *f.channel("Sdkhome/myxiaohao", {{"username", user}, {"gid", "1001"}, {"cpsId", "cps001"}, {"appid", "2001"}});
  }
  Value publisherLogin(const std::string& user, const std::string& sign, const std::string& time) {
    // No bearer session is needed here: the sign and login time in extrasparams are what the
    // publisher checks.
    Value extras = {{"logintime", time}, {"username", user}, {"sign", sign}, {"rzstatus", "1"}};
    return *f.publisher("/sdkstandard/login/index", {{"username", user}, {"imeil", "IDFA"}, {"gameid", "1001"},
                                                     {"extrasparams", extras.dump()}, {"age", ""},
                                                     {"channelname", "cps001"}, {"os", "ios"}});
  }
};

TEST_P(SubAccounts, CreationAndSelectionAcrossTwoAccounts) {
  // adult01 has no session yet, so actAs sends none.
  EXPECT_EQ(picker("adult01")["code"], 0);  // not signed in
  Value login = f.login("adult01");
  // unverified01 signs in so that it has a session for its own list later.
  f.login("unverified01");

  Value list = picker("adult01");
  ASSERT_EQ(list["code"], 1) << list.dump();
  ASSERT_EQ(list["data"].size(), 1u);  // the first sub-account is made on the first visit
  const Value& first = list["data"][0];
  for (const char* key : {"nickname", "username", "sign", "login_time", "lasttime"}) EXPECT_TRUE(first[key].is_string()) << key;
  EXPECT_TRUE(first["id"].is_number_integer());
  // A sub-account shares the login time of its parent's login.
  EXPECT_EQ(first["login_time"], login["e"]);
  EXPECT_TRUE(list["headimage"].is_string());

  // The limit counts characters, not bytes: this name is eight characters but 24 bytes in UTF-8.
  Value added = add("adult01", "八个字的名称名字");  // 8 characters
  ASSERT_EQ(added["code"], 1) << added.dump();
  ASSERT_EQ(added["data"].size(), 2u);
  EXPECT_EQ(add("adult01", "九个字的名称名字啊"), (Value{{"code", 0}, {"msg", "名称不能超过8个字符"}}));
  // An empty name is refused as well.
  EXPECT_EQ(add("adult01", "")["code"], 0);
  EXPECT_EQ(picker("adult01")["data"].size(), 2u);
  // unverified01's first visit creates its own single sub-account, separate from adult01's two.
  EXPECT_EQ(picker("unverified01")["data"].size(), 1u);  // each account has its own

  std::string mine = added["data"][1]["username"];
  std::string theirs = picker("unverified01")["data"][0]["username"];
  // A sub-account of another account cannot be chosen.
  EXPECT_EQ(choose("adult01", theirs), (Value{{"a", 0}, {"b", "小号不存在"}}));
  EXPECT_EQ(choose("adult01", mine), (Value{{"a", 1}, {"b", "成功"}}));
  Value after = picker("adult01");
  // Only the chosen sub-account is marked "1".
  EXPECT_EQ(after["data"][0]["lasttime"], "0");
  EXPECT_EQ(after["data"][1]["lasttime"], "1");

  // The chosen sub-account's sign confirms the login at the publisher.
  Value confirmed = publisherLogin(mine, after["data"][1]["sign"], after["data"][1]["login_time"]);
  ASSERT_EQ(confirmed["a"], 1) << confirmed.dump();
  EXPECT_TRUE(confirmed["c"]["username"].is_string());
  EXPECT_TRUE(confirmed["c"]["token"].is_string());
  // The login time is the fixture clock's starting second, since the clock was never advanced.
  EXPECT_EQ(confirmed["c"]["logintime"], "1700000000");
  // adult01 has a known age, unlike unverified01, whose confirmation has no age field.
  EXPECT_EQ(confirmed["c"]["age"], 33);
}

INSTANTIATE_TEST_SUITE_P(Sandbox, SubAccounts, ::testing::Values(Via::Direct, Via::InProcess, Via::Http),
                         [](const auto& info) { return std::string(viaName(info.param)); });

// It inherits the fixture and helpers but runs only directly.
class SubAccountsDirect : public SubAccounts {};
INSTANTIATE_TEST_SUITE_P(Sandbox, SubAccountsDirect, ::testing::Values(Via::Direct),
                         [](const auto& info) { return std::string(viaName(info.param)); });

TEST_P(SubAccountsDirect, TheManagementPageListsRolesAndRenames) {
  // minor01 signs in first so that it has its own session for the refused rename below.
  f.login("minor01");
  f.login("adult01");
  std::string sub = picker("adult01")["data"][0]["username"];
  // The role is tied to the sub-account through xh; the reply is not checked, and the listing
  // below shows its effect.
  f.channel("User/setRole", {{"z", "adult01"}, {"b", "1001"}, {"c", "r9"}, {"d", "法师"}, {"e", "30"}, {"f", "s2"},
                             {"x", "二区"}, {"xh", sub}});
  Value list = manage("adult01");
  ASSERT_EQ(list["a"], 1);
  EXPECT_EQ(list["c"][0], (Value{{"nickname", "小号1"}, {"username", sub}, {"rolename", "法师"}, {"zonename", "二区"},
                                 {"rolelevel", "30"}, {"lasttime", "0"}}));
  auto rename = [&](const std::string& user, const std::string& target, const std::string& name) {
    f.actAs(user);
    return *f.channel("Sdkhome/editxiaohao",
                      {{"username", user}, {"gid", "1001"}, {"appid", "2001"}, {"xiaohao", target}, {"nickname", name}});
  };
  EXPECT_EQ(rename("adult01", sub, "主力"), (Value{{"a", 1}, {"b", "修改成功"}}));
  EXPECT_EQ(manage("adult01")["c"][0]["nickname"], "主力");
  // A session of another account cannot rename a sub-account it does not own.
  EXPECT_EQ(rename("minor01", sub, "偷改")["a"], 0);  // not theirs
  // Nine characters are over the eight-character limit.
  EXPECT_EQ(rename("adult01", sub, "123456789")["a"], 0);
  // A user who never signed in has no session, and the page is refused.
  EXPECT_EQ(manage("nobody_here")["a"], 0);
}

TEST_P(SubAccountsDirect, ThePublisherRefusesSignsTheChannelDidNotIssue) {
  Value login = f.login("unverified01");
  std::string sign = login["d"], time = login["e"];
  Value sub = picker("unverified01")["data"][0];
  struct Case {
    std::string user, sign, time;
    int a;
  } cases[] = {
      {"unverified01", sign, time, 1},                               // the account's own login
      {sub["username"], sub["sign"], sub["login_time"], 1},          // its sub-account
      {"unverified01", "0123456789abcdef0123456789abcdef", time, 0},  // forged
      {"unverified01", sign, "1700000001", 0},                       // another login time
      {"adult01", sign, time, 0},                                    // someone else's sign
      {sub["username"], sign, time, 0},                              // the parent's sign on the sub-account
      {"unverified01", "", time, 0},
  };
  // Every refusal carries the same message, so the reply does not show which check failed.
  for (const Case& c : cases) {
    Value r = publisherLogin(c.user, c.sign, c.time);
    EXPECT_EQ(r["a"], c.a) << c.user << " " << c.sign << " " << c.time;
    if (c.a == 1) EXPECT_FALSE(r["c"].contains("age"));  // real name unknown
    else EXPECT_EQ(r, (Value{{"a", 0}, {"b", "登录校验失败，请重新登录"}}));
  }
  // Mismatched names and unparsable extras are refused too.
  Value extras = {{"logintime", time}, {"username", "unverified01"}, {"sign", sign}};
  // The username sent alongside must match the one inside extrasparams.
  EXPECT_EQ(f.publisher("/sdkstandard/login/index", {{"username", "adult01"}, {"extrasparams", extras.dump()}})->at("a"), 0);
  // extrasparams that do not parse as JSON are refused.
  EXPECT_EQ(f.publisher("/sdkstandard/login/index", {{"username", "adult01"}, {"extrasparams", "{"}})->at("a"), 0);
}

TEST_P(SubAccountsDirect, PublisherRoleReportsAndOrders) {
  Value login = f.login("adult01");
  Value confirmed = publisherLogin("adult01", login["d"], login["e"]);
  std::string uid = confirmed["c"]["username"];
  // A second confirmation keeps the same publisher user.
  Value again = f.login("adult01");
  // A later login's sign confirms to the same publisher user.
  EXPECT_EQ(publisherLogin("adult01", again["d"], again["e"])["c"]["username"], uid);

  Value role = {{"username", uid}, {"gameid", "1001"}, {"channelname", "cps001"}, {"roleid", "r1"}, {"serverid", "s1"}};
  EXPECT_EQ(*f.publisher("/sdkstandard/role/index", role), (Value{{"a", 1}, {"b", "成功"}}));
  role["username"] = "zt999999";
  // A role report for an unknown publisher user is refused.
  EXPECT_EQ(f.publisher("/sdkstandard/role/index", role)->at("a"), 0);

  auto order = [&](const std::string& user, const std::string& amount, const std::string& cpOrder) {
    return *f.publisher("/sdkstandard/pay/indexnew",
                        {{"roleid", "r1"}, {"serverid", "s1"}, {"cporderid", cpOrder}, {"amount", amount},
                         {"count", "1"}, {"imeil", "IDFA"}, {"extrasparams", "pass-through"}, {"goodsid", "g1"},
                         {"goodsname", "钻石"}, {"os", "ios"}, {"username", user}, {"gameid", "1001"},
                         {"channelname", "cps001"}});
  };
  Value ok = order(uid, "0.99", "cp-1");
  ASSERT_EQ(ok["a"], 1) << ok.dump();
  EXPECT_TRUE(ok["c"]["orderid"].is_string());
  EXPECT_EQ(ok["c"]["sign"].get<std::string>().size(), 32u);
  auto stored = f.sandbox().storage().queryOne("SELECT * FROM orders WHERE orderid = ?", {ok["c"]["orderid"]});
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->at("sign"), ok["c"]["sign"]);
  // The amount is stored as the text that was sent.
  EXPECT_EQ(stored->at("amount"), "0.99");
  EXPECT_EQ(stored->at("extrasparams"), "pass-through");
  EXPECT_EQ(order("zt999999", "6", "cp-2"), (Value{{"a", 0}, {"b", "用户不存在"}}));
  // Zero, negative, non-numeric, empty and overflowing amounts all get the same amount error.
  for (const char* bad : {"0", "-1", "abc", "", "1e400"}) EXPECT_EQ(order(uid, bad, "cp-3")["b"], "金额错误") << bad;
  // An empty game order id is refused.
  EXPECT_EQ(order(uid, "6", "")["a"], 0);
}

TEST(MiniAccounts, LoginRegistrationRealNameRoleAndPlatformCoins) {
  SandboxFixture f;
  auto creds = [](const std::string& user, const std::string& pwd) {
    return Value{{"z", user}, {"b", pwd}, {"c", "3"}, {"d", "1001"}, {"e", "IDFA"}, {"f", "cps001"}, {"x", "1001"}};
  };
  EXPECT_EQ(*f.publisher("/sdkmini/login/register", creds("mini02", "secret1")), (Value{{"z", 1}, {"d", "注册成功"}}));
  // A second registration of the same name is refused.
  EXPECT_EQ(*f.publisher("/sdkmini/login/register", creds("mini02", "secret1")), (Value{{"z", 0}, {"d", "用户名已存在"}}));
  EXPECT_EQ(*f.publisher("/sdkmini/login/dologin", creds("mini02", "wrong11")), (Value{{"z", 0}, {"x", "账号或密码错误"}}));
  Value login = *f.publisher("/sdkmini/login/dologin", creds("mini01", "sandbox123"));
  ASSERT_EQ(login["z"], 1);
  std::string uid = login["b"];
  EXPECT_TRUE(login["e"].is_string());
  EXPECT_TRUE(login["d"].is_string());

  std::string first = "11010119900101789";
  // The seventeen digits are completed with the check character that idCheckCharacter computes, so
  // the number passes validation.
  Value real = *f.publisher("/sdkmini/login/idcheck", {{"i", uid}, {"g", "1001"}, {"id", first + idCheckCharacter(first)}, {"r", "王五"}});
  EXPECT_EQ(real["z"], 1);
  EXPECT_EQ(real["age"], 33);
  // A malformed id number is refused.
  EXPECT_EQ(f.publisher("/sdkmini/login/idcheck", {{"i", uid}, {"id", "1"}, {"r", "王五"}})->at("z"), 0);
  EXPECT_EQ(f.publisher("/sdkmini/User/setRole", {{"z", uid}, {"b", "1001"}, {"c", "r1"}})->at("z"), 1);

  auto balance = [&] { return *f.publisher("/sdkmini/pay/getPayWay", {{"zz", uid}, {"z", "1001"}, {"b", "1001"}}); };
  EXPECT_EQ(balance()["ttb"], 1000);
  auto pay = [&](const std::string& amount) {
    return *f.publisher("/sdkmini/ttbpay/ttbnew", {{"z", "ZTb"}, {"p", amount}, {"b", amount}, {"xx", "1"}, {"f", uid}, {"y", "cp-9"}});
  };
  EXPECT_EQ(pay("0.99"), (Value{{"z", 1}, {"c", "支付成功"}}));
  // 1000 − 0.99 = 999.01.
  EXPECT_EQ(balance()["ttb"], 999.01);
  EXPECT_EQ(pay("5000"), (Value{{"z", 0}, {"c", "平台币余额不足"}}));
  // The refused payment leaves the balance unchanged.
  EXPECT_EQ(balance()["ttb"], 999.01);

  Value wx = *f.publisher("/sdkmini/wxh5/h5pay", {{"z", "wx"}, {"p", 6}, {"b", 6}, {"f", uid}, {"y", "cp-10"}});
  ASSERT_EQ(wx["z"], 1);
  std::string address = wx["b"];
  // Only the path is kept, so the raw request reaches this fixture whatever host the address
  // names.
  std::string path = address.substr(address.find("/sdkmini/"));
  // The cashier hands over to the WeChat app (which settles the order) instead of settling on opening.
  HttpResponse page = f.raw("GET", path, "");
  EXPECT_EQ(page.status, 303);
  const std::string* location = page.header("Location");
  ASSERT_NE(location, nullptr);
  // The order id is everything after order=, which requires it to be the last parameter of the
  // address.
  std::string orderId = address.substr(address.find("order=") + 6);
  // rfind at position 0 tests for a prefix; the trailing & makes sure the prepayid is exactly this
  // order id, not a longer id that begins with it.
  EXPECT_EQ(location->rfind("weixin://wap/pay?prepayid=" + orderId + "&", 0), 0u) << *location;
}

}  // namespace
