// The pay road's test fixture: the sandbox over loopback HTTP with the
// simulated payment apps installed, a signed-in player (channel and
// publisher), the screen rooms wired, and helpers that create publisher orders,
// open the pay sheet through the channel facade, and read the sandbox's state.
#pragma once

#include <gtest/gtest.h>

#include <atomic>

#include "channel/QNSdkInitUtil.h"
#include "channel/QuenorSDK.h"
#include "channel/core/QNLoginAPI.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "channel/pay/QNCouponsCell.h"
#include "channel/pay/QNCouponsVC.h"
#include "channel/pay/QNPayNoticeView.h"
#include "channel/pay/QNPayVC.h"
#include "channel/pay/QNSuPtbVC.h"
#include "channel/pay/QNWebPayVC.h"
#include "channel/ui/QNNavigationController.h"
#include "common/BodyCoding.h"
#include "common/image/ImagePipeline.h"
#include "common/ValueHelpers.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/Runtime.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"
#include "server/HttpListener.h"
#include "server/Sandbox.h"
#include "server/apps/SimulatedPaymentApps.h"
#include "tests/channel/ChannelTestSupport.h"
#include "tests/channel/LoopbackSandbox.h"

namespace zentu::test {

namespace driver = ui::driver;
using sandbox::apps::AppAction;

// The sandbox account that signIn logs in with password "sandbox123", and whose row addCoupon
// looks up to own each coupon.
constexpr const char* kPlayer = "adult01";

// The SDK's transport, counting the requests in flight; requests to a path can be
// made to fail as a dropped connection would.
class DroppingTransport final : public HttpTransport {
 public:
  explicit DroppingTransport(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}
  void send(HttpRequest request, Completion completion, Decode decode) override {
    // A URL that merely contains dropPath is enough, and an empty dropPath drops nothing. The
    // failure is handed back at once, inside send, and is never counted in inFlight or passed to
    // the inner transport.
    if (!dropPath.empty() && request.url.find(dropPath) != std::string::npos) {
      HttpResponse r;
      r.failed = true;
      r.errorCode = kHttpErrorCannotConnect;
      r.errorMessage = "Could not connect to the server.";
      completion(std::move(r));
      return;
    }
    // Counted before forwarding, so settleReplies cannot see zero while this request waits for its
    // reply.
    ++inFlight;
    inner_->send(
        std::move(request),
        [this, completion = std::move(completion)](HttpResponse response) {
          completion(std::move(response));
          // Decremented only after the completion has run. If that handler sends a follow-up
          // request, the count rises before it falls, so settleReplies never sees zero between a
          // reply and the request it triggers.
          --inFlight;
        },
        std::move(decode));
  }
  // Waits until every reply sent for so far has been handled.
  bool settleReplies() {
    // Gives false if main-queue time runs out after 20 seconds with replies still outstanding;
    // dropped requests never hold it up.
    return MainQueue::main().runUntil([this] { return inFlight == 0; }, 20.0);
  }
  std::string dropPath;  // main queue only
  std::atomic<int> inFlight{0};

 private:
  std::shared_ptr<HttpTransport> inner_;
};

// What pay()'s callbacks record: success always carries code 0, and failure carries the SDK's code
// and message.
struct Outcome {
  bool success = false;
  int code = 0;
  std::string message;
};

class PayRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::SandboxOptions options;
    // An in-memory database, so each test starts from the sandbox's own seed data.
    options.databasePath = ":memory:";
    options.passwordIterations = 1000;
    // The sandbox reads the same clock that addCoupon uses for claimed_at and end_at, so expiry is
    // judged on one time line.
    options.now = [] { return Runtime::clock().now(); };
    options.logLevel = sandbox::LogLevel::Error;
    std::string error;
    // A fatal assert here only leaves SetUp; a subclass must check HasFatalFailure, as HostPayRoad
    // does.
    ASSERT_TRUE(testing::startLoopbackSandbox(options, sb, listener, error)) << error;
    // Installed as the shared transport so every SDK request passes through the drop and in-flight
    // counting.
    transport = std::make_shared<DroppingTransport>(std::make_shared<CurlTransport>());
    HttpTransport::setShared(transport);
    QNServerConfig::shared().setServerURL(listener->baseUrl() + "/sdkapiv3/");
    bundle.qnPlist({{"QUENOR_GAMEID", "1001"}, {"QUENOR_APPID", "2002"}, {"QUENOR_AGENT", "77"}});
    Device::current().mutableProfile().installedAppSchemes = {"alipay", "weixin"};
    // Each return from a simulated app is recorded, and its URL, when present, is handed to the
    // SDK as the app opening back would.
    apps = sandbox::apps::SimulatedPaymentApps::install(
        listener->baseUrl(),
        [this](const sandbox::apps::AppReturn& r) {
          returns.push_back(r);
          if (!r.url.empty()) QuenorSDK::application(&Application::shared(), r.url);
        },
        std::make_shared<CurlTransport>());

