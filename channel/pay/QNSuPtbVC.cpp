/*
 * Builds and runs the platform-coin top-up screen: an account line, six amount buttons with a
 * free-amount field, two pay-way panels and a pay button, all laid out from the root view's width
 * in viewDidLoad. viewDidLoad must run first, because every other method dereferences the views it
 * creates. The chosen amount is held in priceBtn_ (null while the field is in use) and money_, and
 * the pay way in nowBtn_. doPay settles money_, then either hands an Alipay order to QNPayPlug or
 * pushes a QNWebPayVC with the WeChat address. Afterwards paySuccess queues doCheckPtb, which
 * fetches the balance, shows it and passes it to doRefreshBlock_.
 */
#include "channel/pay/QNSuPtbVC.h"

#include <cstdio>
#include <cstdlib>

#include "channel/core/QNEndpoints.h"
#include "channel/core/QNPayAPI.h"
#include "channel/core/QNRequest.h"
#include "channel/core/ShareVale.h"
#include "channel/pay/QNPayPlug.h"
#include "channel/pay/QNWebPayVC.h"
#include "channel/ui/PyxMessage.h"
#include "channel/ui/QNImage.h"
#include "channel/ui/QNProgressHUD.h"
#include "common/StringUtils.h"
#include "common/ValueHelpers.h"
#include "platform/MainQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace zentu {

namespace {
// Marks the selected amount's border and title, and is also the colour of the balance text and the
// pay button.
const ui::Color kChosen = ui::Color::hex("#6137E7");
const ui::Color kGrey = ui::Color::white(220.0 / 255);

// A null button is ignored, so callers can pass priceBtn_ even after it has been reset.
void mark(const std::shared_ptr<ui::Button>& button, bool chosen) {
  if (!button) return;
  button->setBorderColor(chosen ? kChosen : kGrey);
  button->setTitleColor(chosen ? kChosen : ui::Color::white(0.2));
}

// "%.1f" of the text's value as a 32-bit float, as the amount is sent.
std::string oneDecimal(const std::string& text) {
  // The text is parsed as a float and printed with one decimal: "12.34" gives "12.3", "5" gives
  // "5.0", and text strtof cannot parse gives "0.0".
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(std::strtof(text.c_str(), nullptr)));
  return buf;
}
}  // namespace

// Both setters run before the view loads, so _initUI can already read dataDic_ and the balance
// fetch can use the block.
std::shared_ptr<QNSuPtbVC> QNSuPtbVC::make(Value dataDic, std::function<void(const std::string&)> refresh) {
  auto vc = std::make_shared<QNSuPtbVC>();
  vc->setDataDic(std::move(dataDic));
  vc->setDoRefreshBlock(std::move(refresh));
  return vc;
}

// Needs the controller to be owned by a shared_ptr, as make arranges. Callbacks capture this weak
// pointer so a late network or UI callback does nothing once the screen is gone.
std::weak_ptr<QNSuPtbVC> QNSuPtbVC::weakSelf() { return std::static_pointer_cast<QNSuPtbVC>(shared_from_this()); }

