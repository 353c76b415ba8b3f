/*
 * Runs the login flow in its own dimmed window. loadAlterLoginVCResultSuccess creates the
 * controller, stores the success and failure blocks and shows the window; viewDidLoad builds a
 * card with three tabbed pages in a paging scroll view. A sign-in or registration from a page goes
 * to the server. On success the credentials are stored, and after a short delay either the
 * real-name form or the notice appears, followed by the sub-account chooser. Picking a sub-account
 * completes the login once and closes the window. Pages are created lazily, and their blocks
 * capture the controller weakly.
 */
#include "channel/account/QNLoginVC.h"

#include <mutex>

#include "channel/account/QNAccountKit.h"
#include "channel/account/QNLoginRzView.h"
#include "channel/account/QNLoginWebView.h"
#include "channel/account/QNNoticeVC.h"
#include "channel/account/QNPhoneLoginView.h"
#include "channel/account/QNPwdLoginView.h"
#include "channel/account/QNQuickLoginView.h"
#include "channel/account/QNRandomLoginView.h"
#include "channel/account/QNSubView.h"
#include "channel/account/QNSuRzView.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNLoginAPI.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/PyxMessage.h"
#include "channel/ui/PyxWindowManager.h"
#include "channel/ui/QNLayouts.h"
#include "channel/ui/QNNavigationController.h"
#include "channel/ui/QNProgressHUD.h"
#include "channel/ui/QNSuWebVC.h"
#include "common/BoundedText.h"
#include "common/ValueHelpers.h"
#include "platform/Application.h"
#include "platform/MainQueue.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace zentu {

namespace {
// Path appended to the server base for the anti-addiction detail page.
constexpr const char* kDetailPath = "Agreement/Information2";
// Seconds to wait after a sign-in before the next screen, and after the registration toast before
// signing in.
constexpr double kGateDelay = 1.0;

// What the assistant keeps of a login reply: never the password.
Value parkedLoginData(const LoginResult& r) {
  // isMustRZ is flattened to 1 or 0 under "frz"; every other field is copied as it is.
  Value v = Value::object();
  v["b"] = r.userName;
  v["d"] = r.sign;
  v["e"] = r.sinceTime;
  v["rz"] = r.rz;
  v["ic"] = r.isCancel;
  v["sid"] = r.sid;
  v["isck"] = r.isck;
  v["frz"] = r.isMustRZ ? 1 : 0;
  v["nrz"] = r.rzStatus;
  v["lmit"] = r.lmitTime;
  return v;
}
}  // namespace

void QNLoginVC::registerLayouts() {
  // call_once means repeated logins register the controllers and views only the first time, even
  // when called from several threads.
  static std::once_flag once;
  std::call_once(once, [] {
    QNLayouts::registerController<QNLoginVC>(QNLayouts::kUserShow, "QNLoginVC");
    QNLayouts::registerController<QNNoticeVC>(QNLayouts::kUserShow, "QNNoticeVC");
    QNLayouts::registerView("QNPhoneLoginView", [] { return QNPhoneLoginView::create(); });
    QNLayouts::registerView("QNPwdLoginView", [] { return QNPwdLoginView::create(); });
    QNLayouts::registerView("QNRandomLoginView", [] { return QNRandomLoginView::create(); });
    QNLayouts::registerView("QNQuickLoginView", [] { return QNQuickLoginView::create(); });
    QNLayouts::registerView("QNLoginRzView", [] { return QNLoginRzView::create(); });
    QNLayouts::registerView("QNSuRzView", [] { return QNSuRzView::create(); });
    QNLayouts::registerView("QNLoginWebView", [] { return QNLoginWebView::create(); });
  });
}

