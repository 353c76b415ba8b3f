/*
 * Runs the wallet page. viewDidLoad builds the account card, six preset amount buttons, a
 * free-amount field, two pay-type rows and the pay button, and viewWillLayoutSubviews stacks them
 * from contentTop. The amount lives in priceBtn_ for a preset, or priceBtn_ is null once the field
 * is edited; nowBtn_ points at the chosen pay row. doPay reads both, sends the order through
 * QNPayAPI and hands the order string to the Alipay app or the web pay page through QNScreenLinks.
 */
#include "channel/center/QNSuWalletVC.h"

#include <cstdio>
#include <cstdlib>

#include "channel/core/QNPayAPI.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/PyxMessage.h"
#include "channel/ui/QNImage.h"
#include "channel/ui/QNProgressHUD.h"
#include "channel/ui/QNScreenLinks.h"
#include "common/StringUtils.h"
#include "common/ValueHelpers.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zentu {

namespace {

const ui::Color kAccent = ui::Color::hex("#6137E7");
const ui::Color kLine = ui::Color::hex("#DDDDDD");
// Tag of the mark image inside each pay row, found again with viewWithTag by markPayType and by
// the layout pass.
constexpr long kMarkTag = 1;

// A figure of the home data as a number with `decimals` places ("0" when absent).
std::string figure(const Value& dic, const char* key, int decimals) {
  // Formats with a runtime precision through "%.*f": a stored 12.5 gives "12.50" with 2 places and
  // "12.5" with 1; the wallet balance uses 2 places and platform coins 1.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, valueDouble(dic, key));
  return buf;
}

std::shared_ptr<ui::Label> makeLabel(double size, const char* color, bool bold = false) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(bold ? ui::Font::boldSystem(size) : ui::Font::system(size));
  label->setTextColor(ui::Color::hex(color));
  return label;
}

}  // namespace

void QNSuWalletVC::viewDidLoad() {
  QNBaseVC::viewDidLoad();
  navigationItem().setTitle(kTitle);
  auto root = view();
  root->setBackgroundColor(ui::Color::hex("#F7F7F7"));
  // Each handler locks this weak pointer and casts it back to the page, so a control that outlives
  // the page finds nothing and returns.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto page = [weak] { return std::static_pointer_cast<QNSuWalletVC>(weak.lock()); };

  // The account card: avatar, name, balances and the coin top-up entry.
  card_ = std::make_shared<ui::View>();
  card_->setBackgroundColor(kAccent);
  card_->setCornerRadius(8);
  root->addSubview(card_);
  avatar_ = std::make_shared<ui::ImageView>(ui::Rect(16, 16, 48, 48));
  avatar_->setCornerRadius(24);
  avatar_->setClipsToBounds(true);
  avatar_->setImageWithURL(normalized(dataDic_, "avatar"), sdkImageNamed("qn_noPic.png"));
  card_->addSubview(avatar_);
  nameL_ = makeLabel(16, "#FFFFFF", true);
  nameL_->setText(ShareVale::sharedInstance().userName().value_or(""));
  walletL_ = makeLabel(14, "#FFFFFF");
  // setDataDic must run before the page loads: the balances are read from dataDic only here, and
  // later only "money1" is rewritten, by goToTopUp.
  walletL_->setText("钱包余额：" + figure(dataDic_, "wallet", 2));
  ptbL_ = makeLabel(14, "#FFFFFF");
  ptbL_->setText("平台币：" + figure(dataDic_, "money1", 1));
  for (const auto& label : {nameL_, walletL_, ptbL_}) card_->addSubview(label);
  topUpBtn_ = ui::Button::make(ui::ButtonType::Custom);
  topUpBtn_->setTitle(kTopUpTitle);
  topUpBtn_->setTitleColor(kAccent);
  topUpBtn_->setBackgroundColor(ui::Color::whiteColor());
  topUpBtn_->setCornerRadius(13);
  topUpBtn_->titleLabel()->setFont(ui::Font::system(13));
  topUpBtn_->addTarget([page](ui::Control&) {
    if (auto self = page()) self->goToTopUp();
  }, ui::kControlEventTouchUpInside);
  card_->addSubview(topUpBtn_);

  // The amounts.
  amountTitle_ = makeLabel(15, "#333333", true);
  amountTitle_->setText("选择充值金额");
  root->addSubview(amountTitle_);
  // Button i gets tag kFirstPriceTag + i, so tag 10 is "10" and tag 15 is "1000";
  // doSelectedPriceBtn and doPay map a tag back to its index by subtraction.
  pricesArr_ = {"10", "30", "50", "100", "500", "1000"};
  for (std::size_t i = 0; i < pricesArr_.size(); ++i) {
    auto button = ui::Button::make(ui::ButtonType::Custom);
    button->setTag(kFirstPriceTag + static_cast<long>(i));
    button->setTitle(pricesArr_[i] + "元");
    button->setBackgroundColor(ui::Color::whiteColor());
    button->setBorderWidth(1);
    button->setCornerRadius(6);
    button->addTarget([page](ui::Control& control) {
      if (auto self = page()) self->doSelectedPriceBtn(static_cast<ui::Button&>(control));
    }, ui::kControlEventTouchUpInside);
    highlight(button.get(), false);
    root->addSubview(button);
    priceBtns_.push_back(button);
  }
  priceF_ = std::make_shared<ui::TextField>();
  priceF_->setPlaceholder("其他金额");
  priceF_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  priceF_->setKeyboardType(ui::KeyboardType::DecimalPad);
  // The aliasing shared_ptr shares the page's ownership while pointing at its TextFieldDelegate
  // base; if the lock fails the field gets no delegate, and editing would not drop the preset.
  if (auto owner = weak.lock())
    priceF_->setDelegate(std::shared_ptr<ui::TextFieldDelegate>(owner, static_cast<ui::TextFieldDelegate*>(this)));
  root->addSubview(priceF_);

  // The pay types.
  wayTitle_ = makeLabel(15, "#333333", true);
  wayTitle_->setText("选择支付方式");
  root->addSubview(wayTitle_);
  // Each pay type: a white row with its name and, at its right end, the mark
  // image of the selected or the other state.
  auto payType = [&](const char* title) {
    auto button = ui::Button::make(ui::ButtonType::Custom);
    button->setTitle(title);
    button->setTitleColor(ui::Color::hex("#333333"));
    button->setBackgroundColor(ui::Color::whiteColor());
    button->setBorderWidth(1);
    button->setBorderColor(kLine);
    button->setCornerRadius(6);
    auto mark = std::make_shared<ui::ImageView>(sdkImageNamed("zol_pay_btnNormalBg.png"));
    mark->setTag(kMarkTag);
    mark->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The mark ignores touches, so a tap on it still reaches the row button.
    mark->setUserInteractionEnabled(false);
    button->addSubview(mark);
    button->addTarget([page](ui::Control& control) {
      if (auto self = page()) self->payTypeBtnClick(static_cast<ui::Button&>(control));
    }, ui::kControlEventTouchUpInside);
    root->addSubview(button);
    return button;
  };
  alipayBtn_ = payType("支付宝");
  wxBtn_ = payType("微信支付");

  payBtn_ = ui::Button::make(ui::ButtonType::Custom);
  payBtn_->setTitle(kPayTitle);
  payBtn_->setTitleColor(ui::Color::whiteColor());
  payBtn_->setBackgroundColor(kAccent);
  payBtn_->setCornerRadius(22);
  payBtn_->addTarget([page](ui::Control&) {
    if (auto self = page()) self->doPay();
  }, ui::kControlEventTouchUpInside);
  root->addSubview(payBtn_);

  // The first preset and Alipay to start with.
  priceBtn_ = priceBtns_.front();
  highlight(priceBtn_.get(), true);
  money_ = pricesArr_.front();
  nowBtn_ = alipayBtn_;
  markPayType();
}

