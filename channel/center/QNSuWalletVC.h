// QNSuWalletVC: the wallet ("钱包充值"), pushed by the home page with its
// "uinfo" as dataDic. It shows the avatar (placeholder "qn_noPic.png"), the
// player's name, the wallet and platform-coin balances, and the platform-coin
// top-up entry ("充值", the pay room's top-up screen through QNScreenLinks;
// the coin figure follows the balance it reports).
//
// Buying wallet money: six preset amounts on buttons tagged 10..15 (the first
// selected at start, money "10") or a typed amount; Alipay (selected at
// start) or WeChat. doPay sends the preset, or a typed amount that passes
// isNumber as "%.1f" (else the toast "请输入有效金额" and nothing is sent),
// through QNPayAPI doBuyWalletWithMoney with type "zfb" or "wx". The order
// string goes to the Alipay app (its message shown as a toast), or its
// address opens in the web payment page "微信支付", popped when the player
// comes back. A refused order shows the server's message.
//
// Main-queue only; owned by its navigation controller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "channel/ui/QNBaseVC.h"
#include "platform/Value.h"
#include "platform/ui/TextField.h"

namespace zentu {
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QNSuWalletVC : public QNBaseVC, public ui::TextFieldDelegate {
 public:
  static constexpr const char* kTitle = "钱包充值";
  static constexpr const char* kPayTitle = "立即支付";
  static constexpr const char* kTopUpTitle = "充值";
  static constexpr long kFirstPriceTag = 10;
  static constexpr const char* kBadAmount = "请输入有效金额";

  const Value& dataDic() const { return dataDic_; }
  void setDataDic(Value dic) { dataDic_ = std::move(dic); }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  void doSelectedPriceBtn(ui::Button& button);
  void payTypeBtnClick(ui::Button& button);
  void doPay();
  // Opens the platform-coin top-up screen.
  void goToTopUp();

  // ---- state, for the player's eye and the tests ----
  const std::vector<std::string>& pricesArr() const { return pricesArr_; }
  const std::string& money() const { return money_; }
  std::shared_ptr<ui::Button> priceBtn() const { return priceBtn_; }
  std::shared_ptr<ui::Button> nowBtn() const { return nowBtn_; }
  std::shared_ptr<ui::Button> alipayBtn() const { return alipayBtn_; }
  std::shared_ptr<ui::Button> wxBtn() const { return wxBtn_; }
  std::shared_ptr<ui::TextField> priceF() const { return priceF_; }
  std::shared_ptr<ui::Label> walletL() const { return walletL_; }
  std::shared_ptr<ui::Label> ptbL() const { return ptbL_; }

  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  void highlight(ui::Button* button, bool on);
  // Shows nowBtn as the selected pay type.
  void markPayType();
  void payDone(const std::string& message);

  Value dataDic_ = Value::object();
  std::vector<std::string> pricesArr_;
  std::string money_;
  std::shared_ptr<ui::Button> priceBtn_, nowBtn_, alipayBtn_, wxBtn_, payBtn_, topUpBtn_;
  std::vector<std::shared_ptr<ui::Button>> priceBtns_;
  std::shared_ptr<ui::TextField> priceF_;
  std::shared_ptr<ui::ImageView> avatar_;
  std::shared_ptr<ui::Label> nameL_, walletL_, ptbL_, amountTitle_, wayTitle_;
  std::shared_ptr<ui::View> card_;
};

}  // namespace zentu