void QNLoginVC::loadAlterLoginVCResultSuccess(SuccessBlock success, QNFailedBlock failed) {
  registerLayouts();
  auto vc = QNLayouts::instantiate<QNLoginVC>(QNLayouts::kUserShow, "QNLoginVC");
  // If the layout cannot be made, nothing is shown and neither block is ever called.
  if (!vc) return;
  vc->SuccessBlock_ = std::move(success);
  vc->FailedBlock_ = std::move(failed);

  auto window = ui::Window::create(ui::Screen::bounds());
  PyxWindowManager::markInterfaceWindow(*window);
  window->setBackgroundColor(ui::Color::clear());
  auto nav = QNNavigationController::make(vc);
  nav->view()->setBackgroundColor(ui::Color::clear());  // the dimmed game shows around the card
  window->setRootViewController(nav);
  // The controller keeps its window in keyWindow_; goBackToPreviousWindow and the kViewDestroyed
  // observer hide the window and drop it.
  vc->keyWindow_ = window;
  window->makeKeyAndVisible();
  // The window starts clear and fades to 50% black over half a second.
  ui::View::animate(0.5, [window] { window->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5)); });
}

QNLoginVC::QNLoginVC() = default;
QNLoginVC::~QNLoginVC() = default;

// Valid only once the controller is owned by a shared_ptr.
std::weak_ptr<QNLoginVC> QNLoginVC::weakSelf() { return std::static_pointer_cast<QNLoginVC>(shared_from_this()); }

void QNLoginVC::viewDidLoad() {
  QNBaseVC::viewDidLoad();
  initUI();
  auto weak = weakSelf();
  // A kSendQuickLogin notification signs in again with the stored credentials. kViewDestroyed
  // hides the window and drops it, even before the login has completed.
  quickLoginObserver_ = ScopedObserver(kSendQuickLogin, [weak](const Notification&) {
    if (auto self = weak.lock()) self->quickLogin();
  });
  destroyedObserver_ = ScopedObserver(kViewDestroyed, [weak](const Notification&) {
    auto self = weak.lock();
    if (!self) return;
    auto keep = self;
    if (auto window = self->keyWindow()) window->setHidden(true);
    self->keyWindow_.reset();
  });
  auto& sv = ShareVale::sharedInstance();
  // loginSucceeded sets login style 1, so a player who signed in before is signed in again
  // straight away unless auto-login is turned off.
  if (sv.loginStyle() == 1 && !sv.isNotAutoLogin()) {
    pwdLoginWithName(sv.userName().value_or(""), sv.passWord().value_or(""));
  }
}

void QNLoginVC::initUI() {
  auto root = view();
  root->setFrame(ui::Screen::bounds());
  root->setBackgroundColor(ui::Color::clear());
  const auto screen = root->bounds().size;

  auto card = std::make_shared<ui::View>(
      ui::Rect{{(screen.width - kCardWidth) / 2, (screen.height - kCardHeight) / 2}, {kCardWidth, kCardHeight}});
  card->setBackgroundColor(ui::Color::white(1));
  card->setCornerRadius(8);
  card->setClipsToBounds(true);
  root->addSubview(card);
  loginView_ = card;

  auto tabs = std::make_shared<ui::View>(ui::Rect{{0, 0}, {kCardWidth, kTabsHeight}});
  card->addSubview(tabs);
  btnsView_ = tabs;
  auto weak = weakSelf();
  const char* titles[] = {"验证码登录", "账号登录", "一键注册"};
  // Tabs are tagged 10, 11 and 12 in page order; doTypeBtnClick and the scroll delegate turn these
  // tags into page indexes and back.
  for (int i = 0; i < 3; ++i) {
    auto tab = QNMakeTextButton({{i * kCardWidth / 3, 0}, {kCardWidth / 3, kTabsHeight - 2}}, titles[i], 15);
    tab->setTag(10 + i);
    tab->addTarget(
        [weak](ui::Control& sender) {
          if (auto self = weak.lock()) self->doTypeBtnClick(static_cast<ui::Button&>(sender));
        },
        ui::kControlEventTouchUpInside);
    tabs->addSubview(tab);
    // oneBtn_ is used only to reach the first tab, which starts selected with the bar under it.
    if (i == 0) oneBtn_ = tab;
  }
  auto bar = std::make_shared<ui::View>(ui::Rect{{0, kTabsHeight - 3}, {30, 3}});
  bar->setBackgroundColor(ui::Color::hex(kQNAccentHex));
  bar->setCornerRadius(1.5);
  tabs->addSubview(bar);
  indicator_ = bar;

  auto first = oneBtn_.lock();
  first->setSelected(true);
  nowBtn_ = first;
  bar->setCenter({first->center().x, bar->center().y});

  auto pages = std::make_shared<ui::ScrollView>(ui::Rect{{0, kTabsHeight}, {kCardWidth, kPageHeight}});
  // The content is three pages wide with zero height, so paging is only horizontal.
  pages->setContentSize({kCardWidth * 3, 0});
  pages->setPagingEnabled(true);
  pages->setBounces(false);
  pages->setShowsHorizontalScrollIndicator(false);
  // The controller itself is the scroll delegate, so swipes reach scrollViewDidEndDecelerating.
  pages->setScrollDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(weak.lock()));
  card->addSubview(pages);
  scrollView_ = pages;
  pages->addSubview(phoneView());
  pages->addSubview(pwdView());
  pages->addSubview(randomView());

  // Off screen until the card springs in.
  card->setFrame({{card->frame().origin.x, card->frame().origin.y - kCardDrop}, card->frame().size});
}