void QNSuWalletVC::markPayType() {
  for (const auto& button : {alipayBtn_, wxBtn_}) {
    // Only the row equal to nowBtn_ shows selected; its border and mark image follow the same
    // flag.
    const bool on = button == nowBtn_;
    button->setSelected(on);
    button->setBorderColor(on ? kAccent : kLine);
    if (auto mark = std::dynamic_pointer_cast<ui::ImageView>(button->viewWithTag(kMarkTag)))
      mark->setImage(sdkImageNamed(on ? "zol_pay_btnSelectedBg.png" : "zol_pay_btnNormalBg.png"));
  }
}

void QNSuWalletVC::viewWillLayoutSubviews() {
  if (!card_) return;
  // The card_ guard skips any layout pass before viewDidLoad; y is a running cursor down the page.
  const double w = view()->width();
  double y = contentTop() + 12;
  card_->setFrame(ui::Rect(15, y, w - 30, 104));
  nameL_->setFrame(ui::Rect(76, 16, w - 200, 22));
  walletL_->setFrame(ui::Rect(76, 42, w - 200, 20));
  ptbL_->setFrame(ui::Rect(76, 66, w - 200, 20));
  // The top-up button is in card coordinates: the card is w - 30 wide, so x = w - 106 leaves 16
  // points at its right edge.
  topUpBtn_->setFrame(ui::Rect(w - 30 - 76, 63, 60, 26));
  y += 104 + 16;
  amountTitle_->setFrame(ui::Rect(15, y, w - 30, 22));
  y += 30;
  // Three columns with two 10-point gaps: at w = 375 each button is 108.33 wide; i % 3 picks the
  // column and i / 3 the row, 54 apart, so y then advances 108 for both rows.
  const double bw = (w - 30 - 20) / 3;
  for (std::size_t i = 0; i < priceBtns_.size(); ++i)
    priceBtns_[i]->setFrame(ui::Rect(15 + static_cast<double>(i % 3) * (bw + 10), y + static_cast<double>(i / 3) * 54, bw, 44));
  y += 108;
  priceF_->setFrame(ui::Rect(15, y, w - 30, 44));
  y += 60;
  wayTitle_->setFrame(ui::Rect(15, y, w - 30, 22));
  y += 30;
  // At w = 375 half is 167.5: Alipay at x 15, WeChat at 192.5, and each 18-point mark ends 10
  // points from its row's right edge.
  const double half = (w - 40) / 2;
  alipayBtn_->setFrame(ui::Rect(15, y, half, 44));
  wxBtn_->setFrame(ui::Rect(25 + half, y, half, 44));
  for (const auto& button : {alipayBtn_, wxBtn_})
    if (auto mark = button->viewWithTag(kMarkTag)) mark->setFrame(ui::Rect(half - 28, 13, 18, 18));
  y += 70;
  payBtn_->setFrame(ui::Rect(30, y, w - 60, 44));
}

