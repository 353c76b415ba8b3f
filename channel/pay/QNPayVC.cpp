/*
 * Runs the pay sheet for one order. loadToPayVCWithroleid checks the amount, fills a new QNPayVC
 * and presents it in a window of its own, and viewDidLoad builds the screen and asks the server
 * for pay ways. Picking a row or a coupon re-prices through setPayViewWithPayDic and doPayCheck,
 * which keep realMoney_ and couponsId_ in step with the labels. doPay places the order and hands
 * the reply to one of three endings: QNPayPlug for the Alipay app, the hidden web view followed by
 * a server check on reactivation, or doOtherPaySuccessRes. Each ending passes through
 * showPayResAlter or popAction, and report lets only the first outcome through.
 */
#include "channel/pay/QNPayVC.h"

#include <mutex>

#include "channel/core/QNEndpoints.h"
#include "channel/core/QNPayAPI.h"
#include "channel/core/QNRequest.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "channel/pay/QNBaseNav.h"
#include "channel/pay/QNCouponsCell.h"
#include "channel/pay/QNCouponsVC.h"
#include "channel/pay/QNPayCell.h"
#include "channel/pay/QNPayNoticeView.h"
#include "channel/pay/QNPayPlug.h"
#include "channel/pay/QNWebPayVC.h"
#include "channel/ui/PyxMessage.h"
#include "channel/ui/PyxWindowManager.h"
#include "channel/ui/QNLayouts.h"
#include "channel/ui/QNProgressHUD.h"
#include "common/FormEncoding.h"
#include "common/StringUtils.h"
#include "common/ValueHelpers.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zentu {

namespace {
// Posting this notification makes an open sheet tear down its window without showing the
// assistant.
constexpr const char* kViewDestroyedNotification = "kQNSDKNotiViewDestoryed";
// Tag of an extra view on the navigation bar that popAction removes on close.
constexpr long kNavBarExtraTag = 10001;
const ui::Color kBackground = ui::Color::rgba(0.98039, 0.98039, 0.98039, 1);
const ui::Color kAccent = ui::Color::hex("#6137E7");

// Substring test used for pay types and URL schemes.
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
}  // namespace

// ---- layouts ----

void QNPayVC::registerLayouts() {
  // Called from both opening the sheet and opening the coupon picker; call_once registers the
  // layouts only on the first call.
  static std::once_flag once;
  std::call_once(once, [] {
    QNLayouts::registerController<QNPayVC>(QNLayouts::kPayVC, "QNPayVC");
    QNLayouts::registerController<QNCouponsVC>(QNLayouts::kPayVC, "QNCouponsVC");
    QNLayouts::registerView<QNPayCell>();
    QNLayouts::registerView<QNCouponsCell>();
  });
}

// ---- opening ----

void QNPayVC::loadToPayVCWithroleid(const QNScreenLinks::PayOrder& order, SuccessBlock success, FailedBlock faild) {
  if (!isNumber(order.aliPayMoney)) {
    PyxMessage::showMessage("金额格式异常");
    // No sheet opens; the failure is still reported, so the pay guard does not stay set.
    if (faild) faild("金额格式异常", "1", order.aliPayMoney);
    return;
  }
  auto& links = QNScreenLinks::shared();
  // The floating assistant is hidden while the sheet is up; destoryView shows it again.
  if (links.hideAssistant) links.hideAssistant();
  registerLayouts();
  auto vc = QNLayouts::instantiate<QNPayVC>(QNLayouts::kPayVC, "QNPayVC");
  // If the layout cannot be instantiated, the sheet is built in code, so the order still opens.
  if (!vc) vc = std::make_shared<QNPayVC>();
  vc->money_ = order.aliPayMoney;
  vc->roleId_ = order.roleid;
  vc->serviceId_ = order.serviceID;
  vc->cpExtend_ = order.cpExtend;
  vc->productName_ = order.productName;
  vc->productDesc_ = order.productDesc;
  vc->sign_ = order.sign;
  vc->successBlock_ = std::move(success);
  vc->failedBlock_ = std::move(faild);

  // The sheet gets a full-screen window with an empty root controller and is presented modally
  // from it; keyWindow_ holds the window until destoryView releases it.
  auto nav = QNBaseNav::make(vc);
  auto window = ui::Window::create(ui::Screen::bounds());
  window->setBackgroundColor(ui::Color::whiteColor());
  auto root = std::make_shared<ui::ViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  PyxWindowManager::markInterfaceWindow(*window);
  vc->keyWindow_ = window;
  root->presentViewController(nav, false);
}

