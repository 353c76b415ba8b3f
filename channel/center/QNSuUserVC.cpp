/*
 * Drives the user centre's home tab, a single scroll view that buildUI lays out once with fixed
 * offsets: header, four balance columns, coupons, four shortcuts, account rows, two switches, the
 * version and logout. loadData fetches homeIndex into dic_ and setUpUI writes it into the stored
 * labels. The data is reloaded on each reappearance after the first and on every ShareVale change
 * while the page is visible. The phone, real-name and password dialogs share one translucent cover
 * view, and each is built once and reused. Other taps push pages onto the tab's navigation
 * controller or call the owner's back and logout closures.
 */
#include "channel/center/QNSuUserVC.h"

#include <cstdio>

#include "channel/center/QNCenterReply.h"
#include "channel/center/QNSuBillVC.h"
#include "channel/center/QNSuCouponVC.h"
#include "channel/center/QNSuOrderVC.h"
#include "channel/center/QNSuPhoneForm.h"
#include "channel/center/QNSuWalletVC.h"
#include "channel/center/QNUserMsgVC.h"
#include "channel/core/QNCenterAPI.h"
#include "channel/core/QNRequest.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/PyxMessage.h"
#include "channel/ui/QNImage.h"
#include "channel/ui/QNScreenLinks.h"
#include "channel/ui/QNSuWebVC.h"
#include "common/ValueHelpers.h"
#include "platform/Application.h"
#include "platform/MainQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"

