// ZentuPayView: the outer layer's own pay sheet for the publisher's own
// accounts. A 300 x 300 card over a dimmed screen showing one order, paid with
// WeChat (the publisher's H5 page, handed to the WeChat app) or the platform
// coin, or closed. The result reaches completionBlock as {"code": "0"} (paid,
// or back from the WeChat app), "-1" (failed) or "-2" (closed), once per sheet:
// the first closing action wins and the sheet ignores later ones (including a
// return to the foreground while it is being removed). A rotation rebuilds the
// card and its content (texts back to their first values, the balance asked
// again) and keeps a single foreground subscription. Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ZentuBaseView.h"
#include "host/ZentuSDKRecords.h"
#include "platform/Value.h"
#include "platform/ui/WebView.h"

namespace zentu {
namespace ui {
class Button;
class Label;
}  // namespace ui

class ZentuPayView : public ZentuBaseView, public ui::WebViewNavigationDelegate {
 public:
  static constexpr double kCardSide = 300;
  static constexpr double kPageTimeout = 60.0;

  static std::shared_ptr<ZentuPayView> create(ui::Rect frame) { return ZentuBaseView::create<ZentuPayView>(frame); }

  void setCompletionBlock(std::function<void(const Value&)> block) { completionBlock_ = std::move(block); }
  const ZentuSDKPayOrderInfo& orderInfo() const { return orderInfo_; }
  // Stores the order and refreshes the product, price and button texts.
  void setOrderInfo(const ZentuSDKPayOrderInfo& order);
  const ZentuSDKGameRoleInfo& roleInfo() const { return roleInfo_; }
  void setRoleInfo(const ZentuSDKGameRoleInfo& role) { roleInfo_ = role; }
  const std::string& myOrderId() const { return myOrderId_; }
  void setMyOrderId(const std::string& id) { myOrderId_ = id; }

  std::shared_ptr<ui::Button> wxBtn() const { return wxBtn_.lock(); }
  std::shared_ptr<ui::Button> ptbBtn() const { return ptbBtn_.lock(); }
  std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
  std::shared_ptr<ui::Label> priceL() const { return priceL_.lock(); }
  std::shared_ptr<ui::Label> ptbL() const { return ptbL_.lock(); }
  std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }
  // The "支付中..." cover, built on first use.
  std::shared_ptr<ui::View> coverView();

  // Actions.
  void doWxPay();
  void doPtbPay();
  void doCancel();
  void goBack();

  void decidePolicyForNavigationAction(ui::WebView& webView, const ui::NavigationAction& action,
                                       std::function<void(ui::NavigationActionPolicy)> decisionHandler) override;

  explicit ZentuPayView(ui::Rect frame);

 protected:
  void initSubContentViews() override { initUI(); }

 private:
  void initUI();
  void loadData();
  void doWxPayUrl(const std::string& url);
  void doClear();
  void showCover();
  // Sends the result unless the sheet has already reported; true when sent.
  bool finish(const char* code);

  std::function<void(const Value&)> completionBlock_;
  ZentuSDKPayOrderInfo orderInfo_;
  ZentuSDKGameRoleInfo roleInfo_;
  std::string myOrderId_;
  std::weak_ptr<ui::Button> wxBtn_, ptbBtn_;
  std::weak_ptr<ui::Label> nameL_, priceL_, ptbL_;
  std::weak_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::View> coverView_;
  ScopedObserver activeObserver_;
  bool finished_ = false;
};

}  // namespace zentu
