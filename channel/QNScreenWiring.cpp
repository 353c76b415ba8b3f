// The one place that knows every screen room: it fills QNScreenLinks so the rooms
// can reach each other's screens without including each other.
#include "channel/QNSdkInitUtil.h"

#include "channel/account/QNGameOverView.h"
#include "channel/account/QNLoginRzView.h"
#include "channel/account/QNLoginVC.h"
#include "channel/account/QNLoginWebView.h"
#include "channel/account/QNSuForgetView.h"
#include "channel/account/QNSuSubNameVC.h"
#include "channel/center/PyxHelperBtn.h"
#include "channel/center/QNSuTabBarVC.h"
#include "channel/core/QNServerConfig.h"
#include "channel/pay/QNPayPlug.h"
#include "channel/pay/QNPayVC.h"
#include "channel/pay/QNSuPtbVC.h"
#include "channel/pay/QNWebPayVC.h"
#include "channel/ui/PyxWindowManager.h"
#include "channel/ui/QNScreenLinks.h"
#include "platform/ui/App.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zentu {

// Each assignment replaces the previous function in the shared links, so running this again leaves
// the same wiring rather than stacking handlers.
void QNSdkInitUtil::wireScreenLinks() {
  auto& links = QNScreenLinks::shared();

  // ---- facade ----
  links.payScreenClosed = [] { sharedInstance().setIsPaying(false); };

  // ---- account ----
  links.openLogin = [](QNLoginVC::SuccessBlock success, QNFailedBlock failed) {
    QNLoginVC::loadAlterLoginVCResultSuccess(std::move(success), std::move(failed));
  };
  links.openSubAccounts = [](const std::shared_ptr<ui::ViewController>& from) {
    // The screen is pushed, animated, onto the caller's navigation stack. Nothing happens when
    // from is null or is not inside a navigation controller.
    if (auto* nav = from ? from->navigationController() : nullptr) nav->pushViewController(QNSuSubNameVC::make(), true);
  };
  links.makeRealNameForm = [](std::function<void()> verified) -> std::shared_ptr<ui::View> {
    auto form = QNLoginRzView::create();
    form->setIsShowCover(true);
    // The panel closure is stored in the form's own callbacks, so it holds the form only weakly. A
    // strong capture would keep the form alive through itself.
    std::weak_ptr<QNLoginRzView> weak = form;
    auto panel = [weak](const std::string& name, const std::string& url, bool more) {
      auto shown = weak.lock();
      // Once the form is gone, a tap that still reaches the panel does nothing.
      if (!shown) return;
      // The web page takes the form's bounds and is added inside the form, so it covers exactly
      // the form's area.
      auto page = QNLoginWebView::create(shown->bounds());
      page->setName(name);
      page->setUrl(url);
      page->setIsShowMore(more);
      shown->addSubview(page);
    };
    // The detail page is the channel server address plus "Agreement/Information2", shown without
    // the extra controls. The reward page uses the address the form supplies, with the extra
    // controls (more is true).
    form->setGoToDetail([panel] { panel("防沉迷系统详情", SerVerURL() + "Agreement/Information2", false); });
    form->setGoToReceive([panel](const std::string& url) { panel("实名奖励领取", url, true); });
    form->setRzBlock(std::move(verified));
    return form;
  };
  links.makePasswordForm = []() -> std::shared_ptr<ui::View> {
    auto form = QNSuForgetView::create();
    form->setIsShowCover(true);
    return form;
  };
  links.showGameOver = [](const std::string& message, std::function<void()> back) {
    auto window = PyxWindowManager::topVisibleWindow();
    // With no visible window the message is dropped and back never runs.
    if (!window) return;
    auto view = QNGameOverView::initWithFrame(ui::Screen::bounds(), message);
    view->setBackBlock(std::move(back));
    window->addSubview(view);
  };

  // ---- pay ----
  links.openPay = [](const QNScreenLinks::PayOrder& order, QNPayVC::SuccessBlock success,
                     QNPayVC::FailedBlock failed) {
    QNPayVC::loadToPayVCWithroleid(order, std::move(success), std::move(failed));
  };
  links.alipayResult = [](const Value& resultDic) { QNPayPlug::sharedInstance().setAlipayResultDic(resultDic); };
  links.openTopUp = [](const std::shared_ptr<ui::ViewController>& from) {
    auto* nav = from ? from->navigationController() : nullptr;
    // A top-up opened without data starts from an empty object and has no refresh callback.
    if (nav) nav->pushViewController(QNSuPtbVC::make(Value::object(), nullptr), true);
  };
  links.openTopUpWithData = [](const std::shared_ptr<ui::ViewController>& from, const Value& dataDic,
                               std::function<void(const std::string&)> refresh) {
    auto* nav = from ? from->navigationController() : nullptr;
    if (nav) nav->pushViewController(QNSuPtbVC::make(dataDic, std::move(refresh)), true);
  };
  links.payWithAlipayApp = [](const std::string& orderString, std::function<void(const std::string&)> done) {
    auto& plug = QNPayPlug::sharedInstance();
    plug.setPayWay(QNPayPlug::kPayWayAlipayApp);
    AlipayInfo info;
    info.signStr = orderString;
    plug.setAlipayInfo(std::move(info));
    // A wallet top-up is no game purchase: the server's purchase check does not know it.
    plug.setVerifyWithServer(false);
    // Only the message reaches done; the result code and any error are dropped. A null done is
    // skipped.
    plug.doPay([done](int, const std::string& message, const std::optional<QNPayError>&) {
      if (done) done(message);
    });
  };
  links.openWebPay = [](const std::shared_ptr<ui::ViewController>& from, const std::string& url,
                        const std::string& title, std::function<void()> back) {
    auto* nav = from ? from->navigationController() : nullptr;
    if (!nav) return;
    auto page = std::make_shared<QNWebPayVC>();
    page->setUrl(url);
    page->setIsGFWXH5(true);
    page->setTitle(title);
    // The page pops itself only while it is still the top of its own stack, so a screen pushed
    // over it is never popped by mistake. back runs either way.
    page->setWebViewCallBack([back](QNWebPayVC& shown) {
      if (auto* shownNav = shown.navigationController();
          shownNav && shownNav->viewControllers().back().get() == &shown) {
        shownNav->popViewController(true);
      }
      if (back) back();
    });
    nav->pushViewController(page, true);
  };

  // ---- center ----
  links.showAssistant = [] { PyxHelperBtn::show(); };
  links.hideAssistant = [] { PyxHelperBtn::hide(); };
  links.startHeartbeat = [] { PyxHelperBtn::shared()->startTimer(); };
  links.stopHeartbeat = [] { PyxHelperBtn::stopHeartbeat(); };
  // The same failure callback goes to both the init util and the assistant button, so either can
  // report a failed login.
  links.setLoginFailedBlock = [](QNFailedBlock failed) {
    sharedInstance().setFailedBlock(failed);
    PyxHelperBtn::shared()->setFailedBlock(std::move(failed));
  };
  // Login data is kept on the shared assistant button, and loginData reads it back from there.
  links.setLoginData = [](const Value& loginData) { PyxHelperBtn::shared()->setLoginData(loginData); };
  links.loginData = [] { return PyxHelperBtn::shared()->loginData(); };
  links.presentUserCenter = [](const std::shared_ptr<ui::ViewController>& from, std::function<void()> logout,
                               std::function<void(bool)> back) {
    // The user centre is presented without animation. With a null from, nothing is shown and
    // neither callback can run.
    if (from) from->presentViewController(QNSuTabBarVC::make(std::move(logout), std::move(back)), false);
  };
}

}  // namespace zentu