namespace zentu {

namespace {

// The purple matches the tab bar's selected tint and is used for the header and the logout button.
const ui::Color kAccent = ui::Color::hex("#6137E7");
const char* kGrey = "#999999";
const char* kDark = "#333333";
// Rows are laid out every 48 points but drawn 47 tall, so the grey background shows through as a
// 1-point separator.
constexpr double kRowHeight = 48;

// Formats one number with a printf format into a 64-byte buffer; for example 3.5 with "%.2f" gives
// "3.50". Longer output is cut to fit the buffer.
std::string fixed(double v, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

QNSuUserVC::QNSuUserVC() = default;

void QNSuUserVC::viewDidLoad() {
  QNBaseVC::viewDidLoad();
  view()->setBackgroundColor(ui::Color::hex("#F5F5F5"));
  buildUI();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // Reloading happens only while the page is visible; the next viewWillAppear reloads anyway, so
  // changes made while hidden are not lost.
  valeObserver_ = ScopedObserver(kQNShareValeDidChange, [weak](const Notification&) {
    auto self = std::static_pointer_cast<QNSuUserVC>(weak.lock());
    if (self && self->isAppeared()) self->loadData();
  });
  // This is the first load; viewWillAppear skips its own reload once so the data is not requested
  // twice.
  loadData();
}

void QNSuUserVC::viewWillAppear(bool animated) {
  QNBaseVC::viewWillAppear(animated);
  hiddenNavBar(true);
  // While isFirst_ is unset the call only sets it and returns, because viewDidLoad has just
  // requested the data; every later appearance reloads.
  if (!isFirst_) {
    isFirst_ = true;
    return;
  }
  loadData();
}

void QNSuUserVC::viewWillDisappear(bool animated) {
  QNBaseVC::viewWillDisappear(animated);
  // The bar is hidden only while this page shows, so it is restored before another page is pushed
  // over it.
  hiddenNavBar(false);
  // A page pushed over this one was laid out while the bar was still hidden.
  auto* nav = navigationController();
  auto top = nav ? nav->topViewController() : nullptr;
  // The pushed page is asked to lay out again so that it sees the navigation bar, which is visible
  // again now.
  if (top && top.get() != this && top->isViewLoaded()) {
    top->viewWillLayoutSubviews();
    top->view()->setNeedsLayout();
  }
}

// ---- layout ----

std::shared_ptr<ui::Label> QNSuUserVC::addLabel(const std::shared_ptr<ui::View>& parent, ui::Rect frame,
                                                double fontSize, const std::string& color) {
  // Shared helper: builds a label with the system font at the given size and colour and adds it to
  // the parent.
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(ui::Font::system(fontSize));
  label->setTextColor(ui::Color::hex(color));
  parent->addSubview(label);
  return label;
}

std::shared_ptr<ui::Button> QNSuUserVC::addTapArea(const std::shared_ptr<ui::View>& parent, ui::Rect frame,
                                                   std::function<void(QNSuUserVC&)> action) {
  // Each tap area is a custom button whose action receives the page by reference, looked up
  // through a weak pointer, so buttons never keep the page alive and a tap after the page is gone
  // does nothing.
  auto button = ui::Button::make(ui::ButtonType::Custom, frame);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  button->addTarget(
      [weak, action](ui::Control&) {
        if (auto self = std::static_pointer_cast<QNSuUserVC>(weak.lock())) action(*self);
      },
      ui::kControlEventTouchUpInside);
  parent->addSubview(button);
  return button;
}

std::shared_ptr<ui::Button> QNSuUserVC::addRow(double y, const std::string& title, std::shared_ptr<ui::Label>* titleL,
                                               std::shared_ptr<ui::Label>* valueL,
                                               std::function<void(QNSuUserVC&)> action) {
  // The title takes the left half starting 16 points in, and the value is right-aligned in the
  // right half with a 16-point margin. Either label is returned through its out-pointer only when
  // that pointer is not null.
  const double width = view()->width();
  auto row = addTapArea(scroll_, ui::Rect(0, y, width, kRowHeight - 1), std::move(action));
  row->setBackgroundColor(ui::Color::whiteColor());
  auto t = addLabel(row, ui::Rect(16, 0, width / 2, kRowHeight - 1), 15, kDark);
  t->setText(title);
  if (titleL) *titleL = t;
  auto v = addLabel(row, ui::Rect(width / 2, 0, width / 2 - 16, kRowHeight - 1), 14, kGrey);
  v->setTextAlignment(ui::TextAlignment::Right);
  if (valueL) *valueL = v;
  return row;
}

void QNSuUserVC::buildUI() {
  auto root = view();
  const double width = root->width();
  // Everything below lives in this scroll view; viewWillLayoutSubviews later shrinks it so that
  // the tab bar does not cover the bottom.
  scroll_ = std::make_shared<ui::ScrollView>(root->bounds());
  scroll_->setAlwaysBounceVertical(true);
  root->addSubview(scroll_);

  // Header: avatar, badges, names, the two buttons.
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, width, 170));
  header->setBackgroundColor(kAccent);
  scroll_->addSubview(header);
  auto backBtn = addTapArea(header, ui::Rect(width - 96, 24, 84, 28), [](QNSuUserVC& vc) { vc.goBack(); });
  backBtn->setTitle("返回游戏");
  backBtn->setTitleColor(ui::Color::whiteColor());
  backBtn->titleLabel()->setFont(ui::Font::system(14));
  avatar_ = std::make_shared<ui::ImageView>(ui::Rect(16, 60, 64, 64));
  avatar_->setImage(sdkImageNamed("qn_noPic"));
  avatar_->setCornerRadius(32);
  avatar_->setClipsToBounds(true);
  header->addSubview(avatar_);
  nickL_ = addLabel(header, ui::Rect(92, 58, width - 200, 22), 17, "#FFFFFF");
  nickL_->setText("昵称");
  // Both badges start at x 92 here and are moved in setUpUI depending on whether a VIP image
  // exists.
  vipBadge_ = std::make_shared<ui::ImageView>(ui::Rect(92, 84, 52, 18));
  vipBadge_->setHidden(true);
  header->addSubview(vipBadge_);
  payBadge_ = std::make_shared<ui::ImageView>(ui::Rect(97, 84, 52, 18));
  header->addSubview(payBadge_);
  // The tap area copies the badge frame now, and setUpUI moves both together so the tap keeps
  // matching the badge.
  payBadgeBtn_ = addTapArea(header, payBadge_->frame(), [](QNSuUserVC& vc) { vc.goToWebVc(); });
  accountL_ = addLabel(header, ui::Rect(92, 106, width - 160, 18), 13, "#FFFFFF");
  subNameL_ = addLabel(header, ui::Rect(92, 126, width - 160, 18), 13, "#FFFFFF");
  // The sub-account name is read from ShareVale and written again in setUpUI, because it is not
  // part of the homeIndex reply.
  subNameL_->setText("小号名：" + ShareVale::sharedInstance().xiaohao_nickName().value_or(""));
  auto copyBtn = addTapArea(header, ui::Rect(width - 72, 104, 56, 22), [](QNSuUserVC& vc) { vc.doCopy(); });
  copyBtn->setTitle("复制");
  copyBtn->setTitleColor(ui::Color::whiteColor());
  copyBtn->titleLabel()->setFont(ui::Font::system(13));
  copyBtn->setCornerRadius(11);
  copyBtn->setBorderWidth(1);
  copyBtn->setBorderColor(ui::Color::whiteColor());