QNPayVC::QNPayVC() = default;
QNPayVC::~QNPayVC() = default;

// shared_from_this needs the sheet to be owned by a shared_ptr, which holds for both ways
// loadToPayVCWithroleid creates it.
std::weak_ptr<QNPayVC> QNPayVC::weakSelf() { return std::static_pointer_cast<QNPayVC>(shared_from_this()); }

void QNPayVC::viewDidLoad() {
  QNBaseVC::viewDidLoad();
  auto weak = weakSelf();
  // The observers are members, so they stop when the sheet is destroyed, and they hold the sheet
  // weakly.
  activeObserver_ = ScopedObserver(kApplicationDidBecomeActiveNotification, [weak](const Notification&) {
    if (auto self = weak.lock()) self->handleDidBecomeActive();
  });
  destroyObserver_ = ScopedObserver(kViewDestroyedNotification, [weak](const Notification&) {
    if (auto self = weak.lock()) self->doViewDestoryed();
  });
  // Until the pay-way reply arrives the list is empty, so hasPayWay is false and the buttons only
  // show a toast.
  dataSource_ = Value::array();
  SetBarTitleViewWithTitle(kTitle, kTitleImage);
  setTitle(kTitle);
  view()->setBackgroundColor(kBackground);

  // The screen's layout: product panel, pay-way list, coupon and pay buttons.
  auto root = view();
  panel_ = std::make_shared<ui::View>();
  panel_->setBackgroundColor(ui::Color::whiteColor());
  root->addSubview(panel_);
  productNameL_ = std::make_shared<ui::Label>();
  productNameL_->setFont(ui::Font::boldSystem(16));
  moneyL_ = std::make_shared<ui::Label>();
  moneyL_->setFont(ui::Font::system(13));
  moneyL_->setTextColor(ui::Color::white(0.6));
  realMoneyL_ = std::make_shared<ui::Label>();
  realMoneyL_->setFont(ui::Font::boldSystem(20));
  realMoneyL_->setTextColor(ui::Color::hex("#FF5A00"));
  discountL_ = std::make_shared<ui::Label>();
  discountL_->setFont(ui::Font::system(12));
  discountL_->setTextColor(ui::Color::whiteColor());
  discountL_->setBackgroundColor(ui::Color::hex("#FF5A00"));
  discountL_->setTextAlignment(ui::TextAlignment::Center);
  discountL_->setCornerRadius(3);
  for (auto& l : {productNameL_, moneyL_, realMoneyL_, discountL_}) panel_->addSubview(l);

  tableView_ = std::make_shared<ui::TableView>();
  tableView_->registerLayout("QNPayCell");
  tableView_->setRowHeight(QNPayCell::kRowHeight);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  // The sheet is the list's data source and delegate, and the web view's navigation delegate
  // below.
  tableView_->setDataSource(std::static_pointer_cast<QNPayVC>(shared_from_this()));
  tableView_->setDelegate(std::static_pointer_cast<QNPayVC>(shared_from_this()));
  root->addSubview(tableView_);

  couponBtn_ = ui::Button::make(ui::ButtonType::Custom);
  couponBtn_->setTitle(kCouponTitle);
  couponBtn_->setTitleColor(kAccent);
  couponBtn_->setBackgroundColor(ui::Color::whiteColor());
  couponBtn_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->goToCoupons();
      },
      ui::kControlEventTouchUpInside);
  root->addSubview(couponBtn_);
  payBtn_ = ui::Button::make(ui::ButtonType::Custom);
  payBtn_->setTitle(kPayTitle);
  payBtn_->setTitleColor(ui::Color::whiteColor());
  payBtn_->setBackgroundColor(kAccent);
  payBtn_->setCornerRadius(22);
  payBtn_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->doPay();
      },
      ui::kControlEventTouchUpInside);
  root->addSubview(payBtn_);

  // A zero-size web view that is never shown; it only loads H5 pay pages so that
  // decidePolicyForNavigationAction can catch their hand-off to a payment app.
  auto web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 0, 0));
  web->setNavigationDelegate(std::static_pointer_cast<QNPayVC>(shared_from_this()));
  root->addSubview(web);  // owned by the view
  webView_ = web;

  // The labels show the order's own amount until the server's pay ways arrive.
  initUI();
  loadData();
}

