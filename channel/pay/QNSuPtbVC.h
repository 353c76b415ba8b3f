// QNSuPtbVC: "平台币充值", buying platform coins. The player picks one of six
// amounts (buttons tagged 10..15) or types one, picks Alipay or WeChat and pays:
// Alipay through QNPayPlug and the Alipay app, WeChat through a pushed
// QNWebPayVC ("微信支付") on the cashier page. After an Alipay "充值成功" or the
// return from the WeChat page the balance is asked for again (GetMyPTBUrl) and
// shown, and doRefreshBlock gets it; the shown balance is always the server's.
// The screen stays open after a payment. Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace zentu {
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QNSuPtbVC : public ui::ViewController, public ui::TextFieldDelegate {
 public:
  static constexpr const char* kTitle = "平台币充值";
  static constexpr const char* kPayTitle = "立即充值";
  static constexpr long kFirstPriceTag = 10;
  static constexpr long kAlipayTag = 20;
  static constexpr long kWxTag = 21;

  static std::shared_ptr<QNSuPtbVC> make(Value dataDic, std::function<void(const std::string&)> refresh);

  const Value& dataDic() const { return dataDic_; }
  void setDataDic(Value dic) { dataDic_ = std::move(dic); }
  void setDoRefreshBlock(std::function<void(const std::string&)> block) { doRefreshBlock_ = std::move(block); }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void doSelectedPriceBtn(const std::shared_ptr<ui::Button>& button);
  void payTypeBtnClick(const std::shared_ptr<ui::Button>& button);
  void doPay();
  void paySuccess();
  void doCheckPtb();

  const std::string& money() const { return money_; }
  const std::vector<std::string>& pricesArr() const { return pricesArr_; }
  std::shared_ptr<ui::Button> priceBtn() const { return priceBtn_; }
  std::shared_ptr<ui::Button> nowBtn() const { return nowBtn_; }
  std::shared_ptr<ui::Button> alipayBtn() const { return alipayBtn_; }
  std::shared_ptr<ui::Button> wxBtn() const { return wxBtn_; }
  std::shared_ptr<ui::Label> ptbL() const { return ptbL_; }
  std::shared_ptr<ui::Label> nameL() const { return nameL_; }
  std::shared_ptr<ui::TextField> priceF() const { return priceF_; }
  // The selection marks of the two pay ways and the panels.
  std::shared_ptr<ui::ImageView> alipayIcon() const { return alipayIcon_; }
  std::shared_ptr<ui::ImageView> wxIcon() const { return wxIcon_; }
  std::shared_ptr<ui::View> aliView() const { return aliView_; }
  std::shared_ptr<ui::View> wxView() const { return wxView_; }
  std::shared_ptr<ui::View> moneyView() const { return moneyView_; }
  std::shared_ptr<ui::View> priceView() const { return priceView_; }  // the six amount buttons
  // The panels' corners and shadows have been set (on the first layout).
  bool isLayout() const { return isLayout_; }

  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  void _initUI();
  std::weak_ptr<QNSuPtbVC> weakSelf();

  bool isLayout_ = false;
  Value dataDic_ = Value::object();
  std::function<void(const std::string&)> doRefreshBlock_;
  std::shared_ptr<ui::ImageView> iconView_, alipayIcon_, wxIcon_;
  std::shared_ptr<ui::Label> nameL_, ptbL_;
  std::shared_ptr<ui::Button> nowBtn_, alipayBtn_, wxBtn_, priceBtn_;
  std::shared_ptr<ui::View> aliView_, wxView_, moneyView_, priceView_;
  std::vector<std::string> pricesArr_;
  std::string money_;
  std::shared_ptr<ui::TextField> priceF_;
};

}  // namespace zentu