  // Balances: four columns, each opening its page.
  double y = 178;
  auto balances = std::make_shared<ui::View>(ui::Rect(0, y, width, 64));
  balances->setBackgroundColor(ui::Color::whiteColor());
  scroll_->addSubview(balances);
  const double col = width / 4;
  struct Column {
    const char* title;
    std::shared_ptr<ui::Label>* value;
    std::function<void(QNSuUserVC&)> action;
  };
  // Each column stores the address of the member label that setUpUI fills, so the loop can assign
  // the new value label through the pointer.
  const Column columns[] = {{"平台币", &ptbL_, [](QNSuUserVC& vc) { vc.goToPtbVc(); }},
                            {"代金券", &djqL_, [](QNSuUserVC& vc) { vc.goToBillVc(); }},
                            {"星币", &starL_, [](QNSuUserVC& vc) { vc.goToStarsVc(); }},
                            {"钱包", &walletL_, [](QNSuUserVC& vc) { vc.doShowWalletVC(); }}};
  for (int i = 0; i < 4; ++i) {
    auto area = addTapArea(balances, ui::Rect(col * i, 0, col, 64), columns[i].action);
    auto value = addLabel(area, ui::Rect(0, 10, col, 22), 16, kDark);
    value->setTextAlignment(ui::TextAlignment::Center);
    value->setText("0");
    *columns[i].value = value;
    auto title = addLabel(area, ui::Rect(0, 36, col, 18), 12, kGrey);
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setText(columns[i].title);
  }
  y += 72;

  // Coupons.
  auto couponRow = addRow(y, "我的优惠券", nullptr, &couponCountL_, [](QNSuUserVC& vc) { vc.goToCouponVc(); });
  // The sum label sits inside the coupon row between the title and the right-aligned count label.
  couponSumL_ = addLabel(couponRow, ui::Rect(110, 0, 120, kRowHeight - 1), 14, "#FF5A5A");
  couponCountL_->setText("共0张");
  y += kRowHeight + 8;

  // Shortcuts, tagged 10 to 13: image above title.
  auto shortcuts = std::make_shared<ui::View>(ui::Rect(0, y, width, 76));
  shortcuts->setBackgroundColor(ui::Color::whiteColor());
  scroll_->addSubview(shortcuts);
  const char* shortcutTitles[] = {kBoxTitle, "消息中心", "智能客服", "我的预约"};
  const char* shortcutImages[] = {"qn_tab_gamePlace", "qn_tabbar_three0", "qn_tabbar_five0", "qn_tabbar_four0"};
  // The tags are 10 to 13, and goToOtherVC switches on them; 13 falls to its default branch and
  // opens the order page.
  for (long i = 0; i < 4; ++i) {
    const long tag = 10 + i;
    auto btn = addTapArea(shortcuts, ui::Rect(col * static_cast<double>(i), 0, col, 76),
                          [tag](QNSuUserVC& vc) { vc.goToOtherVC(tag); });
    btn->setTag(tag);
    auto icon = std::make_shared<ui::ImageView>(ui::Rect((col - 30) / 2, 12, 30, 30));
    icon->setImage(sdkImageNamed(shortcutImages[i]));
    btn->addSubview(icon);
    auto title = addLabel(btn, ui::Rect(0, 46, col, 18), 12, kDark);  // 4 points under the image
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setText(shortcutTitles[i]);
    // Only the message-centre shortcut gets the red unread badge, which stays hidden until
    // setUnread sees a count of at least 1.
    if (tag == 11) {
      unreadBadge_ = addLabel(btn, ui::Rect(col / 2 + 8, 6, 18, 18), 11, "#FFFFFF");
      unreadBadge_->setBackgroundColor(ui::Color::hex("#FF3B30"));
      unreadBadge_->setCornerRadius(9);
      unreadBadge_->setClipsToBounds(true);
      unreadBadge_->setTextAlignment(ui::TextAlignment::Center);
      unreadBadge_->setHidden(true);
    }
  }
  y += 84;