// The screen is a vertical stack under contentTop. For example, with top 64 and tableViewH_ 150,
// the panel spans 74 to 164, the list starts at 174, the coupon button at 334 and the pay button
// at 398.
void QNPayVC::viewWillLayoutSubviews() {
  const double w = view()->width(), top = contentTop();
  panel_->setFrame(ui::Rect(0, top + 10, w, 90));
  productNameL_->setFrame(ui::Rect(15, 10, w - 30, 24));
  realMoneyL_->setFrame(ui::Rect(15, 44, 140, 30));
  moneyL_->setFrame(ui::Rect(160, 48, 100, 24));
  discountL_->setFrame(ui::Rect(w - 75, 50, 60, 20));
  tableView_->setFrame(ui::Rect(0, top + 110, w, tableViewH_));
  couponBtn_->setFrame(ui::Rect(0, top + 120 + tableViewH_, w, 44));
  payBtn_->setFrame(ui::Rect(30, top + 184 + tableViewH_, w - 60, 44));
}

void QNPayVC::initUI() {
  productNameL_->setText(productName_);
  moneyL_->setText(money_ + "元");
  realMoneyL_->setText(money_ + "元");
  // This replaces the line-price text set just above with the struck-through money_.
  setLinePrice(money_);
  discountL_->setHidden(true);
}

// Draws the whole text struck through, as the price before any discount.
void QNPayVC::setLinePrice(const std::string& text) {
  ui::AttributedString line(text);
  line.strikeThroughAll();
  moneyL_->setAttributedText(line);
}

// ---- pay ways ----

void QNPayVC::loadData() {
  // The HUD is hidden in both callbacks, provided the sheet still exists.
  QNProgressHUD::show(view());
  auto& vale = ShareVale::sharedInstance();
  Value params = Value::object();
  params["money"] = money_;
  QNPut(params, "zz", vale.userName());
  QNPut(params, "z", vale.appID());
  QNPut(params, "b", vale.gameID());
  QNPut(params, "bb", vale.chanelid());
  auto weak = weakSelf();
  NetWorkManager::sharedInstance().PostCouponURL(
      GetPayWayURL, params,
      [weak](const std::optional<Value>& reply) {
        auto self = weak.lock();
        if (!self) return;
        QNProgressHUD::hide(self->view());
        // On a refused reply the list stays empty and the server's message is shown.
        if (QNStatus(reply, "code") != 1) {
          PyxMessage::showMessage(QNText(reply, "msg"), self->view());
          return;
        }
        const Value& data = (*reply)["data"];
        // A data field that is not an array is treated as an empty list.
        self->dataSource_ = data.is_array() ? data : Value::array();
        // The list is as tall as all its rows, so it never scrolls; for example, three rows give
        // three row heights.
        self->tableViewH_ = static_cast<double>(self->dataSource_.size()) * QNPayCell::kRowHeight;
        self->tableView_->reloadData();
        // Layout is rerun by hand so that the buttons move below the list's new height.
        self->viewWillLayoutSubviews();
        if (self->dataSource_.empty()) return;
        // Selecting the first way is posted to a later turn of the main queue, after the reload
        // above; the block checks again that the sheet lives and the list is not empty.
        MainQueue::main().post([weak] {
          auto self = weak.lock();
          if (!self || self->dataSource_.empty()) return;
          self->selectedIndex_ = 0;
          self->tableView_->selectRow(ui::IndexPath::forRow(0), true, ui::TableViewScrollPosition::None);
          self->setPayViewWithPayDic(self->dataSource_[0]);
        });
      },
      [weak](const QNNetError&) {
        auto self = weak.lock();
        if (!self) return;
        QNProgressHUD::hide(self->view());
        PyxMessage::showMessage(kQNServerError, self->view());
      });
}