void QNSuPtbVC::viewDidLoad() {
  setTitle(kTitle);
  auto root = view();
  root->setBackgroundColor(ui::Color::rgba(0.98039, 0.98039, 0.98039, 1));
  // Every frame below is derived from this width, so the layout fits the view it gets at load
  // time.
  const double w = root->width();
  // Controls own their target closures and the view owns the controls, so a strong capture of the
  // controller here would form a cycle.
  auto weak = weakSelf();

  // The account line: avatar, name, balance.
  iconView_ = std::make_shared<ui::ImageView>(ui::Rect(20, 100, 50, 50));
  iconView_->setCornerRadius(25);
  nameL_ = std::make_shared<ui::Label>(ui::Rect(80, 100, w - 100, 24));
  nameL_->setFont(ui::Font::boldSystem(16));
  auto ptbTitle = std::make_shared<ui::Label>(ui::Rect(80, 126, 60, 22));
  ptbTitle->setText("平台币:");
  ptbTitle->setFont(ui::Font::system(14));
  ptbL_ = std::make_shared<ui::Label>(ui::Rect(140, 126, w - 160, 22));
  ptbL_->setFont(ui::Font::boldSystem(14));
  ptbL_->setTextColor(kChosen);
  for (auto v : std::initializer_list<std::shared_ptr<ui::View>>{iconView_, nameL_, ptbTitle, ptbL_}) root->addSubview(v);

  // The amounts: six buttons and a field.
  moneyView_ = std::make_shared<ui::View>(ui::Rect(15, 165, w - 30, 190));
  moneyView_->setBackgroundColor(ui::Color::whiteColor());
  root->addSubview(moneyView_);
  priceView_ = std::make_shared<ui::View>(ui::Rect(0, 10, w - 30, 110));
  moneyView_->addSubview(priceView_);
  pricesArr_ = {"10", "30", "50", "100", "500", "1000"};
  // Three columns with four 10-point gaps fill the panel width w - 30. For example, w = 375 gives
  // a 345-point panel and buttons (345 - 40) / 3 ≈ 101.7 points wide.
  const double bw = (w - 30 - 40) / 3;
  for (long i = 0; i < 6; ++i) {
    // i % 3 picks the column and i / 3 the row. For example, i = 4 is column 1, row 1: x = 10 + bw
    // + 10, y = 55.
    auto b = ui::Button::make(ui::ButtonType::Custom, ui::Rect(10 + (i % 3) * (bw + 10), (i / 3) * 55, bw, 45));
    // The tag minus kFirstPriceTag is the index into pricesArr_, which doSelectedPriceBtn and
    // doPay rely on.
    b->setTag(kFirstPriceTag + i);
    b->setTitle(pricesArr_[static_cast<std::size_t>(i)] + "元");
    b->setBorderWidth(1);
    b->setCornerRadius(5);
    mark(b, false);
    // Held weakly because the button owns this closure; a strong capture would keep the button
    // alive through itself.
    std::weak_ptr<ui::Button> weakButton = b;
    b->addTarget(
        [weak, weakButton](ui::Control&) {
          auto self = weak.lock();
          if (auto button = weakButton.lock(); self && button) self->doSelectedPriceBtn(button);
        },
        ui::kControlEventTouchUpInside);
    priceView_->addSubview(b);
  }
  priceF_ = std::make_shared<ui::TextField>(ui::Rect(10, 130, w - 50, 44));
  priceF_->setPlaceholder("请输入其他金额");
  priceF_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  priceF_->setKeyboardType(ui::KeyboardType::DecimalPad);
  // The controller is the delegate so that starting to type clears the button selection
  // (textFieldDidBeginEditing).
  priceF_->setDelegate(std::static_pointer_cast<QNSuPtbVC>(shared_from_this()));
  moneyView_->addSubview(priceF_);

  // The pay ways.
  auto payWay = [&](const char* name, double y, long tag, std::shared_ptr<ui::ImageView>& icon) {
    auto panel = std::make_shared<ui::View>(ui::Rect(15, y, w - 30, 50));
    panel->setBackgroundColor(ui::Color::whiteColor());
    auto b = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, w - 30, 50));
    b->setTag(tag);
    b->setTitle(name);
    b->setTitleColor(ui::Color::black());
    icon = std::make_shared<ui::ImageView>(ui::Rect(w - 66, 17, 16, 16));
    std::weak_ptr<ui::Button> weakButton = b;
    b->addTarget(
        [weak, weakButton](ui::Control&) {
          auto self = weak.lock();
          if (auto button = weakButton.lock(); self && button) self->payTypeBtnClick(button);
        },
        ui::kControlEventTouchUpInside);
    panel->addSubview(b);
    panel->addSubview(icon);
    root->addSubview(panel);
    return std::pair{panel, b};
  };
  std::tie(aliView_, alipayBtn_) = payWay("支付宝", 370, kAlipayTag, alipayIcon_);
  std::tie(wxView_, wxBtn_) = payWay("微信支付", 430, kWxTag, wxIcon_);

  auto pay = ui::Button::make(ui::ButtonType::Custom, ui::Rect(30, 500, w - 60, 44));
  pay->setTitle(kPayTitle);
  pay->setTitleColor(ui::Color::whiteColor());
  pay->setBackgroundColor(kChosen);
  pay->setCornerRadius(22);
  pay->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->doPay();
      },
      ui::kControlEventTouchUpInside);
  root->addSubview(pay);
  // Runs last, because it dereferences the amount buttons, labels and pay-way icons created above.
  _initUI();
}

