/*
 * Plays the sample game against ZentuSDK. start() points the SDK at the server, shows the game
 * window, subscribes to SDK notifications, installs the simulated payment apps and their URL
 * handlers, and starts a timer that logs browser openings. The page's game buttons call init,
 * login, reportRole, pay and logout, each of which logs its call to the EventHub. A URL opened for
 * a payment scheme becomes pending_ and is published as the panel. chooseInApp hands it to the
 * apps; their return reaches onAppReturned, which passes the return URL to the SDK and brings the
 * application back to the foreground. Callbacks hold a weak_ptr to alive_ and act only while it
 * can be locked.
 */
#include "tools/simulator/SimulatedGame.h"

#include <cmath>
#include <cstdlib>

#include "common/BoundedJson.h"
#include "common/BoundedText.h"
#include "common/FormEncoding.h"
#include "common/ValueHelpers.h"
#include "host/HostLog.h"
#include "host/ZentuSDK.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/Runtime.h"
#include "platform/Timer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/simulator/EventHub.h"
#include "tools/simulator/PlainText.h"

namespace zentu::simulator {

namespace {

using sandbox::apps::AppAction;

constexpr std::size_t kMaxLoggedUrlCharacters = 300;

// "6", "6.5", "0.01": digits with at most two decimals; nothing otherwise.
std::optional<double> parseAmount(const std::string& text) {
  // Text over 12 characters is refused outright. The whole part must be non-empty, and a dot needs
  // one or two digits after it, so "6.", ".5" and "6.123" fail while "0.01" passes. strtod runs
  // only once every character is a digit, so no sign, exponent or space reaches it.
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::size_t dot = text.find('.');
  std::string whole = text.substr(0, dot);
  std::string cents = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (whole.empty() || (dot != std::string::npos && (cents.empty() || cents.size() > 2))) return std::nullopt;
  for (char c : whole + cents) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::strtod(text.c_str(), nullptr);
}

// The name logged as "action"; a value outside the three gives empty text.
std::string actionName(AppAction action) {
  switch (action) {
    case AppAction::Pay: return "pay";
    case AppAction::Cancel: return "cancel";
    case AppAction::Abandon: return "abandon";
  }
  return "";
}

// What the panel tells the person about a hand-off: the Alipay order's amount
// and subject, the WeChat prepay id.
Value handoffDetail(const std::string& app, const std::string& url) {
  // For the kAlipayScheme app, the order string is form-decoded and its biz_content parsed as JSON
  // for the amount, subject and order number; an unparsable request yields an empty object. Any
  // other app is read from its query string, of which only prepayid is kept.
  Value detail = Value::object();
  if (app == sandbox::apps::kAlipayScheme) {
    auto request = sandbox::apps::parseAlipayRequestURL(url);
    if (!request) return detail;
    Value order = formDecode(request->orderString);
    if (auto biz = parseReplyJson(normalized(order, "biz_content")); biz && biz->is_object()) {
      detail["amount"] = boundedText(normalized(*biz, "total_amount"), 20);
      detail["subject"] = boundedText(normalized(*biz, "subject"), 64);
      detail["order"] = boundedText(normalized(*biz, "out_trade_no"), 64);
    }
  } else {
    std::size_t q = url.find('?');
    Value query = formDecode(q == std::string::npos ? std::string() : url.substr(q + 1));
    detail["prepayid"] = boundedText(normalized(query, "prepayid"), 64);
  }
  return detail;
}

}  // namespace

// The default role fills every field before the page reports one. alive_ is created here so that
// the callbacks set up in start() can watch it.
SimulatedGame::SimulatedGame(EventHub& hub, GameSettings settings)
    : hub_(hub), settings_(std::move(settings)), alive_(std::make_shared<bool>(true)) {
  role_ = std::make_shared<ZentuSDKGameRoleInfo>();
  role_->serverId = "1";
  role_->serverName = "一区";
  role_->gameRoleID = "10001";
  role_->gameRoleName = "勇者";
  role_->gameUserLevel = "1";
  role_->vipLevel = "0";
  role_->gameUserBalance = "0";
  role_->partyName = "";
}

// Removes the URL handlers that start() set and stops the browser timer, so those callbacks, which
// capture this, are no longer registered.
SimulatedGame::~SimulatedGame() {
  *alive_ = false;
  if (browserTimer_) browserTimer_->invalidate();
  for (const char* scheme : {sandbox::apps::kAlipayScheme, sandbox::apps::kWeixinScheme}) {
    Application::shared().setURLHandler(scheme, nullptr);
  }
}

void SimulatedGame::start() {
  std::string server = settings_.serverUrl;
  while (!server.empty() && server.back() == '/') server.pop_back();
  ZentuSDK::setPublisherBaseURL(server);
  ZentuSDK::setChannelServerURL(server + "/sdkapiv3/");
  Device::current().mutableProfile().installedAppSchemes = {sandbox::apps::kAlipayScheme,
                                                            sandbox::apps::kWeixinScheme};

  // The game's own screen, under every SDK window.
  auto controller = std::make_shared<ui::ViewController>();
  auto root = controller->view();
  root->setBackgroundColor(ui::Color::hex("#1d3557"));
  // The title spans root height/2-40 to height/2, and the hint starts 4 points below the middle.
  auto title = std::make_shared<ui::Label>(ui::Rect(0, root->height() / 2 - 40, root->width(), 40));
  title->setText("示例游戏");
  title->setFont(ui::Font::boldSystem(28));
  title->setTextColor(ui::Color::whiteColor());
  title->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(title);
  auto hint = std::make_shared<ui::Label>(ui::Rect(0, root->height() / 2 + 4, root->width(), 24));
  hint->setText("zentu-simulator");
  hint->setFont(ui::Font::system(14));
  hint->setTextColor(ui::Color::white(0.8));
  hint->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(hint);
  window_ = ui::Window::create();
  window_->setRootViewController(controller);
  window_->makeKeyAndVisible();

  for (const char* name : {kZentuSDKNotiInitDidFinished, kZentuSDKNotiLogin, kZentuSDKNotiLogout,
                           kZentuSDKNotiRecharge, kZentuSDKNotiRealAuth}) {
    // The observers are kept in observers_ for the game's lifetime. Every listed notification goes
    // to onNotification.
    observers_.emplace_back(name, [this](const Notification& n) { onNotification(n); });
  }

  std::weak_ptr<bool> alive = alive_;
  apps_ = sandbox::apps::SimulatedPaymentApps::install(server, [this, alive](const sandbox::apps::AppReturn& r) {
    if (alive.lock()) onAppReturned(r);
  });
  // The game leaves for the app when it opens and comes back when the app returns.
  apps_->setSwitchesApplication(false);
  // The apps stop at the page's panel until the person chooses.
  for (const char* scheme : {sandbox::apps::kAlipayScheme, sandbox::apps::kWeixinScheme}) {
    // The scheme is copied into a string so that the lambda owns its own copy.
    std::string app = scheme;
    Application::shared().setURLHandler(scheme, [this, alive, app](const std::string& url) {
      if (alive.lock()) onAppOpened(app, url);
    });
  }
  // Publishes an empty panel (no pending hand-off, no last return) so the page starts from a known
  // state.
  publishPanel();
  browserTimer_ = Timer::scheduled(kBrowserCheckSeconds, true, [this, alive](Timer&) {
    if (alive.lock()) noteBrowserOpenings();
  });
}

// Every entry is stamped with the runtime clock's time before it reaches the hub.
void SimulatedGame::log(Value entry) {
  entry["time"] = Runtime::clock().now();
  hub_.appendLog(std::move(entry));
}

void SimulatedGame::logCall(const std::string& call, int code) { log({{"kind", "call"}, {"call", call}, {"code", code}}); }

void SimulatedGame::onNotification(const Notification& n) {
  log({{"kind", "notification"}, {"name", n.name}, {"userInfo", hostlog::masked(n.userInfo)}});
}

GameCall SimulatedGame::init() {
  // Each call builds a fresh config with only gameid set. init, login and logout pass the SDK code
  // through and never set an error.
  auto config = std::make_shared<ZentuSDKInitConfig>();
  config->gameid = settings_.gameId;
  int code = ZentuSDK::defaultInstance().initWithConfig(config, &Application::shared(), Value::object());
  logCall("initWithConfig", code);
  return {code, ""};
}

GameCall SimulatedGame::login() {
  int code = ZentuSDK::defaultInstance().login();
  logCall("login", code);
  return {code, ""};
}

// Works on a copy, so a refused field leaves role_ untouched even when earlier fields were valid;
// only after every field passes is the copy written back and sent. An empty object resends the
// current role. Empty strings are allowed here, unlike pay's product.
GameCall SimulatedGame::reportRole(const Value& fields) {
  if (!fields.is_object()) return {std::nullopt, "the role must be an object"};
  ZentuSDKGameRoleInfo role = *role_;
  for (auto& [key, value] : fields.items()) {
    std::optional<std::string>* slot = key == "roleId"       ? &role.gameRoleID
                                       : key == "roleName"   ? &role.gameRoleName
                                       : key == "roleLevel"  ? &role.gameUserLevel
                                       : key == "serverId"   ? &role.serverId
                                       : key == "serverName" ? &role.serverName
                                                             : nullptr;
    if (!slot) return {std::nullopt, "unknown role field \"" + boundedText(key, 40) + "\""};
    if (!value.is_string()) return {std::nullopt, "role field \"" + key + "\" must be text"};
    const std::string& text = value.get_ref<const std::string&>();
    if (characterCount(text) > kMaxProductCharacters || hasControlCharacters(text)) {
      return {std::nullopt, "role field \"" + key + "\" must be at most 64 characters of plain text"};
    }
    *slot = text;
  }
  *role_ = role;
  // role_ is the shared object handed to the SDK; pay() passes the same pointer.
  ZentuSDK::defaultInstance().updateRoleInfoWith(role_, false);
  log({{"kind", "call"}, {"call", "updateRoleInfoWith"}, {"role", role.gameRoleName.value_or("")}});
  return {0, ""};
}

GameCall SimulatedGame::pay(const std::string& amountText, const std::string& product) {
  auto amount = parseAmount(amountText);
  // "100000" passes; "100000.01" exceeds kMaxAmount; "0" and "0.00" fail the > 0 test.
  if (!amount || *amount <= 0 || *amount > kMaxAmount) {
    return {std::nullopt, "the amount must be yuan with at most two decimals, above 0 and at most 100000"};
  }
  if (!isPlainText(product, kMaxProductCharacters)) {
    return {std::nullopt, "the product must be 1 to 64 characters of plain text"};
  }
  auto order = std::make_shared<ZentuSDKPayOrderInfo>();
  order->goodsID = "goods1";
  order->productName = product;
  // Joins the clock's whole seconds with a per-game counter, so two orders in one second still
  // differ, e.g. "sim<seconds>-1" and "sim<seconds>-2".
  order->cpOrderID = "sim" + std::to_string(static_cast<long long>(Runtime::clock().now())) + "-" +
                     std::to_string(++orders_);
  order->count = 1;
  // The amount is stored as a float. price equals amount because count is 1.
  order->amount = static_cast<float>(*amount);
  order->price = order->amount;
  order->extrasParams = "zentu-simulator";
  int code = ZentuSDK::defaultInstance().payOrderInfo(order, role_);
  logCall("payOrderInfo", code);
  return {code, ""};
}

GameCall SimulatedGame::logout() {
  int code = ZentuSDK::defaultInstance().logout();
  logCall("logout", code);
  return {code, ""};
}

void SimulatedGame::onAppOpened(const std::string& app, const std::string& url) {
  // Only one hand-off is kept: a new one replaces pending_ after a "superseded" entry. IDs start
  // at 1, so 0 never names a hand-off, and chooseInApp can treat 0 as "any".
  if (pending_) {
    // A second hand-off before the person chose: the earlier one is left behind.
    log({{"kind", "app"}, {"app", pending_->app}, {"state", "superseded"}});
  }
  Application::shared().enterBackground();
  pending_ = Handoff{nextHandoff_++, app, url, handoffDetail(app, url)};
  log({{"kind", "app"}, {"app", app}, {"state", "opened"}, {"detail", pending_->detail}});
  publishPanel();
}

// pending_ is moved out, cleared and published before the apps run, so a return that arrives
// during handle() sees no pending hand-off. An empty result means success.
std::string SimulatedGame::chooseInApp(AppAction action, std::uint64_t id) {
  if (!pending_) return "no payment app is waiting";
  if (id != 0 && id != pending_->id) return "hand-off " + std::to_string(id) + " is not the one waiting";
  Handoff handoff = std::move(*pending_);
  pending_.reset();
  log({{"kind", "app"}, {"app", handoff.app}, {"state", "chosen"}, {"action", actionName(action)}});
  publishPanel();
  // The action is set before handle() so that the app acts on this choice.
  apps_->setAction(action);
  apps_->handle(handoff.app, handoff.url);
  return {};
}

void SimulatedGame::onAppReturned(const sandbox::apps::AppReturn& r) {
  // lastReturn_ always carries a message, possibly empty; the log entry carries one only when it
  // is non-empty.
  lastReturn_ = {{"app", r.app}, {"state", r.state}, {"message", boundedText(r.message, 200)}};
  Value entry = {{"kind", "app"}, {"app", r.app}, {"state", r.state}};
  if (!r.message.empty()) entry["message"] = boundedText(r.message, 200);
  log(std::move(entry));
  // The return URL reaches the SDK before enterForeground.
  if (!r.url.empty()) ZentuSDK::defaultInstance().openURL(r.url, &Application::shared());
  Application::shared().enterForeground();
  publishPanel();
}

void SimulatedGame::publishPanel() {
  Value panel = Value::object();
  if (pending_) {
    // "pending" is null when nothing waits, and "last" is null until the first return.
    panel["pending"] = {{"id", pending_->id}, {"app", pending_->app}, {"detail", pending_->detail}};
  } else {
    panel["pending"] = nullptr;
  }
  panel["last"] = lastReturn_.is_null() ? Value(nullptr) : lastReturn_;
  hub_.setPanel(std::move(panel));
}

void SimulatedGame::noteBrowserOpenings() {
  const auto& urls = Application::shared().browserURLs();
  // browserSeen_ counts the URLs already logged, so each check logs only the entries past that
  // index.
  for (; browserSeen_ < urls.size(); ++browserSeen_) {
    log({{"kind", "browser"}, {"url", boundedText(urls[browserSeen_], kMaxLoggedUrlCharacters)}});
  }
}

}  // namespace zentu::simulator