// Shows one pay way's prices. The coupon is cleared because it was priced for the previous way;
// the discount badge is hidden when the way has no discount text.
void QNPayVC::setPayViewWithPayDic(const Value& dic) {
  setLinePrice(normalized(dic, "money_str"));
  realMoneyL_->setText(normalized(dic, "amount_str"));
  const std::string discount = normalized(dic, "discount");
  discountL_->setText(discount);
  discountL_->setHidden(discount.empty());
  realMoney_ = normalized(dic, "amount");
  couponsId_.reset();
  couponBtn_->setTitle(kCouponTitle);
}

long QNPayVC::numberOfRows(ui::TableView&, long) { return static_cast<long>(dataSource_.size()); }

// Falls back to a new cell if none can be dequeued. The separator is hidden on the last row; with
// three rows, row 2 gives 2 + 1 == 3.
std::shared_ptr<ui::TableViewCell> QNPayVC::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<QNPayCell>(table.dequeueReusableCell("QNPayCell", indexPath));
  if (!cell) cell = std::make_shared<QNPayCell>();
  cell->setDic(dataSource_[static_cast<std::size_t>(indexPath.row)]);
  cell->line()->setHidden(indexPath.row + 1 == static_cast<long>(dataSource_.size()));
  return cell;
}

void QNPayVC::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) {
  // Ignores rows outside the list, so selectedIndex_ always points into dataSource_ or the list is
  // empty.
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource_.size())) return;
  selectedIndex_ = indexPath.row;
  setPayViewWithPayDic(dataSource_[static_cast<std::size_t>(indexPath.row)]);
}

bool QNPayVC::hasPayWay() const {
  return selectedIndex_ >= 0 && selectedIndex_ < static_cast<long>(dataSource_.size());
}

std::string QNPayVC::selectedPayType() const {
  // Empty when no pay way is available.
  return hasPayWay() ? normalized(dataSource_[static_cast<std::size_t>(selectedIndex_)], "paytype") : std::string();
}

// ---- coupons ----

void QNPayVC::goToCoupons() {
  if (!hasPayWay()) {
    PyxMessage::showMessage(kNoPayWay, view());
    return;
  }
  registerLayouts();
  auto picker = QNLayouts::instantiate<QNCouponsVC>(QNLayouts::kPayVC, "QNCouponsVC");
  // If the coupon picker cannot be built from its layout, the tap does nothing.
  if (!picker) return;
  picker->setMoney(money_);
  picker->setPaytype(selectedPayType());
  auto weak = weakSelf();
  picker->setCouponsBlock([weak](const QNCouponsModel& coupon) {
    if (auto self = weak.lock()) self->chooseCoupon(coupon);
  });
  picker->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
  picker->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
  presentViewController(picker, true);
}

// The title reads as the threshold and the discount, for example pay_money "100" and coupon_money
// "10" give "满100减10"; the server then re-prices the order with this coupon.
void QNPayVC::chooseCoupon(const QNCouponsModel& coupon) {
  couponsId_ = coupon.cid;
  couponBtn_->setTitle("满" + coupon.pay_money + "减" + coupon.coupon_money);
  doPayCheck();
}