  // Account rows.
  addRow(y, "小号管理", nullptr, nullptr, [](QNSuUserVC& vc) { vc.goToSubNameVC(); });
  y += kRowHeight;
  addRow(y, "手机绑定", &phoneTitleL_, &phoneL_, [](QNSuUserVC& vc) { vc.showBangView(); });
  phoneL_->setText("去绑定");
  y += kRowHeight;
  addRow(y, "实名认证", nullptr, &rzL_, [](QNSuUserVC& vc) { vc.goToRz(); });
  rzL_->setText("未认证");
  y += kRowHeight;
  addRow(y, "修改密码", nullptr, nullptr, [](QNSuUserVC& vc) { vc.showForgetView(); });
  y += kRowHeight;

  // The switch rows do nothing when tapped themselves; only the switch added on top reacts.
  auto autoRow = addRow(y, "自动登录", nullptr, nullptr, [](QNSuUserVC&) {});
  autoLoginSwitch_ = std::make_shared<ui::Switch>(ui::Rect(width - 67, 8, 51, 31));
  // The switch shows the opposite of the stored "not auto login" flag, so on means auto login is
  // enabled.
  autoLoginSwitch_->setOn(!ShareVale::sharedInstance().isNotAutoLogin());
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  autoLoginSwitch_->addTarget(
      [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<QNSuUserVC>(weak.lock())) self->doAutoLoginBtnClick();
      },
      ui::kControlEventValueChanged);
  autoRow->addSubview(autoLoginSwitch_);
  y += kRowHeight;

  auto suspendRow = addRow(y, "悬浮窗", nullptr, nullptr, [](QNSuUserVC&) {});
  suspendSwitch_ = std::make_shared<ui::Switch>(ui::Rect(width - 67, 8, 51, 31));
  // On means the floating window is shown, which is the opposite of the stored isHideSuspend flag.
  suspendSwitch_->setOn(!ShareVale::sharedInstance().isHideSuspend());
  suspendSwitch_->addTarget(
      [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<QNSuUserVC>(weak.lock())) self->doShowOrHideSuspenBtn();
      },
      ui::kControlEventValueChanged);
  suspendRow->addSubview(suspendSwitch_);
  y += kRowHeight;

  addRow(y, "版本号", nullptr, &versionL_, [](QNSuUserVC&) {});
  versionL_->setText(QNSdkVersion);
  y += kRowHeight + 16;

  auto logoutBtn = addTapArea(scroll_, ui::Rect(16, y, width - 32, 44), [](QNSuUserVC& vc) { vc.doLogout(); });
  logoutBtn->setTitle("退出登录");
  logoutBtn->setTitleColor(ui::Color::whiteColor());
  logoutBtn->setBackgroundColor(kAccent);
  logoutBtn->setCornerRadius(22);
  y += 60;
  // The content height is the running y, 802 points with the offsets above, so the scroll view can
  // reach the logout button.
  scroll_->setContentSize(ui::Size{width, y});
}

void QNSuUserVC::viewWillLayoutSubviews() {
  if (scroll_) {
    // The tab bar lies over the bottom of the page.
    ui::Rect frame = view()->bounds();
    // The height is clamped at zero, so a view shorter than the tab bar never gets a negative
    // frame.
    if (tabBarController()) frame.size.height = std::max(0.0, frame.size.height - ui::TabBar::kHeight);
    scroll_->setFrame(frame);
  }
  // The cover always spans the whole view, including the area under the tab bar.
  if (cover_) cover_->setFrame(view()->bounds());
}

// ---- data ----

void QNSuUserVC::loadData() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The reply goes through QNCenterData with this view; the page is updated only when that returns
  // data, otherwise dic_ and the labels keep their previous values.
  QNCenterAPI::homeIndex([weak](std::optional<Value> reply) {
    auto self = std::static_pointer_cast<QNSuUserVC>(weak.lock());
    if (!self) return;
    auto c = QNCenterData(reply, self->view());
    if (!c) return;
    self->dic_ = std::move(*c);
    self->setUpUI();
  });
}

