// QNLoginVC: the channel layer's login screen and the conductor of the login.
// It runs in an overlay window of its own (the SDK's window level and tag),
// shows the login card with three pages side by side (tab 10 phone code, 11
// password, 12 one-tap registration; a swipe ends on the same tab as a tap),
// signs in automatically when the last login allows it, then takes the player
// through the real-name form (when the server asks), the notice and the
// sub-account chooser. The chosen sub-account's login time, user name and
// sign, with the real-name status, go to the success callback exactly once;
// each failed attempt goes to the failure callback (message, decimal code)
// and leaves the screen waiting. At the end the window closes, the floating
// assistant shows and its heartbeat starts.
//
// "kQNSDKNotiViewDestoryed" closes the window without a callback.
// While it is open the screen answers "SendQuickLogin" (credentials handed
// back by the channel's box app) by signing in with the stored account.
//
// Built from the layout "QNUserShow" / "QNLoginVC". Main-queue only: every
// callback it hands out holds it weakly.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "channel/core/QNLoginModels.h"
#include "channel/ui/QNBaseVC.h"
#include "channel/ui/QNScreenLinks.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/ScrollView.h"

namespace zentu {
namespace ui {
class Button;
class Image;
class Window;
}  // namespace ui
class QNQuickLoginView;
class QNPhoneLoginView;
class QNPwdLoginView;
class QNRandomLoginView;
class QNLoginRzView;
class QNSubView;
class QNLoginWebView;
struct QNSubViewModel;

class QNLoginVC : public QNBaseVC, public ui::ScrollViewDelegate {
 public:
  using SuccessBlock = std::function<void(const std::string& loginTime, const std::string& userName,
                                          const std::string& sign, const std::string& rzStatus)>;
  static constexpr double kCardWidth = 300;
  static constexpr double kCardHeight = 314;
  static constexpr double kTabsHeight = 44;
  static constexpr double kPageHeight = 270;
  static constexpr double kCardDrop = 600;
  static constexpr const char* kSendQuickLogin = "SendQuickLogin";
  static constexpr const char* kRegisteredToast = "注册成功，已截图";
  // Posted when play time is over: open channel screens close (this one without a callback).
  static constexpr const char* kViewDestroyed = "kQNSDKNotiViewDestoryed";

  // Builds the screen in a new overlay window and shows it.
  static void loadAlterLoginVCResultSuccess(SuccessBlock success, QNFailedBlock failed);
  // Registers the login road's layouts ("QNUserShow": "QNLoginVC", "QNNoticeVC").
  static void registerLayouts();

  QNLoginVC();
  ~QNLoginVC() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidAppear(bool animated) override;
  bool shouldAutorotate() const override { return false; }

  // ---- the steps ----
  void pwdLoginWithName(const std::string& name, const std::string& pwd);
  void phoneLoginWithNumber(const std::string& number, const std::string& code);
  void doRegisterWithName(const std::string& name, const std::string& pwd);
  void quickLogin();
  void doTypeBtnClick(ui::Button& button);
  void goToProtocalVcWithName(const std::string& name, const std::string& url);
  void goToDetailWebVc();
  void initGameView();
  void ShowOrHideNotice();
  void goToSuNameVC();
  void callBackLoginWithModel(const QNSubViewModel& model);
  void loginSuccessLogintime(const std::string& loginTime, const std::string& userName, const std::string& sign,
                             const LoginResult& loginData);
  void goBackToPreviousWindow();
  void loginFailedMessage(const std::string& message, const std::string& code);
  // A picture of the view at the key window's size; saving it to the photo album.
  std::shared_ptr<ui::Image> captureImageFromView(ui::View& view);
  void loadImageFinished(const std::shared_ptr<ui::Image>& image);
  void imageDidFinishSaving(const std::string& error);

  // ---- parts (pages built on first use) ----
  std::shared_ptr<QNQuickLoginView> quickView();
  std::shared_ptr<QNPhoneLoginView> phoneView();
  std::shared_ptr<QNPwdLoginView> pwdView();
  std::shared_ptr<QNRandomLoginView> randomView();
  std::shared_ptr<QNLoginRzView> rzView();
  std::shared_ptr<QNSubView> subNameView();
  std::shared_ptr<QNLoginWebView> webView();
  std::shared_ptr<ui::View> loginView() const { return loginView_.lock(); }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  std::shared_ptr<ui::View> btnsView() const { return btnsView_.lock(); }
  std::shared_ptr<ui::Button> nowBtn() const { return nowBtn_.lock(); }
  std::shared_ptr<ui::View> indicator() const { return indicator_.lock(); }
  std::shared_ptr<ui::Window> keyWindow() const { return keyWindow_.lock(); }
  const std::shared_ptr<LoginResult>& loginData() const { return loginData_; }

  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

 private:
  void initUI();
  std::weak_ptr<QNLoginVC> weakSelf();
  void loginSucceeded(const LoginResult& result);
  void loginRefused(const std::string& message, const std::string& code);
  void toastOnCard(const std::string& text);

  SuccessBlock SuccessBlock_;
  QNFailedBlock FailedBlock_;
  bool completed_ = false;
  std::shared_ptr<LoginResult> loginData_;
  std::string name_, pwd_;  // the account just registered, until its login starts
  std::weak_ptr<ui::Window> keyWindow_;
  std::weak_ptr<ui::View> loginView_, btnsView_, indicator_;
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::weak_ptr<ui::Button> oneBtn_, nowBtn_;
  std::shared_ptr<QNQuickLoginView> quickView_;
  std::shared_ptr<QNPhoneLoginView> phoneView_;
  std::shared_ptr<QNPwdLoginView> pwdView_;
  std::shared_ptr<QNRandomLoginView> randomView_;
  std::shared_ptr<QNLoginRzView> rzView_;
  std::shared_ptr<QNSubView> subNameView_;
  std::shared_ptr<QNLoginWebView> webView_;
  ScopedObserver quickLoginObserver_;
  ScopedObserver destroyedObserver_;
};

}  // namespace zentu
