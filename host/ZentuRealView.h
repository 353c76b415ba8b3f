// ZentuRealView: the real-name check with the publisher's own accounts, on a
// 300 x 300 card: the person's name and id-card number. The number is checked
// on the device first (form, date of birth, check digit; ZentuIdCard): a wrong
// one shows a toast and sends nothing. Otherwise the whole reply (an empty
// dictionary after a transport failure) goes to completionBlock and the view
// stays; cancelling calls completionBlock with nothing and removes the view.
// The number is never logged or kept outside its field. Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "host/ZentuBaseView.h"
#include "platform/Value.h"

namespace zentu {

class ZentuRealView : public ZentuBaseView {
 public:
  static constexpr double kCardSide = 300;

  static std::shared_ptr<ZentuRealView> create(ui::Rect frame) { return ZentuBaseView::create<ZentuRealView>(frame); }

  void setCompletionBlock(std::function<void(const std::optional<Value>&)> block) {
    completionBlock_ = std::move(block);
  }
  std::shared_ptr<ui::TextField> nameF() const { return nameF_.lock(); }
  std::shared_ptr<ui::TextField> codeF() const { return codeF_.lock(); }

  void doCommit();
  void doCancel();
  void touchesBegan(const ui::Touches& touches) override;

  explicit ZentuRealView(ui::Rect frame);

 protected:
  void initSubContentViews() override { initUI(); }

 private:
  void initUI();

  std::function<void(const std::optional<Value>&)> completionBlock_;
  std::weak_ptr<ui::TextField> nameF_, codeF_;
};

}  // namespace zentu