void QNSuWalletVC::highlight(ui::Button* button, bool on) {
  if (!button) return;
  button->setBorderColor(on ? kAccent : kLine);
  button->setTitleColor(on ? kAccent : ui::Color::hex("#333333"));
}

void QNSuWalletVC::doSelectedPriceBtn(ui::Button& button) {
  // Tapping a preset ends editing and empties the field, so a typed amount and a selected preset
  // never both stand; tapping the selected preset stops here.
  view()->endEditing(true);
  priceF_->setText("");
  if (priceBtn_.get() == &button) return;
  highlight(priceBtn_.get(), false);
  // The shared pointer is found again by address, since the handler gets only a reference; an
  // out-of-range tag leaves money_ as it was.
  for (const auto& b : priceBtns_)
    if (b.get() == &button) priceBtn_ = b;
  highlight(&button, true);
  const long index = button.tag() - kFirstPriceTag;
  if (index >= 0 && static_cast<std::size_t>(index) < pricesArr_.size()) money_ = pricesArr_[static_cast<std::size_t>(index)];
}

void QNSuWalletVC::textFieldDidBeginEditing(ui::TextField&) {
  // A null priceBtn_ is what tells doPay to read the field instead of a preset.
  highlight(priceBtn_.get(), false);
  priceBtn_.reset();
}

bool QNSuWalletVC::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void QNSuWalletVC::payTypeBtnClick(ui::Button& button) {
  if (nowBtn_.get() == &button) return;
  // Any button other than the WeChat row counts as Alipay.
  nowBtn_ = &button == wxBtn_.get() ? wxBtn_ : alipayBtn_;
  markPayType();
}

void QNSuWalletVC::doPay() {
  view()->endEditing(true);
  // A preset's money is read again from its tag; otherwise the text must pass isNumber and goes
  // with one place, "12" as "12.0". A failing text shows kBadAmount before any spinner and sends
  // nothing.
  if (priceBtn_) {
    const long index = priceBtn_->tag() - kFirstPriceTag;
    if (index >= 0 && static_cast<std::size_t>(index) < pricesArr_.size()) money_ = pricesArr_[static_cast<std::size_t>(index)];
  } else {
    const std::string typed = priceF_->text();
    if (!isNumber(typed)) {
      PyxMessage::showMessage(std::string(kBadAmount), view());
      return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(std::strtof(typed.c_str(), nullptr)));
    money_ = buf;
  }
  QNProgressHUD::show(view());
  // The pay type is fixed when the order is sent, so switching rows while waiting does not change
  // how the reply is used.
  const bool wx = nowBtn_ == wxBtn_;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto page = [weak] { return std::static_pointer_cast<QNSuWalletVC>(weak.lock()); };
  QNPayAPI::doBuyWalletWithMoney(
      money_, std::string(wx ? "wx" : "zfb"),
      [page, wx](const AlipayInfo& info) {
        auto self = page();
        if (!self) return;
        // The spinner hides before the hand-off; the Alipay app's message later shows through
        // payDone, and a missing link ends the flow without a word.
        QNProgressHUD::hide(self->view());
        auto& links = QNScreenLinks::shared();
        if (!wx) {
          if (links.payWithAlipayApp) links.payWithAlipayApp(info.signStr, [page](const std::string& message) {
            if (auto shown = page()) shown->payDone(message);
          });
          return;
        }
        // WeChat opens the web pay page with the order string and the title "微信支付", only if that
        // link is set; this path shows no result toast.
        if (links.openWebPay) links.openWebPay(self, info.signStr, "微信支付", nullptr);
      },
      [page](const std::string& message) {
        // A refused order hides the spinner and shows the message given.
        if (auto self = page()) self->payDone(message);
      });
}

void QNSuWalletVC::payDone(const std::string& message) {
  QNProgressHUD::hide(view());
  PyxMessage::showMessage(message, view());
}

void QNSuWalletVC::goToTopUp() {
  auto& links = QNScreenLinks::shared();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  if (links.openTopUpWithData) {
    // Hands over the page and its dataDic; the reported balance is stored as "money1" and the coin
    // label is redrawn with one place. Without the link the button does nothing.
    links.openTopUpWithData(shared_from_this(), dataDic_, [weak](const std::string& balance) {
      auto self = std::static_pointer_cast<QNSuWalletVC>(weak.lock());
      if (!self) return;
      self->dataDic_["money1"] = balance;
      self->ptbL_->setText("平台币：" + figure(self->dataDic_, "money1", 1));
    });
  }
}

}  // namespace zentu
