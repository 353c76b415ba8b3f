#include "host/ZentuPayView.h"

#include <tuple>

#include "common/ValueHelpers.h"
#include "host/HostLog.h"
#include "host/ZentuApi.h"
#include "host/ZentuSDKGameConfig.h"
#include "platform/Application.h"
#include "platform/MainQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

ZentuPayView::ZentuPayView(ui::Rect frame) : ZentuBaseView(frame) { setCardSize(kCardSide); }

void ZentuPayView::initUI() {
  setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.2));
  auto card = subContentView();
  card->setBackgroundColor(ui::Color::whiteColor());
  std::weak_ptr<ZentuPayView> weak = weakSelf<ZentuPayView>();

  // One subscription however often the content is rebuilt.
  activeObserver_ = ScopedObserver(kApplicationDidBecomeActiveNotification, [weak](const Notification&) {
    if (auto self = weak.lock()) self->goBack();
  });

  auto title = addLabel(*card, ui::Rect(0, 0, 300, 40), "支付中心", ui::Font::systemWithWeight(20, ui::FontWeight::Medium));
  title->setTextAlignment(ui::TextAlignment::Center);

  addButton(*card, ui::Rect(250, 8, 40, 25), "关闭", ui::Font::system(12), &ZentuPayView::doCancel);

  auto notice = addLabel(*card, ui::Rect(10, 40, 280, 20), "平台币余额不足，需要先充值平台币", ui::Font::system(16));
  notice->setTextAlignment(ui::TextAlignment::Center);
  notice->setNumberOfLines(0);

  nameL_ = addLabel(*card, ui::Rect(10, 70, 200, 20), "商品名", ui::Font::system(14));
  priceL_ = addLabel(*card, ui::Rect(10, 90, 200, 20), "商品名", ui::Font::system(14));
  ptbL_ = addLabel(*card, ui::Rect(10, 110, 200, 20), "平台币余额：0", ui::Font::system(14));

  // Each tuple gives a button's frame, title, action and the member weak pointer it is stored into
  // through slot.
  for (auto [frame, text, action, slot] :
       {std::tuple{ui::Rect(10, 245, 135, 45), "微信支付", &ZentuPayView::doWxPay, &wxBtn_},
        std::tuple{ui::Rect(155, 245, 135, 45), "平台币支付", &ZentuPayView::doPtbPay, &ptbBtn_}}) {
    auto b = addButton(*card, frame, text, ui::Font::system(15), action);
    b->setBackgroundColor(ui::Color::lightGray());
    b->setTitleColor(ui::Color::whiteColor());
    *slot = b;
  }

  // Zero-sized, so the page is never seen; it only loads the pay page and catches its redirect to
  // the WeChat app.
  auto web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 0, 0));
  web->setBackgroundColor(ui::Color::whiteColor());
  // An aliasing pointer: it points at this object's delegate base but shares the view's ownership,
  // so the delegate cannot outlive the view while the web view holds it.
  std::shared_ptr<ui::WebViewNavigationDelegate> delegate(shared_from_this(),
                                                          static_cast<ui::WebViewNavigationDelegate*>(this));
  web->setNavigationDelegate(delegate);
  card->addSubview(web);
  webView_ = web;

  loadData();
}

void ZentuPayView::setOrderInfo(const ZentuSDKPayOrderInfo& order) {
  orderInfo_ = order;
  std::string amount = ZentuApi::amountText(order.amount);
  // The count is put right before the name; for example, count 60 and name "金币" give "商品名：60金币". A
  // missing name adds nothing.
  if (auto l = nameL()) l->setText("商品名：" + std::to_string(order.count) + order.productName.value_or(""));
  if (auto l = priceL()) l->setText("价格：" + amount + "元");
  if (auto b = wxBtn()) b->setTitle("微信支付(" + amount + "元)");
  if (auto b = ptbBtn()) b->setTitle("支付" + amount + "平台币");
}

void ZentuPayView::loadData() {
  std::weak_ptr<ZentuPayView> weak = weakSelf<ZentuPayView>();
  ZentuApi::ZT_channelCheckMoneyBlock([weak](const std::optional<Value>& reply, const std::optional<ZentuNetError>&) {
    auto self = weak.lock();
    // A missing reply, a non-object reply or "code" other than 1 leaves the balance label at its
    // first text.
    if (!self || !reply || !reply->is_object() || valueInt(*reply, "code") != 1) return;
    if (auto l = self->ptbL()) l->setText("平台币余额：" + normalized(*reply, "ttb"));
  });
}

