// The simulated payment apps on the device: the SDK opens the Alipay request
// or the cashier's "weixin://" address, the app pays or cancels through the
// sandbox and returns to the game with what the game would receive.
#include "common/FormEncoding.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/MainQueue.h"
#include "server/HttpListener.h"
#include "server/Orders.h"
#include "server/apps/SimulatedPaymentApps.h"
#include "tests/server/pay/PayFixture.h"

namespace zentu::sandbox::testing {
namespace {

using apps::AppAction;
using apps::AppReturn;
using apps::SimulatedPaymentApps;

// Extends PayFixture with a device on which both payment apps are installed, and with simulated
// apps that reach the sandbox in-process and record each return to the game.
class AppsTest : public PayFixture {
 protected:
  void SetUp() override {
    PayFixture::SetUp();
    // Only the schemes listed here count as installed; the not-installed test shows that openURL
    // refuses the others.
    Device::current().mutableProfile().installedAppSchemes = {"alipay", "weixin"};
    Sandbox* sandbox = sandbox_.get();
    // Requests from the apps go straight to Sandbox::handle with no socket, and transport_ keeps
    // them, so tests can count what reached the sandbox.
    transport_ = std::make_shared<InProcessTransport>([sandbox](const HttpRequest& r) { return sandbox->handle(r); });
    apps_ = SimulatedPaymentApps::install(
        "http://127.0.0.1:18080/",
        [this](const AppReturn& r) {
          returns_.push_back(r);
          stateWhenReturning_ = Application::shared().applicationState();
        },
        transport_);
    // Signs in once, so every order made in a test belongs to the same publisher user.
    publisherUser_ = signIn();
  }

  // Opens the address as the SDK does and waits for the app to come back.
  AppReturn openAndWait(const std::string& url) {
    // The count taken before opening tells a new return from earlier ones; after the 20 s limit an
    // empty AppReturn is returned, so the checks fail instead of crashing.
    std::size_t before = returns_.size();
    EXPECT_TRUE(Application::shared().openURL(url));
    EXPECT_TRUE(MainQueue::main().runUntil([&] { return returns_.size() > before; }, 20));
    return returns_.size() > before ? returns_.back() : AppReturn{};
  }

  std::string orderData(const std::string& payType, const std::string& amount = "6") {
    // Creates a publisher order, keeps its id for status checks, and asks the channel pay endpoint
    // for that pay type; code 1 is required, and data is the order string or the cashier address.
    auto order = publisherOrder(publisherUser_, amount);
    lastOrder_ = order.orderId;
    Value r = channel("Unipayv3/pay", payParams(order, payType, amount, amount));
    EXPECT_EQ(valueInt(r, "code"), 1) << r.dump();
    return normalized(r, "data");
  }

  std::string weixinAddress(const std::string& cashier) {
    HttpResponse page = send("GET", cashier.substr(cashier.find('/', 7)), "");
    const std::string* location = page.header("Location");
    return location ? *location : std::string();
  }