void QNLoginVC::viewWillAppear(bool animated) {
  QNBaseVC::viewWillAppear(animated);
  // The navigation bar stays hidden while the card is on screen and comes back when a page is
  // pushed over it.
  hiddenNavBar(true);
}

void QNLoginVC::viewWillDisappear(bool animated) {
  QNBaseVC::viewWillDisappear(animated);
  hiddenNavBar(false);
}

void QNLoginVC::viewDidAppear(bool animated) {
  QNBaseVC::viewDidAppear(animated);
  auto card = loginView();
  if (!card) return;
  const auto screen = view()->bounds().size;
  const ui::Rect home{{(screen.width - kCardWidth) / 2, (screen.height - kCardHeight) / 2}, {kCardWidth, kCardHeight}};
  if (card->frame().origin.y == home.origin.y) return;  // back from a pushed page
  // Springs the card from its raised start down to the centre, which happens only on the first
  // appearance.
  ui::View::animate(0.5, 0, 0.6, 0.8, ui::kAnimationOptionNone, [card, home] { card->setFrame(home); });
}

// ---- pages ----

std::shared_ptr<QNQuickLoginView> QNLoginVC::quickView() {
  if (!quickView_) quickView_ = QNQuickLoginView::create();
  return quickView_;
}

std::shared_ptr<QNPhoneLoginView> QNLoginVC::phoneView() {
  if (!phoneView_) {
    phoneView_ = QNPhoneLoginView::create();
    // Page 0 sits at x 0; pwdView and randomView take x kCardWidth and 2 × kCardWidth, matching
    // the tab offsets.
    phoneView_->setFrame({{0, 0}, {kCardWidth, kPageHeight}});
    auto weak = weakSelf();
    phoneView_->setLoginBlock([weak](const std::string& phone, const std::string& code) {
      if (auto self = weak.lock()) self->phoneLoginWithNumber(phone, code);
    });
    // The page hands over (url, title) while goToProtocalVcWithName takes (name, url), so the
    // order is swapped here.
    phoneView_->setProtocolBlock([weak](const std::string& url, const std::string& title) {
      if (auto self = weak.lock()) self->goToProtocalVcWithName(title, url);
    });
  }
  return phoneView_;
}

std::shared_ptr<QNPwdLoginView> QNLoginVC::pwdView() {
  if (!pwdView_) {
    pwdView_ = QNPwdLoginView::create();
    pwdView_->setFrame({{kCardWidth, 0}, {kCardWidth, kPageHeight}});
    pwdView_->setLoginView(loginView());
    auto weak = weakSelf();
    pwdView_->setLoginBlock([weak](const std::string& name, const std::string& pwd) {
      if (auto self = weak.lock()) self->pwdLoginWithName(name, pwd);
    });
    pwdView_->setProtocolBlock([weak](const std::string& url, const std::string& title) {
      if (auto self = weak.lock()) self->goToProtocalVcWithName(title, url);
    });
  }
  return pwdView_;
}