void QNSuUserVC::setUpUI() {
  const Value* found = find(dic_, "uinfo");
  // A missing or non-object "uinfo" or "coupon" is treated as an empty object, so every field
  // lookup below runs on an object.
  const Value u = found && found->is_object() ? *found : Value::object();
  const Value* foundC = find(dic_, "coupon");
  const Value c = foundC && foundC->is_object() ? *foundC : Value::object();

  avatar_->setImageWithURL(normalized(u, "avatar"), sdkImageNamed("qn_noPic"));
  const std::string vip = normalized(u, "vippic");
  vipBadge_->setHidden(vip.empty());
  if (!vip.empty()) vipBadge_->setImageWithURL(vip, nullptr);
  ui::Rect pay = payBadge_->frame();
  // The pay badge sits 60 points right of the VIP badge when one is shown, or 5 points when not;
  // with the VIP badge at x 92 that is 152 or 97.
  pay.origin.x = vipBadge_->frame().origin.x + (vip.empty() ? 5 : 60);
  payBadge_->setFrame(pay);
  payBadgeBtn_->setFrame(pay);
  payBadge_->setImageWithURL(normalized(u, "paypic"), nullptr);

  subNameL_->setText("小号名：" + ShareVale::sharedInstance().xiaohao_nickName().value_or(""));
  const std::string nick = normalized(u, "nicename");
  nickL_->setText(nick.empty() ? "昵称" : nick);
  accountL_->setText("账号：" + normalized(u, "user_login"));
  // Platform coins show one decimal and the wallet shows two; for example 3.5 appears as "3.5" and
  // "3.50".
  ptbL_->setText(fixed(valueDouble(u, "money1"), "%.1f"));
  djqL_->setText(normalized(u, "djq"));
  starL_->setText(normalized(u, "starcoin"));
  walletL_->setText(fixed(valueDouble(u, "wallet"), "%.2f"));

  // The phone row comes from "ismobile": when it is set, the row shows "mobile" and the bind
  // button opens the unbind form instead.
  if (valueBool(u, "ismobile")) {
    phoneBound(normalized(u, "mobile"));
  } else {
    phoneUnbound();
  }
  isRz_ = valueBool(u, "id_card");
  rzL_->setText(isRz_ ? "已认证" : "未认证");
  // A verified identity is shown in the dark colour, an unverified one in grey.
  rzL_->setTextColor(ui::Color::hex(isRz_ ? kDark : kGrey));

  couponSumL_->setText("￥" + normalized(c, "money"));
  couponCountL_->setText("共" + normalized(c, "count") + "张");
  // The unread count comes from "weidu" and feeds the message-shortcut badge.
  setUnread(valueInt(u, "weidu"));
}

void QNSuUserVC::setUnread(long long count) {
  // Negative counts are clamped to zero, and the badge shows only from 1 upward; for example 0
  // lowered by one becomes -1, which is stored as 0 and hides the badge.
  unread_ = count > 0 ? count : 0;
  unreadBadge_->setHidden(unread_ < 1);
  unreadBadge_->setText(std::to_string(unread_));
}

// The message page calls this through its refresh block, once per message it marks as read.
void QNSuUserVC::lowerUnreadBadge() { setUnread(unread_ - 1); }

// ---- operations ----

void QNSuUserVC::doShowWalletVC() {
  auto wallet = std::make_shared<QNSuWalletVC>();
  const Value* uinfo = find(dic_, "uinfo");
  // The wallet page gets a copy of the current "uinfo", or an empty object if none is loaded yet.
  wallet->setDataDic(uinfo && uinfo->is_object() ? *uinfo : Value::object());
  if (auto* nav = navigationController()) nav->pushViewController(wallet, true);
}

void QNSuUserVC::goToWebVc() {
  auto web = QNSuWebVC::make("用户头衔等级说明", SerVerURL() + "Agreement/tx");
  web->setIsShowSuperVc(true);
  if (auto* nav = navigationController()) nav->pushViewController(web, true);
}

void QNSuUserVC::doLogout() {
  if (logoutBlock_) logoutBlock_();
}

