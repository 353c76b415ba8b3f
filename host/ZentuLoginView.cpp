/*
 * Builds the login card (name and password fields, an agreement switch with two agreement links, a
 * login/register toggle and an action button) and keeps weak pointers to the controls, which are
 * locked on each use. The action button checks the switch first, then the toggle's selected state
 * chooses doRegister or doLogin. doLogin turns the server reply (keys "z", "b", "d", "e", "x")
 * into a result dictionary, passes it to completionBlock and removes the view. doRegister, when it
 * succeeds, runs doLogin with the current field texts; when it fails, it reports and the view
 * stays.
 */
#include "host/ZentuLoginView.h"

#include "common/ValueHelpers.h"
#include "host/ZentuAgreementView.h"
#include "host/ZentuApi.h"
#include "host/ZentuSDKGameConfig.h"
#include "platform/ui/App.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace zentu {

namespace {

// Titles for the toggle's normal and selected states; the selected state means register mode, and
// doViewLogin reads the same state.
constexpr const char* kToRegister = "没有账号？去注册";
constexpr const char* kToLogin = "返回登录";

// Copies the reply's value under `from` to `to` as text, when the reply has one.
void copyText(Value& out, const char* to, const Value& reply, const char* from) {
  // When the reply has no text under `from`, nothing is written, so the key is left out of the
  // result rather than set to an empty string.
  if (auto text = ZentuBaseView::replyText(reply, from)) out[to] = *text;
}

}  // namespace

// The frames in initUI assume this 300-point card, for example the 300-wide title and the fields
// ending at x = 280.
ZentuLoginView::ZentuLoginView(ui::Rect frame) : ZentuBaseView(frame) { setCardSize(kCardSide); }

void ZentuLoginView::initUI() {
  setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.2));
  auto card = subContentView();
  card->setBackgroundColor(ui::Color::whiteColor());

  auto title = addLabel(*card, ui::Rect(0, 0, 300, 40), "登录", ui::Font::system(18));
  title->setTextAlignment(ui::TextAlignment::Center);
  titleL_ = title;

  addLabel(*card, ui::Rect(20, 40, 60, 40), "用户名", ui::Font::system(18));
  nameF_ = addField(*card, ui::Rect(90, 40, 190, 40), "请输入账号");
  addLabel(*card, ui::Rect(20, 90, 50, 40), "密码", ui::Font::system(18));
  pwdF_ = addField(*card, ui::Rect(60, 90, 220, 40), "请输入密码");

  auto box = std::make_shared<ui::Switch>(ui::Rect(20, 150, 51, 31));
  card->addSubview(box);
  boxBtn_ = box;

  const ui::Font small = ui::Font::system(12);
  addLabel(*card, ui::Rect(80, 150, 45, 30), "请阅读", small);
  // The targets are owned by subviews of this view, so they capture a weak pointer; a strong one
  // would keep the view alive through its own buttons.
  std::weak_ptr<ZentuLoginView> weak = weakSelf<ZentuLoginView>();
  // Captures card, small and weak by reference, which is fine because it is only called inside
  // initUI; the target closure copies weak.
  auto link = [&](ui::Rect frame, const char* text, long tag) {
    auto b = ui::Button::make(ui::ButtonType::Custom, frame);
    b->setTitle(std::string(text));
    b->titleLabel()->setFont(small);
    b->setTitleColor(ui::Color::blue());
    b->setTag(tag);
    b->addTarget(
        [weak](ui::Control& sender) {
          // The sender's tag, set from the last argument of link, tells goToXieView which
          // agreement to open.
          if (auto self = weak.lock()) self->goToXieView(static_cast<ui::Button&>(sender));
        },
        ui::kControlEventTouchUpInside);
    card->addSubview(b);
  };
  link(ui::Rect(125, 150, 50, 30), "用户协议", kUserAgreementTag);
  addLabel(*card, ui::Rect(175, 150, 15, 30), "和", small);
  link(ui::Rect(190, 150, 50, 30), "隐私政策", kPrivacyPolicyTag);

  auto toggle = ui::Button::make(ui::ButtonType::Custom, ui::Rect(20, 190, 200, 30));
  toggle->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  toggle->titleLabel()->setFont(ui::Font::system(13));
  toggle->setTitleColor(ui::Color::black());
  toggle->setTitle(std::string(kToRegister), ui::kControlStateNormal);
  toggle->setTitle(std::string(kToLogin), ui::kControlStateSelected);
  toggle->addTarget(
      [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->goToOtherView(static_cast<ui::Button&>(sender));
      },
      ui::kControlEventTouchUpInside);
  card->addSubview(toggle);
  statusBtn_ = toggle;

  auto action = addButton(*card, ui::Rect(105, 250, 90, 40), "登录", ui::Font::system(18), &ZentuLoginView::doViewLogin);
  action->setBackgroundColor(ui::Color::blue());
  action->setTitleColor(ui::Color::whiteColor());
  loginBtn_ = action;
}