std::shared_ptr<QNRandomLoginView> QNLoginVC::randomView() {
  if (!randomView_) {
    randomView_ = QNRandomLoginView::create();
    randomView_->setFrame({{kCardWidth * 2, 0}, {kCardWidth, kPageHeight}});
    auto weak = weakSelf();
    randomView_->setLoginBlock([weak](const std::string& name, const std::string& pwd) {
      // The third page registers a new account instead of signing in.
      if (auto self = weak.lock()) self->doRegisterWithName(name, pwd);
    });
    randomView_->setProtocolBlock([weak](const std::string& url, const std::string& title) {
      if (auto self = weak.lock()) self->goToProtocalVcWithName(title, url);
    });
  }
  return randomView_;
}

std::shared_ptr<QNLoginRzView> QNLoginVC::rzView() {
  if (!rzView_) {
    rzView_ = QNLoginRzView::create();
    rzView_->setFrame({{0, 0}, {kCardWidth, QNLoginRzView::kHeight}});
    auto weak = weakSelf();
    rzView_->setGoToDetail([weak] {
      if (auto self = weak.lock()) self->goToDetailWebVc();
    });
    rzView_->setGoToReceive([](const std::string& url) { Application::shared().openURL(url); });
    // After a verification, or a skip outside a cover, the card hides and the flow moves on to the
    // notice.
    rzView_->setRzBlock([weak] {
      auto self = weak.lock();
      if (!self) return;
      if (auto card = self->loginView()) card->setHidden(true);
      self->ShowOrHideNotice();
    });
  }
  return rzView_;
}

std::shared_ptr<QNSubView> QNLoginVC::subNameView() {
  if (!subNameView_) {
    subNameView_ = QNSubView::create({{0, 0}, {kCardWidth, kCardHeight}});
    subNameView_->setMyVC(shared_from_this());
    auto weak = weakSelf();
    subNameView_->setLoginBlock([weak](const QNSubViewModel& model) {
      if (auto self = weak.lock()) self->callBackLoginWithModel(model);
    });
  }
  return subNameView_;
}

std::shared_ptr<QNLoginWebView> QNLoginVC::webView() {
  // Sized like the real-name form, because goToDetailWebVc lays it over that form.
  if (!webView_) webView_ = QNLoginWebView::create({{0, 0}, {kCardWidth, QNLoginRzView::kHeight}});
  return webView_;
}

// ---- tabs ----

void QNLoginVC::doTypeBtnClick(ui::Button& button) {
  auto old = nowBtn();
  // Tapping the tab that is already selected does nothing.
  if (old.get() == &button) return;
  auto tab = std::static_pointer_cast<ui::Button>(button.shared_from_this());
  if (auto bar = indicator()) {
    ui::View::animate(0.2, [bar, tab] { bar->setCenter({tab->center().x, bar->center().y}); });
  }
  button.setSelected(true);
  if (old) old->setSelected(false);
  nowBtn_ = tab;
  if (auto pages = scrollView()) {
    // The page offset is (tag − 10) × page width, so tag 12 on a 300-wide scroll view scrolls to x
    // 600.
    pages->setContentOffset({static_cast<double>(button.tag() - 10) * pages->bounds().size.width,
                             pages->contentOffset().y},
                            true);
  }
}

void QNLoginVC::scrollViewDidEndDecelerating(ui::ScrollView& pages) {
  const double width = pages.bounds().size.width;
  // Guards the division below against a zero width.
  if (width <= 0) return;
  // Truncates, so offset 300 on width 300 gives page 1, which is tag 11. doTypeBtnClick returns
  // early when that tab is already selected.
  const long index = static_cast<long>(pages.contentOffset().x / width);
  auto tabs = btnsView();
  if (!tabs) return;
  if (auto tab = std::dynamic_pointer_cast<ui::Button>(tabs->viewWithTag(index + 10))) doTypeBtnClick(*tab);
}