void QNSuUserVC::goBack() {
  if (backBlock_) backBlock_();
}

void QNSuUserVC::doCopy() {
  const Value* found = find(dic_, "uinfo");
  // Before any data has loaded the account part is empty, and the pasteboard then gets "账号："
  // followed by a newline and the nickname.
  const std::string login = found ? normalized(*found, "user_login") : std::string();
  Application::shared().setPasteboardString("账号：" + login + "\n" +
                                            ShareVale::sharedInstance().xiaohao_nickName().value_or(""));
  // The toast is posted 0.1 s later on the main queue rather than shown at once.
  MainQueue::main().postAfter(0.1, [] { PyxMessage::showMessage(std::string(kPasteToast)); });
}

void QNSuUserVC::doAutoLoginBtnClick() {
  // The flag stores the inverse of the switch, so switching it on clears "not auto login".
  ShareVale::sharedInstance().setIsNotAutoLogin(!autoLoginSwitch_->isOn());
}

void QNSuUserVC::doShowOrHideSuspenBtn() {
  // The switch has already flipped: on now means it was off.
  if (suspendSwitch_->isOn()) return;
  // The switch is put back on at once, so that cancelling the alert leaves it showing the stored
  // state.
  suspendSwitch_->setOn(true);
  auto alert = ui::AlertController::make("温馨提示", "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗");
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  alert->addAction(ui::AlertAction::make("确定", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
    auto self = std::static_pointer_cast<QNSuUserVC>(weak.lock());
    if (!self) return;
    // Only "确定" turns the switch off and stores the hidden setting; as the alert says, the
    // floating window comes back only after the game restarts.
    self->suspendSwitch_->setOn(false);
    ShareVale::sharedInstance().setIsHideSuspend(true);
  }));
  alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Cancel));
  presentViewController(alert, true);
}

void QNSuUserVC::goToOtherVC(long tag) {
  auto* nav = navigationController();
  switch (tag) {
    case 10:
      // The box shortcut opens the stored URL through the application, or an empty string if none
      // is stored.
      Application::shared().openURL(ShareVale::sharedInstance().iosWapBoxUrl().value_or(""));
      return;
    case 11: {
      auto msg = std::make_shared<QNUserMsgVC>();
      std::weak_ptr<ui::ViewController> weak = weak_from_this();
      // The message page reports each read message so that the badge drops by one without
      // reloading the home data.
      msg->setRefreshBlock([weak] {
        if (auto self = std::static_pointer_cast<QNSuUserVC>(weak.lock())) self->lowerUnreadBadge();
      });
      if (nav) nav->pushViewController(msg, true);
      return;
    }
    case 12: {
      auto web = QNSuWebVC::make("智能客服", kChatServiceURL);
      web->setIsShowSuperVc(true);
      if (nav) nav->pushViewController(web, true);
      return;
    }
    default:
      if (nav) nav->pushViewController(std::make_shared<QNSuOrderVC>(), true);
      return;
  }
}

void QNSuUserVC::goToPtbVc() {
  if (auto* nav = navigationController()) nav->pushViewController(QNSuBillVC::make(QNSuBillVC::Kind::Ptb), true);
}

void QNSuUserVC::goToBillVc() {
  if (auto* nav = navigationController()) nav->pushViewController(QNSuBillVC::make(QNSuBillVC::Kind::Voucher), true);
}

void QNSuUserVC::goToStarsVc() {
  if (auto* nav = navigationController()) nav->pushViewController(QNSuBillVC::make(QNSuBillVC::Kind::Stars), true);
}

void QNSuUserVC::goToCouponVc() {
  if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<QNSuCouponVC>(), true);
}

void QNSuUserVC::goToSubNameVC() {
  // Sub-account management is opened through a link hook; if no handler is registered, nothing
  // happens.
  if (auto& open = QNScreenLinks::shared().openSubAccounts) open(shared_from_this());
}

