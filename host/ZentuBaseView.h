// ZentuBaseView: the card-and-backdrop base of the outer layer's own views. A
// full-screen view holding a white card (corner radius 5, clipped) centred on
// the screen. The card's size comes from a pair for landscape (_h) and one for
// portrait (_v), each read as: both exactly 1 -> the whole screen; both at most
// 1 -> fractions of the screen's width and height; otherwise points.
//
// Build a subclass with create<T>(frame): the constructor sets the sizes, then
// the card is laid out and initSubContentViews() fills it. A change of the
// status-bar orientation to another of the four orientations resizes the view
// to the screen, lays the card out again and calls initSubContentViews() once
// more (the subclass rebuilds its content; typed text is lost). Main-queue only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/NotificationCenter.h"
#include "platform/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class TextField;
}  // namespace ui

class ZentuBaseView : public ui::View {
 public:
  template <class T, class... Args>
  static std::shared_ptr<T> create(ui::Rect frame, Args&&... args) {
    auto view = std::make_shared<T>(frame, std::forward<Args>(args)...);
    view->setUp();
    return view;
  }

  // The reply's text under the key; nothing when the reply is not an object or lacks the key.
  static std::optional<std::string> replyText(const Value& reply, const char* key);
  // The card's size for the sizes (W, H) on a screen of this size.
  static ui::Size cardSize(double w, double h, ui::Size screen);

  std::int64_t currentOrientation() const { return currentOrientation_; }
  std::shared_ptr<ui::View> contentBackView() const { return contentBackView_; }
  void setContentBackView(std::shared_ptr<ui::View> v) { contentBackView_ = std::move(v); }
  std::shared_ptr<ui::View> subContentView() const { return subContentView_; }
  double subViewW_h() const { return subViewW_h_; }
  double subViewH_h() const { return subViewH_h_; }
  double subViewW_v() const { return subViewW_v_; }
  double subViewH_v() const { return subViewH_v_; }
  void setSubViewW_h(double v) { subViewW_h_ = v; }
  void setSubViewH_h(double v) { subViewH_h_ = v; }
  void setSubViewW_v(double v) { subViewW_v_ = v; }
  void setSubViewH_v(double v) { subViewH_v_ = v; }
  // 0 when the card was laid out for landscape, 1 for portrait.
  std::uint64_t curDirection() const { return curDirection_; }
  // How many times the card has been laid out (1 after creation, +1 per handled rotation).
  int layoutCount() const { return layoutCount_; }

  explicit ZentuBaseView(ui::Rect frame);

 protected:
  // Sets all four sizes.
  void setCardSize(double side);
  // Lays the card out for the view's current shape and adds it.
  void initContentView();
  // The subclass builds its content into subContentView(); called after each layout.
  virtual void initSubContentViews() {}
  // Weak handle of this view as its subclass type.
  template <class T>
  std::weak_ptr<T> weakSelf() {
    return std::static_pointer_cast<T>(shared_from_this());
  }
  // Content helpers: a black label; a boxed text field (font 18) with its
  // placeholder; a button whose tap calls the action while this view lives.
  static std::shared_ptr<ui::Label> addLabel(ui::View& parent, ui::Rect frame, const std::string& text, ui::Font font);
  static std::shared_ptr<ui::TextField> addField(ui::View& parent, ui::Rect frame, const std::string& placeholder);
  template <class T>
  std::shared_ptr<ui::Button> addButton(ui::View& parent, ui::Rect frame, const std::string& title, ui::Font font,
                                        void (T::*action)()) {
    auto button = ui::Button::make(ui::ButtonType::Custom, frame);
    button->setTitle(title);
    button->titleLabel()->setFont(font);
    button->setTitleColor(ui::Color::black());
    std::weak_ptr<T> weak = weakSelf<T>();
    button->addTarget(
        [weak, action](ui::Control&) {
          if (auto self = weak.lock()) ((*self).*action)();
        },
        ui::kControlEventTouchUpInside);
    parent.addSubview(button);
    return button;
  }

 private:
  void setUp();
  void orientationChanged();

  std::int64_t currentOrientation_ = 0;
  std::shared_ptr<ui::View> contentBackView_;
  std::shared_ptr<ui::View> subContentView_;
  double subViewW_h_ = 0, subViewH_h_ = 0, subViewW_v_ = 0, subViewH_v_ = 0;
  std::uint64_t curDirection_ = 0;
  int layoutCount_ = 0;
  ScopedObserver orientationObserver_;
};

}  // namespace zentu