std::shared_ptr<ui::View> ZentuPayView::coverView() {
  // Built once, at the card's bounds at that time, and reused by every later showCover.
  if (!coverView_) {
    ui::Rect bounds = subContentView()->bounds();
    coverView_ = std::make_shared<ui::View>(bounds);
    coverView_->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.2));
    auto label = std::make_shared<ui::Label>(bounds);
    label->setText("支付中...");
    label->setTextColor(ui::Color::whiteColor());
    label->setFont(ui::Font::systemWithWeight(20, ui::FontWeight::Medium));
    label->setTextAlignment(ui::TextAlignment::Center);
    coverView_->addSubview(label);
  }
  return coverView_;
}

void ZentuPayView::showCover() { subContentView()->addSubview(coverView()); }

void ZentuPayView::doWxPay() {
  // After a result has been reported, the pay buttons do nothing.
  if (finished_) return;
  showCover();
  std::weak_ptr<ZentuPayView> weak = weakSelf<ZentuPayView>();
  ZentuApi::ZT_channelWxPayWithPayOrderInfo(
      orderInfo_, roleInfo_, myOrderId_, [weak](const std::optional<Value>& reply, const std::optional<ZentuNetError>&) {
        auto self = weak.lock();
        if (!self) return;
        Value r = reply && reply->is_object() ? *reply : Value::object();
        if (valueInt(r, "z") == 1) {
          // A created order does not finish the sheet; the result comes later from goBack (back in
          // the foreground) or doCancel.
          self->doWxPayUrl(normalized(r, "b"));
          return;
        }
        ZentuSDKGameConfig::showWarningMsg(replyText(r, "c"));
        // Only the call that actually reports schedules the removal.
        if (self->finish("-1")) self->doClear();
      });
}

void ZentuPayView::doWxPayUrl(const std::string& url) {
  auto web = webView();
  if (!web) return;
  // The page gets 60 seconds (kPageTimeout) and a Referer header equal to the publisher base URL.
  ui::URLRequest request = ui::URLRequest::withURL(url, ui::URLRequestCachePolicy::UseProtocolCachePolicy, kPageTimeout);
  request.setValue(ZentuSDKGameConfig::publisherBaseURL(), "Referer");
  web->loadRequest(std::move(request));
}

void ZentuPayView::decidePolicyForNavigationAction(ui::WebView&, const ui::NavigationAction& action,
                                                   std::function<void(ui::NavigationActionPolicy)> decisionHandler) {
  const std::string& url = action.request.url;
  if (url.find("weixin://") != std::string::npos) {
    Application::shared().openURL(url, [](bool opened) {
      if (opened) hostlog::line("成功");
    });
    decisionHandler(ui::NavigationActionPolicy::Cancel);
    return;
  }
  decisionHandler(ui::NavigationActionPolicy::Allow);
}

void ZentuPayView::goBack() {
  if (finish("0")) doClear();
}

void ZentuPayView::doPtbPay() {
  if (finished_) return;
  showCover();
  std::weak_ptr<ZentuPayView> weak = weakSelf<ZentuPayView>();
  ZentuApi::ZT_channelPayOrderInfo(
      orderInfo_, roleInfo_, myOrderId_, [weak](const std::optional<Value>& reply, const std::optional<ZentuNetError>&) {
        auto self = weak.lock();
        if (!self) return;
        Value r = reply && reply->is_object() ? *reply : Value::object();
        ZentuSDKGameConfig::showWarningMsg(replyText(r, "c"));
        // The reply's "c" message is shown in every case; "z" equal to 1 reports "0", anything
        // else "-1".
        if (self->finish(valueInt(r, "z") == 1 ? "0" : "-1")) self->doClear();
      });
}

void ZentuPayView::doCancel() {
  if (finish("-2")) doClear();
}

// The guard makes the first of cancel, foreground return or payment reply the only one reported;
// resetting the observer stops later foreground events.
bool ZentuPayView::finish(const char* code) {
  if (finished_) return false;
  finished_ = true;
  activeObserver_.reset();
  if (completionBlock_) completionBlock_(Value{{"code", code}});
  return true;
}

void ZentuPayView::doClear() {
  std::weak_ptr<ZentuPayView> weak = weakSelf<ZentuPayView>();
  // Posted so the removal runs after the current button action or network callback returns; the
  // weak pointer skips a view that is already released.
  MainQueue::main().post([weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->coverView_) self->coverView_->removeFromSuperview();
    self->removeFromSuperview();
  });
}

}  // namespace zentu