void QNPayVC::doPayCheck() {
  auto& vale = ShareVale::sharedInstance();
  Value params = Value::object();
  params["z"] = selectedPayType();
  QNPut(params, "c", vale.userName());
  QNPut(params, "f", vale.gameID());
  params["os"] = "ios";
  QNPut(params, "j", vale.appID());
  params["p"] = money_;
  QNPut(params, "cid", couponsId_);
  auto weak = weakSelf();
  NetWorkManager::sharedInstance().PostCouponURL(
      PayCheckURL, params,
      [weak](const std::optional<Value>& reply) {
        auto self = weak.lock();
        if (!self) return;
        // On acceptance only the price to pay changes; the chosen coupon is kept.
        if (QNStatus(reply, "code") == 1) {
          const Value& data = (*reply)["data"];
          self->realMoney_ = normalized(data, "amount");
          self->realMoneyL_->setText(normalized(data, "amount_str"));
        } else {
          // The coupon the server refused is dropped, so the order sends what the price shows.
          self->couponsId_.reset();
          self->couponBtn_->setTitle(kCouponTitle);
          PyxMessage::showMessage(QNText(reply, "msg"));
        }
      },
      [weak](const QNNetError&) {
        // On a network error the coupon is dropped as well, and the toast shows even if the sheet
        // is gone.
        if (auto self = weak.lock()) {
          self->couponsId_.reset();
          self->couponBtn_->setTitle(kCouponTitle);
        }
        PyxMessage::showMessage(kQNServerError);
      });
}

// ---- paying ----

void QNPayVC::doPay() {
  if (!hasPayWay()) {
    PyxMessage::showMessage(kNoPayWay, view());
    return;
  }
  // Blocks a second order while this one is running. In this file only the settled path re-enables
  // the button; every other ending closes the sheet.
  payBtn_->setEnabled(false);
  QNPayOrder order;
  order.money = money_;
  order.realMoney = realMoney_;
  order.payType = selectedPayType();
  order.cid = couponsId_;
  order.orderNumber = getOrderNumber();
  order.roleId = roleId_;
  order.serverId = serviceId_;
  order.productName = productName_;
  order.productDesc = productDesc_;
  order.cpExtend = cpExtend_;
  order.sign = sign_;
  auto weak = weakSelf();
  QNPayAPI::doCommonPayWithMoney(
      order,
      [weak](const CommonPayRes& response) {
        auto self = weak.lock();
        if (!self) return;
        // For the app way, the reply's h5 field carries the signed order string for the Alipay
        // client; any other non-empty h5 is a page address for the hidden web view; with neither,
        // the order counts as settled.
        if (response.isApp) {
          self->doAlipayAppWithResponse(response);
        } else if (!response.h5.empty()) {
          self->doH5PayWithResponse(response.h5);
        } else {
          self->doOtherPaySuccessRes();
        }
      },
      [weak](const std::string& message) {
        auto self = weak.lock();
        if (!self) return;
        // This message marks an order the server settled, not a failure.
        if (message == QNPayAPI::kSettledCode) {
          self->payBtn_->setEnabled(true);
          self->doOtherPaySuccessRes();
          return;
        }
        PyxMessage::showMessage(message);
        // The sheet is closed before report runs, so the outcome always follows the close.
        self->popAction();
        self->report(false, "1");
      });
}

// Pay types containing "wx" or "zfb", for example "zfb_h5", end in the result box; any other type
// closes the sheet and reports success at once.
void QNPayVC::doOtherPaySuccessRes() {
  const std::string payType = selectedPayType();
  if (contains(payType, "wx") || contains(payType, "zfb")) {
    showPayResAlter(true);
    return;
  }
  popAction();
  report(true, "");
}

