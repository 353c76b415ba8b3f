/*
 * Lays out the notice screen: a dimmed full-screen root with a centred white box holding the
 * title, a read-only text view and the close button. The textView accessor loads the view first,
 * so callers can fill in the text before the screen is shown. Close hands the screen to the hidden
 * block.
 */
#include "channel/account/QNNoticeVC.h"

#include <algorithm>

#include "channel/account/QNAccountKit.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace zentu {

void QNNoticeVC::viewDidLoad() {
  auto root = view();
  const auto screen = ui::Screen::bounds();
  root->setFrame(screen);
  root->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.3));
  // The box is at most 320x360 and keeps 20 points clear on each side. On a 375x667 screen it is
  // 320x360 at (27.5, 153.5); on a 320-wide screen it narrows to 280.
  const double w = std::min(320.0, screen.size.width - 40), h = std::min(360.0, screen.size.height - 40);
  auto box = std::make_shared<ui::View>(ui::Rect{{(screen.size.width - w) / 2, (screen.size.height - h) / 2}, {w, h}});
  box->setBackgroundColor(ui::Color::white(1));
  box->setCornerRadius(8);
  box->setClipsToBounds(true);
  root->addSubview(box);
  auto title = QNMakeLabel({{0, 14}, {w, 24}}, "公告", 17);
  title->setTextAlignment(ui::TextAlignment::Center);
  box->addSubview(title);
  // This leaves 48 points above for the title and 64 below for the button; at h=360 the text area
  // is 248 high.
  textView_ = std::make_shared<ui::TextView>(ui::Rect{{16, 48}, {w - 32, h - 112}});
  textView_->setFont(ui::Font::system(14));
  textView_->setTextColor(ui::Color::hex("#333333"));
  textView_->setEditable(false);
  box->addSubview(textView_);
  closeBtn_ = QNMakeButton({{30, h - 56}, {w - 60, 40}}, "我知道了");
  std::weak_ptr<QNNoticeVC> weak = std::static_pointer_cast<QNNoticeVC>(shared_from_this());
  QNOnTap(closeBtn_, [weak] {
    if (auto self = weak.lock()) self->doCloseBtnClick();
  });
  box->addSubview(closeBtn_);
}

std::shared_ptr<ui::TextView> QNNoticeVC::textView() {
  (void)view();
  return textView_;
}

void QNNoticeVC::doCloseBtnClick() {
  // The strong reference keeps the screen alive while the block runs, even if the block drops the
  // last other owner.
  auto keep = shared_from_this();
  if (noticeHiddenBlock_) noticeHiddenBlock_(*this);
}

}  // namespace zentu