    QNSdkInitUtil::wireScreenLinks();
    ImagePipeline::install();  // as the start-up does: pictures by address load through it
    game = ui::Window::create();
    game->setRootViewController(std::make_shared<ui::ViewController>());
    game->makeKeyAndVisible();
    // Last, because login needs the shared transport and the server URL set above.
    ASSERT_TRUE(signIn());
  }
  void TearDown() override {
    // Sheets are closed while the transport and sandbox still exist, and the listener is stopped
    // before the sandbox it serves is destroyed.
    closeEverything();
    apps.reset();
    HttpTransport::setShared(nullptr);
    transport.reset();
    if (listener) listener->stop();
    listener.reset();
    sb.reset();
  }

  // Channel login through the SDK, publisher login straight against the sandbox.
  bool signIn() {
    // Both callbacks set done, but only a publisher reply with "a" equal to 1 sets ok; a failed
    // channel login therefore ends the wait at once and returns false.
    bool done = false, ok = false;
    QNLoginAPI::LonginWithUsername(
        kPlayer, "sandbox123",
        [&](const LoginResult& r) {
          ShareVale::sharedInstance().setUserName(r.userName);
          Value extras = {{"username", r.userName}, {"sign", r.sign}, {"logintime", r.sinceTime}};
          channelLogin = extras;
          // Runs inside the channel callback and returns at once, because publisher() calls the
          // sandbox directly rather than going over HTTP.
          Value pub = publisher("/sdkstandard/login/index",
                                {{"extrasparams", extras.dump()}, {"gameid", "1001"}, {"channelname", "sandbox"}});
          publisherSession = normalized(pub["c"], "token");
          publisherUser = normalized(pub["c"], "username");
          ok = valueInt(pub, "a") == 1;
          done = true;
        },
        [&](const std::string&, const std::string&) { done = true; });
    return MainQueue::main().runUntil([&] { return done; }, 20.0) && ok;
  }

  // Skips the listener and DroppingTransport, so publisher calls are never dropped or counted in
  // flight. It gives an empty Value when the body does not decode, and sends Authorization only
  // once signIn has stored a session.
  Value publisher(const std::string& path, const Value& params) {
    HttpRequest r;
    r.method = "POST";
    r.url = listener->baseUrl() + path;
    r.body = body::encode(params);
    r.headers = {{"Content-Type", "text/html"}, {"Host", "127.0.0.1"}};
    if (!publisherSession.empty()) r.headers.emplace_back("Authorization", "Bearer " + publisherSession);
    auto v = body::decode(sb->handle(r).body);
    return v ? *v : Value();
  }

  struct Order {
    std::string id, sign;
  };
  Order publisherOrder(const std::string& amount, const std::string& product) {
    // Static, so cporderid stays unique across every test in the process: cp1, then cp2, and so
    // on.
    static int n = 0;
    Value r = publisher("/sdkstandard/pay/indexnew",
                        {{"username", publisherUser}, {"cporderid", "cp" + std::to_string(++n)}, {"amount", amount},
                         {"count", "1"}, {"goodsname", product}, {"roleid", "r1"}, {"serverid", "s1"},
                         {"gameid", "1001"}, {"channelname", "sandbox"}});
    EXPECT_EQ(valueInt(r, "a"), 1) << r.dump();
    return {normalized(r["c"], "orderid"), normalized(r["c"], "sign")};
  }
  std::string orderStatus(const std::string& orderId) {
    auto row = sb->storage().queryOne("SELECT status FROM orders WHERE orderid = ?", {orderId});
    // "none" when the order id has no row.
    return row ? normalized(*row, "status") : std::string("none");
  }

  // Gives the player a usable coupon of its own (ends in 30 days, or has ended when expired).
  void addCoupon(const std::string& name, long long payCents, long long offCents, const std::string& payTypes,
                 bool expired = false) {
    auto& db = sb->storage();
    db.exec("INSERT INTO coupons(game_id, gamename, name, pay_cents, coupon_cents, remain, condition, condition2, "
            "paytypes, valid_days) VALUES('', '全部游戏', ?, ?, ?, 0, '', '', ?, 30)",
            {name, payCents, offCents, payTypes});
    // Found by name, so adding two coupons with one name leaves it unclear which row is used.
    auto coupon = db.queryOne("SELECT id FROM coupons WHERE name = ?", {name});
    auto account = db.queryOne("SELECT id FROM accounts WHERE username = ?", {std::string(kPlayer)});
    const double now = Runtime::clock().now();
    // Status 1 with end_at 30 × 86400 = 2,592,000 s after now, or 60 s before now when expired.
    db.exec("INSERT INTO user_coupons(coupon_id, account_id, status, claimed_at, end_at, used_order) "
            "VALUES(?, ?, 1, ?, ?, '')",
            {valueInt(*coupon, "id"), valueInt(*account, "id"), now, expired ? now - 60 : now + 30 * 86400});
  }

  // The game's pay call for a new publisher order; returns once the sheet shows its pay ways.
  std::shared_ptr<QNPayVC> pay(const std::string& amount, const std::string& product = "钻石") {
    // Kept in order so tests can read its status, as orderStatus(order.id) does.
    order = publisherOrder(amount, product);
    QuenorSDK::loadToPayVCWithroleid(
        "r1", amount, "s1", product, "一袋钻石", order.sign, order.id,
        [this](const std::string& message, const std::string&) { outcomes.push_back({true, 0, message}); },
        [this](const std::string& message, int code, const std::string&) { outcomes.push_back({false, code, message}); });
    return waitForSheet();
  }
  // The open sheet once it shows its pay ways.
  static std::shared_ptr<QNPayVC> waitForSheet() {
    std::shared_ptr<QNPayVC> sheet;
    EXPECT_TRUE(MainQueue::main().runUntil(
        [&] {
          for (auto& vc : openSheets()) sheet = vc;
          // The last sheet found wins. It counts as ready only when it lists at least one pay way
          // and has a non-empty real money.
          return sheet && sheet->tableView()->numberOfRows(0) > 0 && !sheet->realMoney().empty();
        },
        20.0));
    return sheet;
  }
  // Looks only at visible windows whose root presents a navigation controller, and takes every
  // QNPayVC in that stack.
  static std::vector<std::shared_ptr<QNPayVC>> openSheets() {
    std::vector<std::shared_ptr<QNPayVC>> out;
    for (auto& w : ui::App::shared().windows()) {
      if (w->isHidden() || !w->rootViewController()) continue;
      auto nav = std::dynamic_pointer_cast<ui::NavigationController>(w->rootViewController()->presentedViewController());
      if (!nav) continue;
      for (auto& vc : nav->viewControllers()) {
        if (auto sheet = std::dynamic_pointer_cast<QNPayVC>(vc)) out.push_back(sheet);
      }
    }
    return out;
  }
  void chooseWay(const std::shared_ptr<QNPayVC>& sheet, const std::string& payType) {
    const Value& ways = sheet->dataSource();
    for (std::size_t i = 0; i < ways.size(); ++i) {
      if (normalized(ways[i], "paytype") == payType) {
        // The row index is the way's index in dataSource.
        ASSERT_TRUE(driver::tapRow(sheet->tableView(), ui::IndexPath::forRow(static_cast<long>(i))));
        return;
      }
    }
    // FAIL only returns from this helper; the calling test keeps running unless it checks for a
    // fatal failure.
    FAIL() << "no pay way " << payType;
  }
  std::shared_ptr<QNPayNoticeView> waitForResultBox() {
    std::shared_ptr<QNPayNoticeView> box;
    EXPECT_TRUE(MainQueue::main().runUntil([&] { return (box = driver::find<QNPayNoticeView>()) != nullptr; }, 20.0));
    return box;
  }
  bool waitForOutcome() { return MainQueue::main().runUntil([&] { return !outcomes.empty(); }, 20.0); }
  // Lets the closing fade and any late reply run.
  void settle() {
    // The predicate is never true, so this always runs the full 0.3 s before advancing the driver.
    MainQueue::main().runUntil([] { return false; }, 0.3);
    driver::advance(1);
  }
  void closeEverything() {
    // Pops each open sheet so nothing outlives the test into the next.
    for (auto& sheet : openSheets()) sheet->popAction();
    driver::advance(1);
  }

  test::GameBundle bundle;
  std::unique_ptr<sandbox::Sandbox> sb;
  std::unique_ptr<sandbox::HttpListener> listener;
  std::shared_ptr<DroppingTransport> transport;
  std::shared_ptr<sandbox::apps::SimulatedPaymentApps> apps;
  std::vector<sandbox::apps::AppReturn> returns;
  std::shared_ptr<ui::Window> game;
  std::string publisherSession, publisherUser;
  Value channelLogin;  // what the channel login hands the game: username, sign, logintime
  Order order;
  std::vector<Outcome> outcomes;
};

}  // namespace zentu::test
