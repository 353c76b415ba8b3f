// QNGameOverView: the play-time-end box. It covers the screen, shows the title
// "温馨提示", the server's message and one button "确定"; it cannot be dismissed
// otherwise. The button calls backBlock (if set), then removes the box.
// Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class Button;
class Label;
}  // namespace ui

class QNGameOverView : public ui::View {
 public:
  // The box over `frame` (the main screen's bounds) for the message.
  static std::shared_ptr<QNGameOverView> initWithFrame(ui::Rect frame, const std::string& text);

  const std::string& text() const { return text_; }
  void setBackBlock(std::function<void()> block) { backBlock_ = std::move(block); }
  std::shared_ptr<ui::Label> showL() const { return showL_; }
  std::shared_ptr<ui::Button> button() const { return button_; }
  void doBtnClick();

 private:
  void build();
  std::string text_;
  std::function<void()> backBlock_;
  std::shared_ptr<ui::Label> showL_;
  std::shared_ptr<ui::Button> button_;
};

}  // namespace zentu
