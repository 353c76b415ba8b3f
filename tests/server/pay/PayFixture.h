// A sandbox in process with clients of every coding, a signed-in player and
// helpers that create publisher orders, for the payment and user-centre tests.
// Like the SDK, it sends the sessions its sign-in got as bearer tokens: the
// channel token on channel paths, the publisher token on publisher paths.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "common/BodyCoding.h"
#include "common/FormEncoding.h"
#include "common/ValueHelpers.h"
#include "server/Sandbox.h"

namespace zentu::sandbox::testing {

inline constexpr const char* kGame = "1001";
inline constexpr const char* kPlayer = "adult01";

class PayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SandboxOptions options;
    options.now = [this] { return now_; };
    options.sleep = [](double) {};
    options.fixedSmsCode = "123456";
    options.passwordIterations = 1000;
    options.logLevel = LogLevel::Error;
    options.baseUrl = "http://127.0.0.1:18080";
    std::string error;
    sandbox_ = Sandbox::create(options, &error);
    ASSERT_TRUE(sandbox_) << error;
  }

  HttpResponse send(const std::string& method, const std::string& path, std::string body,
                    HttpHeaders headers = {}) {
    HttpRequest r;
    r.method = method;
    r.url = "http://127.0.0.1:18080" + path;
    r.body = std::move(body);
    r.headers = std::move(headers);
    r.headers.emplace_back("Host", "127.0.0.1:18080");
    return sandbox_->handle(r);
  }

  // A coded, gzip-wrapped channel request to "/sdkapiv3/" + relative.
  HttpHeaders bearer(HttpHeaders headers, const std::string& session) {
    if (!session.empty()) headers.emplace_back("Authorization", "Bearer " + session);
    return headers;
  }

  Value channel(const std::string& relative, const Value& params) {
    HttpResponse r = send("POST", "/sdkapiv3/" + relative, *body::encodeGzip(params),
                          bearer({{"Content-Type", "text/html"}}, channelSession_));
    EXPECT_EQ(r.status, 200) << relative << ": " << r.body;
    auto v = body::decodeGzip(r.body);
    EXPECT_TRUE(v) << relative;
    return v ? *v : Value();
  }

  // A plain form POST; the reply is JSON.
  Value plain(const std::string& relative, const Value& params) {
    HttpResponse r = send("POST", "/sdkapiv3/" + relative, formEncode(params),
                          bearer({{"Content-Type", "application/x-www-form-urlencoded"}}, channelSession_));
    EXPECT_EQ(r.status, 200) << relative << ": " << r.body;
    Value v = Value::parse(r.body, nullptr, false);
    EXPECT_FALSE(v.is_discarded()) << relative;
    return v;
  }

  Value publisher(const std::string& path, const Value& params) {
    HttpResponse r = send("POST", path, body::encode(params), bearer({{"Content-Type", "text/html"}}, publisherSession_));
    EXPECT_EQ(r.status, 200) << path;
    auto v = body::decode(r.body);
    if (v && path == "/sdkstandard/login/index" && valueInt(*v, "a") == 1) {
      publisherSession_ = normalized((*v)["c"], "token");
    }
    return v ? *v : Value();
  }

  Value admin(const std::string& path, const Value& json) {
    HttpResponse r = send("POST", path, json.dump(), {{"Content-Type", "application/json"}});
    Value v = Value::parse(r.body, nullptr, false);
    return v.is_discarded() ? Value() : v;
  }

  // Signs the player in on the channel and the publisher server; returns the publisher user name.
  std::string signIn(const std::string& user = kPlayer) {
    Value login = channel("login/dologin", {{"z", user}, {"b", "sandbox123"}, {"d", kGame}});
    EXPECT_EQ(valueInt(login, "z"), 1) << login.dump();
    channelSession_ = sessions_[user] = normalized(login, "tk");
    Value extras = {{"username", user}, {"sign", normalized(login, "d")}, {"logintime", normalized(login, "e")}};
    Value pub = publisher("/sdkstandard/login/index",
                          {{"extrasparams", extras.dump()}, {"gameid", kGame}, {"channelname", "sandbox"}});
    EXPECT_EQ(valueInt(pub, "a"), 1) << pub.dump();
    publisherSession_ = normalized(pub["c"], "token");
    return normalized(pub["c"], "username");
  }

  // A channel login only; its session is the one sent from then on.
  void channelLogin(const std::string& user) {
    Value login = channel("login/dologin", {{"z", user}, {"b", "sandbox123"}, {"d", kGame}});
    EXPECT_EQ(valueInt(login, "z"), 1) << login.dump();
    channelSession_ = sessions_[user] = normalized(login, "tk");
  }
  // Sends the session of that user's last login from now on ("" for none).
  void actAs(const std::string& user) { channelSession_ = sessions_[user]; }

  struct PublisherOrder {
    std::string orderId;
    std::string sign;
  };
  PublisherOrder publisherOrder(const std::string& publisherUser, const std::string& amount,
                                const std::string& product = "Gems") {
    Value r = publisher("/sdkstandard/pay/indexnew", {{"username", publisherUser},
                                                      {"cporderid", "cp" + std::to_string(++orders_)},
                                                      {"amount", amount},
                                                      {"count", "1"},
                                                      {"goodsname", product},
                                                      {"roleid", "r1"},
                                                      {"serverid", "s1"},
                                                      {"gameid", kGame},
                                                      {"channelname", "sandbox"}});
    EXPECT_EQ(valueInt(r, "a"), 1) << r.dump();
    return {normalized(r["c"], "orderid"), normalized(r["c"], "sign")};
  }

  // The channel order's parameters as the pay sheet sends them.
  Value payParams(const PublisherOrder& o, const std::string& payType, const std::string& amount,
                  const std::string& realAmount, const std::string& product = "Gems", const std::string& cid = "") {
    Value p = {{"z", payType}, {"b", realAmount}, {"f", kPlayer}, {"x", "r1"}, {"h", "s1"}, {"j", kGame},
               {"os", "ios"},  {"tr", ""},         {"xx", "17000000000001234"}, {"c", "IDFA"}, {"d", "app1"},
               {"e", "sandbox"}, {"k", product},  {"l", "desc"}, {"y", o.orderId}, {"p", amount},
               {"sign", o.sign}};
    if (!cid.empty()) p["cid"] = cid;
    return p;
  }

  std::string publisherOrderStatus(const std::string& orderId) {
    auto row = sandbox_->storage().queryOne("SELECT status FROM orders WHERE orderid = ?", {orderId});
    return row ? normalized(*row, "status") : std::string();
  }

  double now_ = 1760000000;  // 2025-10-09, a fixed sandbox time
  std::string channelSession_;    // sent as the bearer token on channel paths
  std::string publisherSession_;  // and on publisher paths
  std::map<std::string, std::string> sessions_;  // each user's last channel session
  std::unique_ptr<Sandbox> sandbox_;
  int orders_ = 0;
};

}  // namespace zentu::sandbox::testing
