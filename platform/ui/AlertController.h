// AlertController: a title, a message, text fields and actions (default,
// cancel, destructive), shown by presenting it. Choosing an action dismisses
// the alert and then runs the action's handler, as on the phone.
// Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace zentu::ui {

class TextField;
class Button;

enum class AlertActionStyle { Default, Cancel, Destructive };
enum class AlertControllerStyle { ActionSheet, Alert };

class AlertAction {
 public:
  using Handler = std::function<void(AlertAction&)>;
  static std::shared_ptr<AlertAction> make(std::string title, AlertActionStyle style, Handler handler = {});
  const std::string& title() const { return title_; }
  AlertActionStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  void run();

 private:
  std::string title_;
  AlertActionStyle style_ = AlertActionStyle::Default;
  Handler handler_;
  bool enabled_ = true;
};

class AlertController : public ViewController {
 public:
  static std::shared_ptr<AlertController> make(std::string title, std::string message,
                                               AlertControllerStyle style = AlertControllerStyle::Alert);
  AlertController();

  const std::string& message() const { return message_; }
  void setMessage(std::string m) { message_ = std::move(m); }
  AlertControllerStyle preferredStyle() const { return style_; }
  void addAction(std::shared_ptr<AlertAction> action);
  const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
  void addTextField(std::function<void(TextField&)> configure = {});
  const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }
  // What tapping the action's button does: dismiss, then the handler. False when the
  // action is not one of this alert's or is disabled.
  bool chooseAction(const std::string& title);
  bool chooseAction(const std::shared_ptr<AlertAction>& action);

  void loadView() override;
  void viewWillAppear(bool animated) override;

 private:
  void build();
  std::string message_;
  AlertControllerStyle style_ = AlertControllerStyle::Alert;
  std::vector<std::shared_ptr<AlertAction>> actions_;
  std::vector<std::shared_ptr<TextField>> fields_;
  std::shared_ptr<View> box_;
  bool chosen_ = false;
};

}  // namespace zentu::ui