// ---- signing in ----

void QNLoginVC::toastOnCard(const std::string& text) { PyxMessage::showMessage(text, loginView()); }

// loginRefused hides the progress overlay on failure. On success the overlay stays up until
// ShowOrHideNotice hides it.
void QNLoginVC::pwdLoginWithName(const std::string& name, const std::string& pwd) {
  QNProgressHUD::show(loginView());
  auto weak = weakSelf();
  QNLoginAPI::LonginWithUsername(
      name, pwd,
      [weak](const LoginResult& r) {
        if (auto self = weak.lock()) self->loginSucceeded(r);
      },
      [weak](const std::string& message, const std::string& code) {
        if (auto self = weak.lock()) self->loginRefused(message, code);
      });
}

void QNLoginVC::phoneLoginWithNumber(const std::string& number, const std::string& code) {
  QNProgressHUD::show(loginView());
  auto weak = weakSelf();
  QNLoginAPI::doPhoneYzmLoginWithNumber(
      number, code,
      [weak](const LoginResult& r) {
        if (auto self = weak.lock()) self->loginSucceeded(r);
      },
      [weak](const std::string& message, const std::string& failCode) {
        if (auto self = weak.lock()) self->loginRefused(message, failCode);
      });
}

// Uses the same path as auto-login: the stored name and password, or empty strings if either is
// missing.
void QNLoginVC::quickLogin() {
  auto& sv = ShareVale::sharedInstance();
  pwdLoginWithName(sv.userName().value_or(""), sv.passWord().value_or(""));
}

void QNLoginVC::loginSucceeded(const LoginResult& r) {
  auto& sv = ShareVale::sharedInstance();
  sv.setUserName(r.userName);
  // The full password goes to ShareVale for the next auto-login or quick login, and style 1 turns
  // auto-login on.
  sv.setPassWord(r.urserPwd);
  sv.setSid(r.sid);
  sv.setIsRz(r.isck);
  sv.setLoginStyle(1);
  loginData_ = std::make_shared<LoginResult>(r);
  loginData_->urserPwd.clear();  // kept in the keychain only
  initGameView();
}

void QNLoginVC::loginRefused(const std::string& message, const std::string& code) {
  QNProgressHUD::hide(loginView());
  // A failure is both toasted on the card and passed to FailedBlock_ with the server's code.
  toastOnCard(message);
  loginFailedMessage(message, code);
}

void QNLoginVC::loginFailedMessage(const std::string& message, const std::string& code) {
  if (FailedBlock_) FailedBlock_(message, code);
}

void QNLoginVC::doRegisterWithName(const std::string& name, const std::string& pwd) {
  QNProgressHUD::show(loginView());
  auto weak = weakSelf();
  // name and pwd are captured by value because the sign-in after saving the image still needs
  // them.
  QNLoginAPI::registerNewWithUsername(
      name, pwd,
      [weak, name, pwd](const RegisterResult&) {
        auto self = weak.lock();
        if (!self) return;
        QNProgressHUD::hide(self->loginView());
        self->name_ = name;
        self->pwd_ = pwd;
        auto top = PyxWindowManager::topVisibleWindow();
        // With no visible window there is no image, and the save is attempted with empty data.
        self->loadImageFinished(top ? self->captureImageFromView(*top) : nullptr);
      },
      [weak](const std::string& message) {
        auto self = weak.lock();
        if (!self) return;
        QNProgressHUD::hide(self->loginView());
        self->toastOnCard(message);
        // Registration failures reach FailedBlock_ with the fixed code "-8".
        self->loginFailedMessage(message, "-8");
      });
}