void QNSuPtbVC::_initUI() {
  // viewWithTag finds the first amount button; if the result is not a Button, the cast yields
  // null, which mark and later code tolerate.
  auto first = std::dynamic_pointer_cast<ui::Button>(priceView_->viewWithTag(kFirstPriceTag));
  mark(first, true);
  iconView_->setImageWithURL(normalized(dataDic_, "avatar"), sdkImageNamed("qn_noPic.png"));
  nameL_->setText(ShareVale::sharedInstance().userName().value_or(""));
  ptbL_->setText(normalized(dataDic_, "money"));
  // Starting with Alipay selected means doPay takes the Alipay branch when no pay way has been
  // tapped.
  nowBtn_ = alipayBtn_;
  alipayBtn_->setSelected(true);
  alipayIcon_->setImage(sdkImageNamed("zol_pay_btnSelectedBg.png"));
  wxIcon_->setImage(sdkImageNamed("zol_pay_btnNormalBg.png"));
  money_ = pricesArr_[0];
  priceBtn_ = first;
  // Fetches the balance once on opening, so the label soon shows the server's value instead of
  // dataDic_'s "money".
  paySuccess();
}

void QNSuPtbVC::viewDidLayoutSubviews() {
  // Layout can run many times, but the corners and shadows only need setting once.
  if (isLayout_) return;
  isLayout_ = true;
  for (auto& panel : {moneyView_, aliView_, wxView_}) {
    panel->setCornerRadius(5);
    panel->setShadowColor(ui::Color::black());
    panel->setShadowOpacity(0.1);
    panel->setShadowRadius(5);
  }
}

void QNSuPtbVC::doSelectedPriceBtn(const std::shared_ptr<ui::Button>& button) {
  // Picking a button discards any typed amount, so the field and a button are never both in
  // effect.
  view()->endEditing(true);
  if (!priceF_->text().empty()) priceF_->setText("");
  // Re-tapping the selected button only clears the field; it stays marked.
  if (button == priceBtn_) return;
  mark(button, true);
  mark(priceBtn_, false);
  priceBtn_ = button;
  // A tag outside 10..15 leaves money_ unchanged, even though the marks have already moved.
  const long index = button->tag() - kFirstPriceTag;
  if (index >= 0 && index < static_cast<long>(pricesArr_.size())) money_ = pricesArr_[static_cast<std::size_t>(index)];
}

void QNSuPtbVC::textFieldDidBeginEditing(ui::TextField&) {
  // Resetting priceBtn_ makes doPay read the typed amount instead of a button.
  mark(priceBtn_, false);
  priceBtn_.reset();
}

bool QNSuPtbVC::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void QNSuPtbVC::payTypeBtnClick(const std::shared_ptr<ui::Button>& button) {
  // Re-tapping the current pay way changes nothing.
  if (button == nowBtn_) return;
  button->setSelected(true);
  if (nowBtn_) nowBtn_->setSelected(false);
  // Any button other than alipayBtn_ is treated as WeChat for the two marks.
  const bool ali = button == alipayBtn_;
  alipayIcon_->setImage(sdkImageNamed(ali ? "zol_pay_btnSelectedBg.png" : "zol_pay_btnNormalBg.png"));
  wxIcon_->setImage(sdkImageNamed(ali ? "zol_pay_btnNormalBg.png" : "zol_pay_btnSelectedBg.png"));
  nowBtn_ = button;
}