void QNPayVC::doAlipayAppWithResponse(const CommonPayRes& response) {
  auto& plug = QNPayPlug::sharedInstance();
  AlipayInfo info;
  info.signStr = response.h5;
  plug.setAlipayInfo(info);
  plug.setPayWay(QNPayPlug::kPayWayAlipayApp);
  // A "9000" from the app counts only after the server confirms it; on completion, no error means
  // the box shows success.
  plug.setVerifyWithServer(true);
  auto weak = weakSelf();
  plug.doPay([weak](int, const std::string&, const std::optional<QNPayError>& error) {
    if (auto self = weak.lock()) self->showPayResAlter(!error);
  });
}

void QNPayVC::doH5PayWithResponse(const std::string& address) {
  auto web = webView_.lock();
  if (!web) return;
  // The page loads with the protocol's cache policy and a 60-second timeout.
  web->loadRequest(ui::URLRequest::withURL(QNWebPayVC::escapedURL(address),
                                           ui::URLRequestCachePolicy::UseProtocolCachePolicy, 60));
}

// Percent-decodes the URL and keeps what precedes "://"; for example, "weixin%3A%2F%2Fpay" gives
// "weixin". Without "://", the whole decoded text is returned.
std::string QNPayVC::catchURLSchemeFromURL(const std::string& url) {
  const std::string decoded = percentUnescape(url);
  const auto at = decoded.find("://");
  return at == std::string::npos ? decoded : decoded.substr(0, at);
}

void QNPayVC::decidePolicyForNavigationAction(ui::WebView&, const ui::NavigationAction& action,
                                              std::function<void(ui::NavigationActionPolicy)> decisionHandler) {
  const std::string& url = action.request.url;
  const std::string scheme = catchURLSchemeFromURL(url);
  // Ordinary pages load inside the hidden view; only a hand-off to WeChat or Alipay leaves the
  // game.
  if (!contains(scheme, "weixin") && !contains(scheme, "alipay")) {
    decisionHandler(ui::NavigationActionPolicy::Allow);
    return;
  }
  decisionHandler(ui::NavigationActionPolicy::Cancel);
  auto& app = Application::shared();
  if (app.canOpenURL(url)) {
    // The next time the game becomes active, handleDidBecomeActive asks the server for the result.
    canShow_ = true;
    app.openURL(url);
  } else {
    // The payment app is not there: nothing will bring the player back, so the box ends the payment.
    logLine("QNLog：无法打开支付应用 " + scheme);
    showPayResAlter(false);
  }
}

void QNPayVC::handleDidBecomeActive() {
  // The flag is cleared before the check, so each hand-off leads to one server check, however
  // often the game becomes active.
  if (!canShow_) return;
  canShow_ = false;
  doCheckWxPayStatus();
}

void QNPayVC::doCheckWxPayStatus() {
  Value params = Value::object();
  QNPut(params, "z", ShareVale::sharedInstance().userName());
  auto weak = weakSelf();
  NetWorkManager::sharedInstance().PostCouponURL(
      PayResultURL, params,
      [weak](const std::optional<Value>& reply) {
        // Only "z" equal to 1 counts as paid; any other reply, or no reply, shows a failure box.
        if (auto self = weak.lock()) self->showPayResAlter(QNStatus(reply, "z") == 1);
      },
      [weak](const QNNetError&) {
        if (auto self = weak.lock()) self->showPayResAlter(false);
      });
}

// ---- result box ----