void QNSuUserVC::showOnCover(const std::shared_ptr<ui::View>& dialog) {
  if (!cover_) {
    cover_ = std::make_shared<ui::View>(view()->bounds());
    cover_->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.2));
  }
  // The subviews are copied first because removing views changes the list; the cover then holds
  // only the new dialog.
  for (auto& sub : std::vector<std::shared_ptr<ui::View>>(cover_->subviews())) sub->removeFromSuperview();
  cover_->setFrame(view()->bounds());
  ui::Rect f = dialog->frame();
  // The dialog is centred on the cover; for example a 300×230 form on a 375×667 cover is placed at
  // (37.5, 218.5).
  f.origin = ui::Point{(cover_->width() - f.size.width) / 2, (cover_->height() - f.size.height) / 2};
  dialog->setFrame(f);
  cover_->addSubview(dialog);
  // The cover is added only when it is not already in the view, so showing a second dialog reuses
  // it.
  if (!cover_->superview()) view()->addSubview(cover_);
}

void QNSuUserVC::hideCover() {
  // The cover is kept after removal, so the next showOnCover reuses it along with the forms.
  if (cover_) cover_->removeFromSuperview();
}

void QNSuUserVC::showBangView() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The forms' callbacks reach the page only through this weak lookup, so the cached forms, which
  // the page owns, hold no strong reference back to it.
  auto page = [weak] { return std::static_pointer_cast<QNSuUserVC>(weak.lock()); };
  // isBang_ chooses the form: a bound phone opens the unbind form, otherwise the bind form opens.
  // Each form is built once and cached for later taps.
  if (isBang_) {
    if (!jieView_) {
      auto form = std::make_shared<QNSuJieView>();
      form->build();
      form->setBackBlock([page](const std::string&) {
        if (auto self = page()) {
          PyxMessage::showMessage(std::string("解绑成功"), self->view());
          // After unbinding, the row goes back to "去绑定", and the next tap opens the bind form.
          self->phoneUnbound();
        }
      });
      jieView_ = form;
    }
    showOnCover(jieView_);
    return;
  }
  if (!bangView_) {
    auto form = std::make_shared<QNSuBangView>();
    form->build();
    form->setBackBlock([page](const std::string& masked) {
      if (auto self = page()) {
        PyxMessage::showMessage(std::string("绑定成功"), self->view());
        // The bind form passes the masked number, and it is shown in the phone row as is.
        self->phoneBound(masked);
      }
    });
    bangView_ = form;
  }
  showOnCover(bangView_);
}

void QNSuUserVC::goToRz() {
  // Once identity is verified, the row does nothing more.
  if (isRz_) return;
  if (!rzView_) {
    auto& make = QNScreenLinks::shared().makeRealNameForm;
    // The real-name form comes from a factory hook; if there is no factory, or it returns null,
    // nothing is shown and the next tap tries again.
    if (!make) return;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    rzView_ = make([weak] {
      auto self = std::static_pointer_cast<QNSuUserVC>(weak.lock());
      if (!self) return;
      PyxMessage::showMessage(std::string("认证成功"), self->view());
      self->isRz_ = true;
      self->rzL_->setText("已认证");
      self->rzL_->setTextColor(ui::Color::hex(kDark));
    });
    if (!rzView_) return;
  }
  showOnCover(rzView_);
}

void QNSuUserVC::showForgetView() {
  // The password form is offered only once a phone is bound, and that is judged by the row still
  // showing "去绑定".
  if (phoneL_->text() == "去绑定") {
    PyxMessage::showMessage(std::string("请先绑定手机号"), view());
    return;
  }
  if (!forgetView_) {
    auto& make = QNScreenLinks::shared().makePasswordForm;
    // The form is built once by the hook; if there is no factory or it returns null, nothing is
    // shown.
    if (!make || !(forgetView_ = make())) return;
  }
  showOnCover(forgetView_);
}

void QNSuUserVC::phoneBound(const std::string& mobile) {
  // isBang_ decides which phone form opens next; the row title changes to "更换手机号".
  isBang_ = true;
  phoneTitleL_->setText("更换手机号");
  phoneL_->setText(mobile);
  phoneL_->setTextColor(ui::Color::hex(kDark));
}

void QNSuUserVC::phoneUnbound() {
  // This resets the phone row to the same state that buildUI sets up.
  isBang_ = false;
  phoneTitleL_->setText("手机绑定");
  phoneL_->setText("去绑定");
  phoneL_->setTextColor(ui::Color::hex(kGrey));
}

}  // namespace zentu
