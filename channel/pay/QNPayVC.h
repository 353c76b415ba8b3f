// QNPayVC: the pay sheet "充值中心". Opened for one order by
// loadToPayVCWithroleid in a full-screen window of its own (the interface
// level and tag of PyxWindowManager), inside a QNBaseNav.
//
// It lists the pay ways the server offers for the amount (GetPayWayURL), shows
// the full price struck through and the price to pay, lets the player pick a
// way and a coupon (QNCouponsVC, then the price check PayCheckURL), places the
// order (QNPayAPI doCommonPayWithMoney, a new order number each time) and
// finishes it one of three ways: in the Alipay app (QNPayPlug), through a
// hidden web page handing over to the WeChat or Alipay app (checked with
// PayResultURL when the game becomes active again), or at once when the server
// settled the order from the player's balances. A result box ends the app ways.
//
// Outcomes: at most one of success("支付成功", money) and failed(message,
// code, money) per opened sheet, always after the sheet has closed:
//   "1" the order was refused, or the amount is not a number (then no sheet opens);
//   "2" the result box of a failed or unconfirmed payment was left.
// The back button closes the sheet with no outcome: QNScreenLinks::payScreenClosed
// clears the facade's pay guard. With no pay way to act on (the list was refused
// or could not be loaded) the pay and coupon buttons only show a toast.
//
// Main-queue only. The sheet owns its window until it closes; every callback it
// hands out holds it weakly.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "channel/ui/QNBaseVC.h"
#include "channel/ui/QNScreenLinks.h"
#include "platform/NotificationCenter.h"
#include "platform/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"

namespace zentu {
namespace ui {
class Button;
class Label;
class Window;
}  // namespace ui
struct CommonPayRes;
class QNPayNoticeView;
struct QNCouponsModel;

class QNPayVC : public QNBaseVC,
                public ui::TableViewDataSource,
                public ui::TableViewDelegate,
                public ui::WebViewNavigationDelegate {
 public:
  using SuccessBlock = std::function<void(const std::string& message, const std::string& money)>;
  using FailedBlock =
      std::function<void(const std::string& message, const std::string& code, const std::string& money)>;

  static constexpr const char* kTitle = "充值中心";
  static constexpr const char* kTitleImage = "zol_pay_titleIcon";
  static constexpr const char* kCouponTitle = "选择抵扣券";
  static constexpr const char* kPayTitle = "立即支付";
  static constexpr const char* kNoPayWay = "暂无可用的支付方式";
  static constexpr long kCoverTag = 10002;
  // The box app's page of rebates, after GameBoxPushURL.
  static constexpr const char* goToBoxFanli = "fanliURL";

  // Opens the sheet for the order (see the file comment).
  static void loadToPayVCWithroleid(const QNScreenLinks::PayOrder& order, SuccessBlock success, FailedBlock faild);
  // Registers the pay road's layouts ("QNPayVC" / "QNPayVC", "QNPayVC" / "QNCouponsVC",
  // rows "QNPayCell" and "QNCouponsCell"). Once per process.
  static void registerLayouts();

  QNPayVC();
  ~QNPayVC() override;

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  // ---- screen actions ----
  void goToCoupons();
  void doPay();
  // ---- steps ----
  void loadData();
  void setPayViewWithPayDic(const Value& dic);
  void doPayCheck();
  void doAlipayAppWithResponse(const CommonPayRes& response);
  void doH5PayWithResponse(const std::string& address);
  void doCheckWxPayStatus();
  void doOtherPaySuccessRes();
  void showPayResAlter(bool success);
  void popAction() override;
  void destoryView(bool showAssistant);
  void setLinePrice(const std::string& text);
  static std::string catchURLSchemeFromURL(const std::string& url);
  void handleDidBecomeActive();
  void doViewDestoryed();
  // A coupon chosen in QNCouponsVC.
  void chooseCoupon(const QNCouponsModel& coupon);

  // ---- state ----
  bool canShow() const { return canShow_; }
  const Value& dataSource() const { return dataSource_; }
  long selectedIndex() const { return selectedIndex_; }
  const std::string& realMoney() const { return realMoney_; }
  const std::string& money() const { return money_; }
  const std::string& roleId() const { return roleId_; }
  const std::string& serviceId() const { return serviceId_; }
  const std::string& cpExtend() const { return cpExtend_; }
  const std::string& productName() const { return productName_; }
  const std::string& productDesc() const { return productDesc_; }
  const std::string& sign() const { return sign_; }
  const SuccessBlock& successBlock() const { return successBlock_; }
  const FailedBlock& failedBlock() const { return failedBlock_; }
  const std::optional<std::string>& couponsId() const { return couponsId_; }
  std::shared_ptr<ui::Window> keyWindow() const { return keyWindow_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  // The pay-way list's height: rows x 50.
  double tableViewH() const { return tableViewH_; }
  std::shared_ptr<ui::Button> couponBtn() const { return couponBtn_; }
  std::shared_ptr<ui::Button> payBtn() const { return payBtn_; }
  std::shared_ptr<ui::Label> productNameL() const { return productNameL_; }
  std::shared_ptr<ui::Label> moneyL() const { return moneyL_; }
  std::shared_ptr<ui::Label> realMoneyL() const { return realMoneyL_; }
  std::shared_ptr<ui::Label> discountL() const { return discountL_; }
  std::shared_ptr<QNPayNoticeView> noticeView();
  std::shared_ptr<ui::View> coverView();
  std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }

  // ---- table ----
  long numberOfRows(ui::TableView& table, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
  // ---- hidden web page ----
  void decidePolicyForNavigationAction(ui::WebView& webView, const ui::NavigationAction& action,
                                       std::function<void(ui::NavigationActionPolicy)> decisionHandler) override;

 private:
  void initUI();
  std::weak_ptr<QNPayVC> weakSelf();
  std::string selectedPayType() const;
  bool hasPayWay() const;
  // The one outcome of the sheet (code: the failure's code text).
  void report(bool success, const char* code);

  bool canShow_ = false;
  Value dataSource_ = Value::array();
  long selectedIndex_ = 0;
  std::string realMoney_;
  std::string money_, roleId_, serviceId_, cpExtend_, productName_, productDesc_, sign_;
  std::optional<std::string> couponsId_;
  SuccessBlock successBlock_;
  FailedBlock failedBlock_;
  bool reported_ = false;

  std::shared_ptr<ui::Window> keyWindow_;
  std::shared_ptr<ui::TableView> tableView_;
  double tableViewH_ = 0;
  std::shared_ptr<ui::Button> couponBtn_, payBtn_;
  std::shared_ptr<ui::Label> productNameL_, moneyL_, realMoneyL_, discountL_;
  std::shared_ptr<ui::View> panel_;
  std::shared_ptr<QNPayNoticeView> noticeView_;
  std::shared_ptr<ui::View> coverView_;
  std::weak_ptr<ui::WebView> webView_;
  ScopedObserver activeObserver_, destroyObserver_;
};

}  // namespace zentu