std::shared_ptr<QNPayNoticeView> QNPayVC::noticeView() {
  // Built once; both buttons end in leave, which removes the cover, closes the sheet and reports,
  // using failure code "2".
  if (!noticeView_) {
    noticeView_ = std::make_shared<QNPayNoticeView>();
    auto weak = weakSelf();
    auto leave = [weak](bool success) {
      auto self = weak.lock();
      if (!self) return;
      self->coverView()->removeFromSuperview();
      self->popAction();
      self->report(success, "2");
    };
    noticeView_->setBackGameBlock(leave);
    noticeView_->setJumpBoxBlock([leave](bool success) {
      auto& app = Application::shared();
      const std::string box = std::string(GameBoxPushURL) + goToBoxFanli;
      // Opens the box app's rebate page if it can; otherwise it opens the download page with the
      // channel id appended as "ag".
      if (app.canOpenURL(box)) {
        app.openURL(box);
      } else {
        app.openURL(GameBoxDownloadURL() + "?ag=" + ShareVale::sharedInstance().chanelid().value_or(""));
      }
      leave(success);
    });
  }
  return noticeView_;
}

std::shared_ptr<ui::View> QNPayVC::coverView() {
  if (!coverView_) {
    // Sized to the view's frame at first use and reused after that.
    coverView_ = std::make_shared<ui::View>(view()->frame());
    coverView_->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.2));
    coverView_->setTag(kCoverTag);
  }
  return coverView_;
}

void QNPayVC::showPayResAlter(bool success) {
  auto box = noticeView();
  auto cover = coverView();
  box->setIsSuccess(success);
  const ui::Rect frame = cover->bounds();
  // Centers the box in the cover; for example, a box 300 wide in a cover 375 wide starts at x
  // 37.5.
  box->setFrame(ui::Rect((frame.size.width - QNPayNoticeView::kWidth) / 2,
                         (frame.size.height - QNPayNoticeView::kHeight) / 2, QNPayNoticeView::kWidth,
                         QNPayNoticeView::kHeight));
  cover->addSubview(box);
  // Once destoryView has released the window, keyWindow_ is null and no box appears.
  if (keyWindow_) keyWindow_->addSubview(cover);
}

void QNPayVC::report(bool success, const char* code) {
  // reported_ lets only the first call through, so the caller gets at most one of success and
  // failed.
  if (reported_) return;
  reported_ = true;
  if (success) {
    if (const SuccessBlock& block = successBlock()) block("支付成功", money_);
  } else if (const FailedBlock& block = failedBlock()) {
    block("支付失败", code, money_);
  }
}

// ---- closing ----

void QNPayVC::popAction() {
  // Keeps the sheet alive while popping or dismissing drops the other references to it.
  auto keep = shared_from_this();
  if (auto left = leftBtn()) left->setHidden(true);
  // Lets the facade clear its pay guard, also when the sheet closes without an outcome.
  if (auto& closed = QNScreenLinks::shared().payScreenClosed) closed();
  QNProgressHUD::hide(view());
  couponsId_.reset();
  auto* nav = navigationController();
  if (nav) {
    if (auto bar = nav->navigationBar()) {
      if (auto extra = bar->viewWithTag(kNavBarExtraTag)) extra->removeFromSuperview();
    }
    // When the sheet sits above another screen in its navigation stack, it only pops and leaves
    // the window up.
    if (nav->viewControllers().size() > 1) {
      nav->popViewController(false);
      return;
    }
    nav->dismissViewController(false);
  }
  destoryView(true);
}

void QNPayVC::destoryView(bool showAssistant) {
  // The member is cleared first, so a second call returns at once; the completion keeps its own
  // copy of the window until the fade ends.
  auto window = keyWindow_;
  if (!window) return;
  keyWindow_.reset();
  ui::View::animate(
      0.3, [&window] { window->setBackgroundColor(ui::Color::clear()); },
      [window](bool) {
        if (auto root = window->rootViewController()) root->removeFromParentViewController();
        window->setRootViewController(nullptr);
        window->setHidden(true);
      });
  // The assistant comes back only on a normal close, and not when the shared settings hide it.
  if (showAssistant && !ShareVale::sharedInstance().isHideSuspend()) {
    if (auto& show = QNScreenLinks::shared().showAssistant) show();
  }
}

// Teardown on the notification keeps the assistant hidden.
void QNPayVC::doViewDestoryed() { destoryView(false); }

}  // namespace zentu