std::shared_ptr<ui::Image> QNLoginVC::captureImageFromView(ui::View& view) {
  auto window = keyWindow();
  // Uses the login window's size, or the screen's size once the window is gone.
  const auto size = window ? window->bounds().size : ui::Screen::bounds().size;
  return ui::captureView(view, size.width, size.height);
}

void QNLoginVC::loadImageFinished(const std::shared_ptr<ui::Image>& image) {
  auto weak = weakSelf();
  Application::shared().saveImageToPhotoAlbum(image ? image->pngData() : std::string(),
                                              [weak](const std::string& error) {
                                                if (auto self = weak.lock()) self->imageDidFinishSaving(error);
                                              });
}

void QNLoginVC::imageDidFinishSaving(const std::string& error) {
  // name_ is kept but pwd_ is cleared before the call, so the password is held only for this one
  // sign-in.
  auto signIn = [weak = weakSelf()] {
    auto self = weak.lock();
    if (!self) return;
    const std::string name = self->name_, pwd = self->pwd_;
    self->pwd_.clear();
    self->pwdLoginWithName(name, pwd);
  };
  // A failed save signs in at once with no toast. A successful save shows kRegisteredToast and
  // signs in after kGateDelay.
  if (!error.empty()) return signIn();
  PyxMessage::showMessage(kRegisteredToast, view());
  MainQueue::main().postAfter(kGateDelay, signIn);
}

// ---- after the sign-in ----

void QNLoginVC::initGameView() {
  auto weak = weakSelf();
  // Waits kGateDelay, then stops if the controller or the login data is gone.
  MainQueue::main().postAfter(kGateDelay, [weak] {
    auto self = weak.lock();
    if (!self || !self->loginData_) return;
    // rz is read through valueInt, so only the value 1 shows the real-name form; any other value
    // goes straight to the notice.
    if (valueInt(Value(self->loginData_->rz)) == 1) {
      auto form = self->rzView();
      form->setLoginData(self->loginData_);
      if (auto card = self->loginView()) card->addSubview(form);
    } else {
      self->ShowOrHideNotice();
    }
  });
}

void QNLoginVC::ShowOrHideNotice() {
  auto weak = weakSelf();
  QNLoginAPI::GetNoticeWithSuccess(
      [weak](const GetNotice& n) {
        auto self = weak.lock();
        if (!self) return;
        auto card = self->loginView();
        // The card hides while the notice is decided; goToSuNameVC shows it again.
        if (card) card->setHidden(true);
        QNProgressHUD::hide(card);
        auto& sv = ShareVale::sharedInstance();
        const std::string seen = sv.noticeId().value_or("");
        // A notice is skipped when its status is not "1" and its id matches the last one seen, or
        // when it has no content. For example, status "0" with a seen id goes straight on, while
        // status "1" shows the notice again.
        if (n.status != "1" && n.noticeId == seen) return self->goToSuNameVC();
        if (n.content.empty()) return self->goToSuNameVC();
        // The id is recorded before the notice is shown, so next time a status other than "1"
        // skips it.
        sv.setNoticeId(n.noticeId);
        auto notice = QNLayouts::instantiate<QNNoticeVC>(QNLayouts::kUserShow, "QNNoticeVC");
        if (!notice) return self->goToSuNameVC();
        notice->textView()->setText(boundedText(n.content));
        notice->setNoticeHiddenBlock([weak](QNNoticeVC& shown) {
          // Holds the notice because removing it from its parent may release it while its own
          // block is running.
          auto keep = shown.shared_from_this();
          shown.view()->removeFromSuperview();
          shown.removeFromParentViewController();
          if (auto me = weak.lock()) me->goToSuNameVC();
        });
        self->addChildViewController(notice);
        self->view()->addSubview(notice->view());
      },
      [weak](const std::string&, const std::string&) {
        // A failed notice request still moves on to the chooser.
        auto self = weak.lock();
        if (!self) return;
        QNProgressHUD::hide(self->loginView());
        self->goToSuNameVC();
      });
}

