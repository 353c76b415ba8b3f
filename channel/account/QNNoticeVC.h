// QNNoticeVC: the login notice: a box over the login screen with the title
// "公告", the notice text (read-only, scrolls when long) and a close button
// ("我知道了") that calls noticeHiddenBlock with the notice screen.
// Built from the layout "QNUserShow" / "QNNoticeVC". Main-queue only.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ViewController.h"

namespace zentu {
namespace ui {
class Button;
class TextView;
}  // namespace ui

class QNNoticeVC : public ui::ViewController {
 public:
  using HiddenBlock = std::function<void(QNNoticeVC& notice)>;

  void viewDidLoad() override;
  void setNoticeHiddenBlock(HiddenBlock block) { noticeHiddenBlock_ = std::move(block); }
  void doCloseBtnClick();
  // The notice text (loads the view).
  std::shared_ptr<ui::TextView> textView();
  std::shared_ptr<ui::Button> closeBtn() { return (void)view(), closeBtn_; }

 private:
  HiddenBlock noticeHiddenBlock_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::Button> closeBtn_;
};

}  // namespace zentu
