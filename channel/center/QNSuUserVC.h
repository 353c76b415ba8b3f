// QNSuUserVC: the user centre's home page (tab "我的"). One home request
// ("Sdkhomexiaov3/index") when the page loads and again at every later
// appearance, so coming back from a pushed page refreshes the figures; the
// data object "c" of the last good reply is kept in `dic` and laid out by
// setUpUI: avatar, VIP and pay badges (images from the server's addresses,
// with placeholders), sub-account, nickname ("昵称" when empty), account,
// platform coins, vouchers, star coins, wallet, phone and real-name rows,
// the coupon sum and count, the unread-message badge and the SDK version.
// A refused reply shows its "b" as a toast, a transport failure "服务器错误";
// the page keeps its last figures. The navigation bar is hidden while the
// page shows. A change of ShareVale's balances or badges (QNShareValeDidChange)
// asks again while the page shows.
//
// The page reaches the wallet (QNSuWalletVC, with the top-up beyond it), the
// coupon centre (QNSuCouponVC), the bookings (QNSuOrderVC), the bills, the
// message centre (QNUserMsgVC, whose refresh callback lowers the unread badge
// by one), the sub-accounts (QNScreenLinks::openSubAccounts),
// phone binding and unbinding (QNSuBangView / QNSuJieView on a cover view),
// the real-name form ("认证成功" turns the row to "已认证") and the
// password-change form (only with a bound phone, else "请先绑定手机号"), both
// the account room's, made through QNScreenLinks and shown on the cover view,
// the game box, the customer-service chat and the title-level page. Its two
// switches: auto-login (ShareVale isNotAutoLogin) and the floating button,
// whose turning off asks first and then sets ShareVale isHideSuspend.
//
// Main-queue only. Callbacks it hands out hold it weakly.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "channel/ui/QNBaseVC.h"
#include "platform/NotificationCenter.h"
#include "platform/Value.h"

namespace zentu {
namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class Switch;
class View;
}  // namespace ui

class QNSuUserVC : public QNBaseVC {
 public:
  static constexpr const char* kBoxTitle = "游戏盒子";
  static constexpr const char* kPasteToast = "账号复制成功";
  // The outside customer-service chat page of shortcut 12.
  static constexpr const char* kChatServiceURL = "https://chat.quenor.example/im/service";

  QNSuUserVC();

  void setLogoutBlock(std::function<void()> block) { logoutBlock_ = std::move(block); }
  void setBackBlock(std::function<void()> block) { backBlock_ = std::move(block); }

  const Value& dic() const { return dic_; }
  bool isBang() const { return isBang_; }
  bool isRz() const { return isRz_; }
  // The first appearance has happened (later appearances reload the figures).
  bool isFirst() const { return isFirst_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // ---- operations ----
  void loadData();
  void setUpUI();
  void doShowWalletVC();
  void goToWebVc();
  void doLogout();
  void goBack();
  void doCopy();
  void doAutoLoginBtnClick();
  void doShowOrHideSuspenBtn();
  void goToOtherVC(long tag);
  void goToCouponVc();
  void goToPtbVc();
  void goToBillVc();
  void goToStarsVc();
  void goToSubNameVC();
  void showBangView();
  void goToRz();
  void showForgetView();

  // ---- for the player's eye and the tests ----
  std::shared_ptr<ui::Label> unreadBadge() const { return unreadBadge_; }
  std::shared_ptr<ui::Switch> autoLoginSwitch() const { return autoLoginSwitch_; }
  std::shared_ptr<ui::Switch> suspendSwitch() const { return suspendSwitch_; }
  std::shared_ptr<ui::ImageView> vipBadge() const { return vipBadge_; }
  std::shared_ptr<ui::View> coverView() const { return cover_; }
  // The unread count shown; the badge hides at 0.
  long long unreadCount() const { return unread_; }
  // Lowers the unread badge by one (a message was read).
  void lowerUnreadBadge();
  // The phone row after a bind (number) or an unbind.
  void phoneBound(const std::string& mobile);
  void phoneUnbound();

 private:
  void buildUI();
  void showOnCover(const std::shared_ptr<ui::View>& dialog);
  void hideCover();
  void setUnread(long long count);
  std::shared_ptr<ui::Label> addLabel(const std::shared_ptr<ui::View>& parent, ui::Rect frame, double fontSize,
                                      const std::string& color);
  std::shared_ptr<ui::Button> addRow(double y, const std::string& title, std::shared_ptr<ui::Label>* titleL,
                                     std::shared_ptr<ui::Label>* valueL, std::function<void(QNSuUserVC&)> action);
  std::shared_ptr<ui::Button> addTapArea(const std::shared_ptr<ui::View>& parent, ui::Rect frame,
                                         std::function<void(QNSuUserVC&)> action);

  Value dic_ = Value::object();
  bool isBang_ = false;
  bool isRz_ = false;
  bool isFirst_ = false;
  bool isLayout_ = false;
  long long unread_ = 0;
  std::function<void()> logoutBlock_;
  std::function<void()> backBlock_;
  ScopedObserver valeObserver_;

  std::shared_ptr<ui::ScrollView> scroll_;
  std::shared_ptr<ui::ImageView> avatar_, vipBadge_, payBadge_;
  std::shared_ptr<ui::Button> payBadgeBtn_;
  std::shared_ptr<ui::Label> subNameL_, nickL_, accountL_, ptbL_, djqL_, starL_, walletL_;
  std::shared_ptr<ui::Label> phoneTitleL_, phoneL_, rzL_, couponSumL_, couponCountL_, versionL_, unreadBadge_;
  std::shared_ptr<ui::Switch> autoLoginSwitch_, suspendSwitch_;
  std::shared_ptr<ui::View> cover_;
  std::shared_ptr<ui::View> bangView_, jieView_;
  // The account room's forms, made through QNScreenLinks on first use.
  std::shared_ptr<ui::View> rzView_, forgetView_;
};

}  // namespace zentu
