/*
 * Builds a modal alert: make, addAction and addTextField collect the content, and viewWillAppear
 * lays it out as a centred rounded box over a dimmed full-screen view. Each button routes its tap
 * into chooseAction, which accepts only the first valid choice. If the alert is presented,
 * chooseAction dismisses it and runs the action's handler in the dismissal's completion; otherwise
 * it runs the handler straight away.
 */
#include "platform/ui/AlertController.h"

#include <algorithm>

#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace zentu::ui {

std::shared_ptr<AlertAction> AlertAction::make(std::string title, AlertActionStyle style, Handler handler) {
  auto a = std::make_shared<AlertAction>();
  a->title_ = std::move(title);
  a->style_ = style;
  a->handler_ = std::move(handler);
  return a;
}

void AlertAction::run() {
  if (handler_) handler_(*this);
}

std::shared_ptr<AlertController> AlertController::make(std::string title, std::string message, AlertControllerStyle style) {
  auto a = std::make_shared<AlertController>();
  a->setTitle(std::move(title));
  a->message_ = std::move(message);
  a->style_ = style;
  return a;
}

AlertController::AlertController() { setModalPresentationStyle(ModalPresentationStyle::OverFullScreen); }

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
  if (action) actions_.push_back(std::move(action));
}

void AlertController::addTextField(std::function<void(TextField&)> configure) {
  // Fields start 238 wide, the 270-point box minus 16 on each side; build resets their frames
  // anyway.
  auto f = std::make_shared<TextField>(Rect(0, 0, 238, 28));
  f->setFont(Font::system(13));
  f->setBorderStyle(TextBorderStyle::RoundedRect);
  if (configure) configure(*f);
  fields_.push_back(f);
}

bool AlertController::chooseAction(const std::string& title) {
  for (auto& a : actions_) {
    // When titles repeat, the first action with a matching title wins.
    if (a->title() == title) return chooseAction(a);
  }
  return false;
}

bool AlertController::chooseAction(const std::shared_ptr<AlertAction>& action) {
  if (!action || !action->isEnabled() || chosen_) return false;
  if (std::find(actions_.begin(), actions_.end(), action) == actions_.end()) return false;
  // Set before dismissing, so a second tap or call while the dismissal runs returns false.
  chosen_ = true;
  // The strong copy captured by the closure keeps the controller alive until the deferred handler
  // has run.
  auto self = std::static_pointer_cast<AlertController>(weak_from_this().lock());
  auto run = [self, action] { action->run(); };
  if (presentingViewController()) {
    dismissViewController(false, run);
  } else {
    run();
  }
  return true;
}

void AlertController::loadView() {
  auto v = std::make_shared<View>(Screen::bounds());
  v->setBackgroundColor(Color::black().withAlpha(0.4));
  setView(v);
}

void AlertController::viewWillAppear(bool) { build(); }

void AlertController::build() {
  auto v = view();
  // viewWillAppear can run more than once, so the old box is removed to keep boxes from piling up.
  if (box_) box_->removeFromSuperview();
  double w = 270;
  box_ = std::make_shared<View>();
  box_->setBackgroundColor(Color::white(0.97));
  box_->setCornerRadius(13);
  box_->setClipsToBounds(true);
  double y = 20;
  auto addText = [&](const std::string& text, Font font) {
    if (text.empty()) return;
    auto l = std::make_shared<Label>(Rect(16, y, w - 32, 0));
    l->setText(text);
    l->setFont(font);
    l->setNumberOfLines(0);
    l->setTextAlignment(TextAlignment::Center);
    l->sizeToFit();
    l->setFrame(Rect(16, y, w - 32, l->height()));
    box_->addSubview(l);
    // Worked height: a 21-point title, no message, no fields and two actions give y = 20, then 45
    // after the title, 57 after the gap and 101 after the button row, so the box is 101 high.
    y += l->height() + 4;
  };
  addText(title(), Font::systemWithWeight(17, FontWeight::Semibold));
  addText(message_, Font::system(13));
  y += 12;
  for (auto& f : fields_) {
    f->setFrame(Rect(16, y, w - 32, 28));
    box_->addSubview(f);
    y += 34;
  }
  // Two actions side by side, otherwise one per row; cancel comes last when stacked.
  std::vector<std::shared_ptr<AlertAction>> order = actions_;
  bool sideBySide = order.size() == 2;
  if (!sideBySide) {
    // Moves cancel actions after the rest while keeping each group's order; with exactly two
    // actions they stay in insertion order.
    std::stable_partition(order.begin(), order.end(), [](auto& a) { return a->style() != AlertActionStyle::Cancel; });
  }
  std::weak_ptr<AlertController> weak = std::static_pointer_cast<AlertController>(weak_from_this().lock());
  auto makeButton = [&](const std::shared_ptr<AlertAction>& a, Rect r) {
    auto b = Button::make(ButtonType::System, r);
    b->setTitle(a->title());
    b->titleLabel()->setFont(a->style() == AlertActionStyle::Cancel ? Font::systemWithWeight(17, FontWeight::Semibold)
                                                                     : Font::system(17));
    if (a->style() == AlertActionStyle::Destructive) b->setTitleColor(Color::rgba(1, 0.231, 0.188));
    b->setEnabled(a->isEnabled());
    b->setBorderWidth(0.5);
    b->setBorderColor(Color::white(0.8));
    // Weak references avoid a cycle from the button's target back to the alert and the action.
    std::weak_ptr<AlertAction> wa = a;
    b->addTarget(
        [weak, wa](Control&) {
          auto self = weak.lock();
          auto action = wa.lock();
          if (self && action) self->chooseAction(action);
        },
        kControlEventTouchUpInside);
    box_->addSubview(b);
  };
  if (sideBySide) {
    makeButton(order[0], Rect(0, y, w / 2, 44));
    makeButton(order[1], Rect(w / 2, y, w / 2, 44));
    y += 44;
  } else {
    for (auto& a : order) {
      makeButton(a, Rect(0, y, w, 44));
      y += 44;
    }
  }
  // Centres the box in the view; by now y holds the box's full height.
  box_->setFrame(Rect((v->width() - w) / 2, (v->height() - y) / 2, w, y));
  v->addSubview(box_);
}

}  // namespace zentu::ui