  std::shared_ptr<InProcessTransport> transport_;
  std::shared_ptr<SimulatedPaymentApps> apps_;
  std::vector<AppReturn> returns_;
  Application::State stateWhenReturning_ = Application::State::kActive;
  std::string publisherUser_;
  std::string lastOrder_;
};

TEST_F(AppsTest, AlipayAppPaysAndReturnsASignedResultThroughTheGameScheme) {
  std::string order = orderData("zfb");
  // The game's scheme tells the app where to return, so the return URL must begin with it and the
  // safepay path.
  AppReturn r = openAndWait(apps::alipayRequestURL(order, "QuenorAliPayScheme1001"));
  EXPECT_EQ(r.app, "alipay");
  EXPECT_EQ(r.state, "paid");
  EXPECT_EQ(r.url.rfind("QuenorAliPayScheme1001://safepay/?", 0), 0u) << r.url;
  auto result = apps::alipayResultFromReturnURL(r.url);
  ASSERT_TRUE(result);
  EXPECT_EQ(normalized(*result, "resultStatus"), "9000");
  EXPECT_FALSE(normalized(*result, "memo").empty());
  // The signed result verifies with the sandbox's pay result key, but not with another key and not
  // after one character of result is changed.
  EXPECT_TRUE(apps::verifyAlipayResult(*result, orders::payResultKey(*sandbox_)));
  EXPECT_FALSE(apps::verifyAlipayResult(*result, "another key"));
  Value tampered = *result;
  tampered["result"] = normalized(*result, "result").replace(0, 1, "X");
  EXPECT_FALSE(apps::verifyAlipayResult(tampered, orders::payResultKey(*sandbox_)));
  EXPECT_EQ(publisherOrderStatus(lastOrder_), "paid");
  // The app ran while the game was in the background, and the game is active again once the return
  // has been handled.
  EXPECT_EQ(stateWhenReturning_, Application::State::kBackground);
  EXPECT_EQ(Application::shared().applicationState(), Application::State::kActive);
}

TEST_F(AppsTest, WhatThePlayerDoesInTheAppDecidesTheReturn) {
  struct Case {
    const char* name;
    AppAction action;
    const char* payType;
    const char* amount;
    const char* state;
    const char* resultStatus;  // Alipay only
    bool paid;
  };
  // An amount of 6.02 makes the Alipay payment fail with 4000 while 6 pays; WeChat returns carry
  // no URL, so for them only the state is checked.
  const Case cases[] = {
      {"alipay cancel", AppAction::Cancel, "zfb", "6", "cancelled", "6001", false},
      {"alipay failure decided by the amount", AppAction::Pay, "zfb", "6.02", "failed", "4000", false},
      {"alipay abandoned", AppAction::Abandon, "zfb", "6", "abandoned", "", false},
      {"wechat pay", AppAction::Pay, "wx", "6", "paid", "", true},
      {"wechat cancel", AppAction::Cancel, "wx", "6", "cancelled", "", false},
      {"wechat abandoned", AppAction::Abandon, "wx", "6", "abandoned", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    apps_->setAction(c.action);
    std::string data = orderData(c.payType, c.amount);
    // Alipay is opened with a request URL built from the order string, WeChat with the address the
    // cashier redirects to.
    std::string url = std::string(c.payType) == "zfb" ? apps::alipayRequestURL(data, "QuenorAliPayScheme1001")
                                                      : weixinAddress(data);
    // Counting transport requests before opening shows that an abandoned app sends nothing to the
    // sandbox.
    std::size_t sent = transport_->requests().size();
    AppReturn r = openAndWait(url);
    EXPECT_EQ(r.state, c.state);
    if (*c.resultStatus) {
      auto result = apps::alipayResultFromReturnURL(r.url);
      ASSERT_TRUE(result);
      EXPECT_EQ(normalized(*result, "resultStatus"), c.resultStatus);
    } else {
      EXPECT_EQ(r.url, "");
    }
    if (c.action == AppAction::Abandon) {
      EXPECT_EQ(transport_->requests().size(), sent) << "nothing reaches the sandbox";
    }
    // Only a paid case moves the order from created to paid and makes getUserSuccess report z 1.
    EXPECT_EQ(publisherOrderStatus(lastOrder_), c.paid ? "paid" : "created");
    EXPECT_EQ(valueInt(channel("Pay/getUserSuccess", {{"z", kPlayer}}), "z"), c.paid ? 1 : 0);
  }
}

TEST_F(AppsTest, OverLoopbackHttpTheCashierRedirectsAndTheAppPays) {
  // The listener binds port 0 to get a free port, and the sandbox's base URL is set to it, so the
  // cashier address it hands out points at this listener.
  HttpListener listener(*sandbox_);
  std::string error;
  ASSERT_TRUE(listener.bind(0, &error)) << error;
  listener.start();
  sandbox_->setBaseUrl(listener.baseUrl());
  // Here the apps use curl over real HTTP instead of the fixture's in-process transport.
  auto curl = std::make_shared<CurlTransport>();
  std::vector<AppReturn> returns;
  auto overHttp = SimulatedPaymentApps::install(listener.baseUrl(), [&](const AppReturn& r) { returns.push_back(r); },
                                                curl);

  std::string cashier = orderData("wx");
  ASSERT_EQ(cashier.rfind(listener.baseUrl() + "/sdkapiv3/H5pay/cashier?t=", 0), 0u) << cashier;
  HttpRequest page;
  page.url = cashier;
  // Redirects are not followed, so the 303 and its weixin Location can be checked directly.
  page.followRedirects = false;
  page.timeoutSeconds = 10;
  HttpResponse reply = CurlTransport::perform(page);
  ASSERT_FALSE(reply.failed) << reply.errorMessage;
  EXPECT_EQ(reply.status, 303);
  const std::string* location = reply.header("Location");
  ASSERT_TRUE(location);
  EXPECT_EQ(location->rfind("weixin://wap/pay?prepayid=", 0), 0u);

  EXPECT_TRUE(Application::shared().openURL(*location));
  EXPECT_TRUE(MainQueue::main().runUntil([&] { return !returns.empty(); }, 20));
  ASSERT_EQ(returns.size(), 1u);
  EXPECT_EQ(returns[0].state, "paid") << returns[0].message;
  EXPECT_EQ(publisherOrderStatus(lastOrder_), "paid");
  // The apps and the transport are released before the listener stops.
  overHttp.reset();
  curl.reset();
  listener.stop();
}

TEST_F(AppsTest, AnAppThatIsNotInstalledIsNeverOpened) {
  // Replacing the list leaves only alipay installed, so opening the weixin address fails and there
  // is neither a handoff nor a return.
  Device::current().mutableProfile().installedAppSchemes = {"alipay"};
  std::string address = weixinAddress(orderData("wx"));
  EXPECT_FALSE(Application::shared().openURL(address));
  // Running the queue until idle lets any queued app work run before the test checks that there
  // was none.
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(apps_->handoffs(), 0);
  EXPECT_TRUE(returns_.empty());
}

TEST_F(AppsTest, BadAddressesReturnAnError) {
  // A request with no order, a forged order string and an unknown prepay id each make the app
  // return "error"; the parsers also reject a return URL with another path and a request URL for
  // another host.
  AppReturn r = openAndWait("alipay://alipayclient/?fromAppUrlScheme=QuenorAliPayScheme1001");
  EXPECT_EQ(r.state, "error");
  r = openAndWait(apps::alipayRequestURL("alipay_sdk=forged&sign=00", "QuenorAliPayScheme1001"));
  EXPECT_EQ(r.state, "error");
  EXPECT_FALSE(r.message.empty());
  r = openAndWait("weixin://wap/pay?prepayid=unknown");
  EXPECT_EQ(r.state, "error");
  EXPECT_FALSE(apps::alipayResultFromReturnURL("QuenorAliPayScheme1001://other/?resultStatus=9000"));
  EXPECT_FALSE(apps::parseAlipayRequestURL("alipay://elsewhere/?orderString=x"));
}

}  // namespace
}  // namespace zentu::sandbox::testing