void QNSuPtbVC::doPay() {
  view()->endEditing(true);
  // money_ is settled again at pay time. A button tag maps to pricesArr_, clamped to 0..5; for
  // example, tag 13 gives "100".
  if (priceBtn_) {
    const long index = priceBtn_->tag() - kFirstPriceTag;
    money_ = pricesArr_[static_cast<std::size_t>(std::clamp(index, 0L, 5L))];
  } else {
    const std::string typed = priceF_->text();
    // Invalid typed text shows a toast and sends nothing; the HUD is not shown yet.
    if (!isNumber(typed)) {
      PyxMessage::showMessage("请输入有效金额");
      return;
    }
    // The typed amount is sent rounded to one decimal: "88.88" becomes "88.9".
    money_ = oneDecimal(typed);
  }
  // Each reply path below hides this HUD again, both the success callbacks and failed.
  QNProgressHUD::show(view());
  auto weak = weakSelf();
  // Shared failure path for both pay ways: hide the HUD and show the server's message.
  auto failed = [weak](const std::string& message) {
    auto self = weak.lock();
    if (!self) return;
    QNProgressHUD::hide(self->view());
    PyxMessage::showMessage(message);
  };
  // Only the Alipay button leads here; any other nowBtn_ pays through WeChat below.
  if (nowBtn_ == alipayBtn_) {
    QNPayAPI::doBuyPtbByAlipayWithMoney(
        money_,
        [weak](const AlipayInfo& info) {
          auto self = weak.lock();
          if (!self) return;
          QNProgressHUD::hide(self->view());
          auto& plug = QNPayPlug::sharedInstance();
          plug.setPayWay(QNPayPlug::kPayWayAlipayApp);
          plug.setAlipayInfo(info);
          // The balance shown afterwards is read from the server, so the app's word is not checked here.
          plug.setVerifyWithServer(false);
          // The message is always shown. The balance is re-read only when it equals the exact
          // success text; the code and error are ignored.
          plug.doPay([weak](int, const std::string& message, const std::optional<QNPayError>&) {
            PyxMessage::showMessage(message);
            if (message == "充值成功") {
              if (auto self = weak.lock()) self->paySuccess();
            }
          });
        },
        failed);
    return;
  }
  QNPayAPI::doBuyPtbByWxWithMoney(
      money_,
      [weak](const NotifyServer& record) {
        auto self = weak.lock();
        if (!self) return;
        QNProgressHUD::hide(self->view());
        // The cashier page loads record.url; isGFWXH5 makes it escape the address and send the
        // Referer header.
        auto page = std::make_shared<QNWebPayVC>();
        page->setUrl(record.url);
        page->setIsGFWXH5(true);
        page->setTitle("微信支付");
        page->setWebViewCallBack([weak](QNWebPayVC& shown) {
          // The page is popped only while it is on top, so a late callback never pops some other
          // controller.
          if (auto* nav = shown.navigationController(); nav && nav->viewControllers().back().get() == &shown) {
            nav->popViewController(true);
          }
          // The balance is re-read whenever the player comes back, whether or not the payment went
          // through.
          if (auto self = weak.lock()) self->paySuccess();
        });
        // Without a navigation controller, the page is never shown; the HUD is already hidden.
        if (auto* nav = self->navigationController()) nav->pushViewController(page, true);
      },
      failed);
}

void QNSuPtbVC::paySuccess() {
  auto weak = weakSelf();
  // The fetch runs on a later main-queue turn, after the current call (for example viewDidLoad)
  // has returned.
  MainQueue::main().post([weak] {
    if (auto self = weak.lock()) self->doCheckPtb();
  });
}

void QNSuPtbVC::doCheckPtb() {
  auto& vale = ShareVale::sharedInstance();
  Value params = Value::object();
  // Request keys "z" and "b" carry the app ID and the user name from ShareVale.
  QNPut(params, "z", vale.appID());
  QNPut(params, "b", vale.userName());
  auto weak = weakSelf();
  NetWorkManager::sharedInstance().PostCouponURL(
      GetMyPTBUrl, params,
      [weak](const std::optional<Value>& reply) {
        auto self = weak.lock();
        // Any status other than 1 is dropped silently, and the error handler does nothing, so the
        // label keeps its old text.
        if (!self || QNStatus(reply, "z") != 1) return;
        // The label shows one decimal (for example "123.456" shows "123.5"), while the refresh
        // block receives the reply text unformatted.
        const std::string balance = oneDecimal(QNText(reply, "b"));
        self->ptbL_->setText(balance);
        if (self->doRefreshBlock_) self->doRefreshBlock_(QNText(reply, "b"));
      },
      [](const QNNetError&) {});
}

}  // namespace zentu