void ZentuLoginView::goToOtherView(ui::Button& sender) {
  // Flipping selected also swaps the toggle's own title, using the two state titles set in initUI;
  // the card title and action button are then set to match.
  sender.setSelected(!sender.isSelected());
  const char* title = sender.isSelected() ? "注册" : "登录";
  if (auto t = titleL()) t->setText(title);
  if (auto b = loginBtn()) b->setTitle(std::string(title));
}

void ZentuLoginView::goToXieView(ui::Button& sender) {
  // The agreement view covers the whole screen and goes on the key window, not on this card; if
  // there is no key window, nothing is shown.
  auto view = ZentuAgreementView::create(ui::Screen::bounds());
  const bool user = sender.tag() == kUserAgreementTag;
  view->setName(user ? "用户协议" : "隐私政策");
  view->setUrl(ZentuSDKGameConfig::publisherBaseURL() + (user ? "/useragreement.html" : "/privacyagreement.html"));
  if (auto key = ui::App::shared().keyWindow()) key->addSubview(view);
}

void ZentuLoginView::doViewLogin() {
  auto box = boxBtn();
  // A switch that no longer exists counts as off, so nothing is sent.
  if (!box || !box->isOn()) {
    ZentuSDKGameConfig::showWarningMsg(std::string("需要确认用户隐私协议"));
    return;
  }
  auto toggle = statusBtn();
  if (toggle && toggle->isSelected()) {
    doRegister();
  } else {
    doLogin();
  }
}

void ZentuLoginView::send(const Value& result) {
  // Without a block, the result is dropped.
  if (completionBlock_) completionBlock_(result);
}

void ZentuLoginView::doLogin() {
  auto name = nameF(), pwd = pwdF();
  // The reply keeps the view alive until it has removed it.
  auto self = std::static_pointer_cast<ZentuLoginView>(shared_from_this());
  // A field that no longer exists sends an empty string.
  ZentuApi::ZT_chanelLogin(name ? name->text() : "", pwd ? pwd->text() : "",
                           [self](const std::optional<Value>& reply, const std::optional<ZentuNetError>&) {
                             // A missing or non-object reply, as after a network error, becomes an
                             // empty dictionary, so every lookup below runs on an object.
                             Value r = reply && reply->is_object() ? *reply : Value::object();
                             Value result = Value::object();
                             // Only "z" equal to 1 is accepted; for example {"z":1,"b":"u1"} gives
                             // code "0" and name "u1".
                             if (valueInt(r, "z") == 1) {
                               ZentuSDKGameConfig::setSdkUid(r.contains("b") ? r["b"] : Value());
                               result["code"] = "0";
                               result["msg"] = "成功";
                               copyText(result, "name", r, "b");
                               copyText(result, "loginTime", r, "e");
                               copyText(result, "sign", r, "d");
                               // The whole reply is passed on unchanged under "rzdic".
                               result["rzdic"] = r;
                             } else {
                               result["code"] = "-1";
                               copyText(result, "msg", r, "x");
                             }
                             // The result is delivered before the view leaves its superview; this
                             // happens in both branches.
                             self->send(result);
                             self->removeFromSuperview();
                           });
}

void ZentuLoginView::doRegister() {
  auto name = nameF(), pwd = pwdF();
  std::weak_ptr<ZentuLoginView> weak = weakSelf<ZentuLoginView>();
  ZentuApi::ZT_channelRegiser(name ? name->text() : "", pwd ? pwd->text() : "",
                              [weak](const std::optional<Value>& reply, const std::optional<ZentuNetError>&) {
                                auto self = weak.lock();
                                if (!self) return;
                                Value r = reply && reply->is_object() ? *reply : Value::object();
                                // A successful registration goes straight to login, and doLogin
                                // reads the fields again at that moment.
                                if (valueInt(r, "z") == 1) {
                                  self->doLogin();
                                  return;
                                }
                                // A refused registration takes its message from "d", not from "x"
                                // as login does, and the view is not removed.
                                Value result = {{"code", "-1"}};
                                copyText(result, "msg", r, "d");
                                self->send(result);
                              });
}

void ZentuLoginView::touchesBegan(const ui::Touches& touches) {
  // Ends any text editing (dismissing the keyboard) before the base view handles the touch.
  endEditing(true);
  ZentuBaseView::touchesBegan(touches);
}

}  // namespace zentu