void QNLoginVC::goToSuNameVC() {
  auto card = loginView();
  if (!card) return;
  auto chooser = subNameView();
  // Reloads the chooser's data each time it is shown, then unhides the card that the notice step
  // hid.
  chooser->loadData();
  card->addSubview(chooser);
  card->setHidden(false);
}

void QNLoginVC::callBackLoginWithModel(const QNSubViewModel& model) {
  auto& sv = ShareVale::sharedInstance();
  sv.setSubUserName(model.username);
  sv.setXiaohao_id(model.xiaohao_id);
  auto card = loginView();
  auto weak = weakSelf();
  // finish does nothing unless loginData_ is set; otherwise it completes the login with the chosen
  // account's time, name and sign.
  auto finish = [weak, model](bool) {
    auto self = weak.lock();
    if (!self || !self->loginData_) return;
    self->loginSuccessLogintime(model.login_time, model.username, model.sign, *self->loginData_);
  };
  // With no card there is nothing to animate, so the login completes at once.
  if (!card) return finish(true);
  const auto to = card->frame();
  // The card drops by kCardDrop over 0.3 seconds with ease-in before the login completes.
  ui::View::animate(
      0.3, 0, 0.75, 0, ui::kAnimationOptionCurveEaseIn,
      [card, to] { card->setFrame({{to.origin.x, to.origin.y + kCardDrop}, to.size}); }, finish);
}

void QNLoginVC::loginSuccessLogintime(const std::string& loginTime, const std::string& userName,
                                      const std::string& sign, const LoginResult& loginData) {
  if (completed_) return;  // the whole login completes once
  completed_ = true;
  // Holds the controller because SuccessBlock_ or closing the window may drop its last owner.
  auto keep = shared_from_this();
  ShareVale::sharedInstance().setIsRz(loginData.rzStatus);
  auto& links = QNScreenLinks::shared();
  // Each link is optional. The assistant gets the parked login data and, after the success block
  // runs, a copy of FailedBlock_.
  if (links.setLoginData) links.setLoginData(parkedLoginData(loginData));
  if (SuccessBlock_) SuccessBlock_(loginTime, userName, sign, loginData.rzStatus);
  if (links.setLoginFailedBlock) links.setLoginFailedBlock(FailedBlock_);
  goBackToPreviousWindow();
}

void QNLoginVC::goBackToPreviousWindow() {
  auto window = keyWindow();
  auto weak = weakSelf();
  // Runs after the fade, or at once if there is no window. It hides the window and drops it, shows
  // the assistant unless it is set to be hidden, and starts the heartbeat.
  auto closed = [weak, window](bool) {
    if (window) window->setHidden(true);
    if (auto self = weak.lock()) self->keyWindow_.reset();
    auto& links = QNScreenLinks::shared();
    if (!ShareVale::sharedInstance().isHideSuspend() && links.showAssistant) links.showAssistant();
    if (links.startHeartbeat) links.startHeartbeat();
  };
  if (!window) return closed(true);
  ui::View::animate(0.3, [window] { window->setBackgroundColor(ui::Color::clear()); }, closed);
}

// ---- pages over the card ----

void QNLoginVC::goToProtocalVcWithName(const std::string& name, const std::string& url) {
  auto page = QNLayouts::instantiate<QNSuWebVC>(QNLayouts::kSuTabBarVC, "QNSuWebVC");
  auto* nav = navigationController();
  // Without the page layout or a navigation controller, the link does nothing.
  if (!page || !nav) return;
  page->setName(name);
  page->setUrl(url);
  page->setIsShowSuperVc(true);
  nav->pushViewController(page, true);
}

void QNLoginVC::goToDetailWebVc() {
  auto page = webView();
  page->setName("防沉迷系统详情");
  page->setUrl(SerVerURL() + kDetailPath);
  page->setIsShowMore(false);
  // The detail page is laid over the real-name form; if that form was never created, the page is
  // not shown.
  if (auto form = rzView_) form->addSubview(page);
}

}  // namespace zentu
