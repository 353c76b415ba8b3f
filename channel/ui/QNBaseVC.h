// QNBaseVC: the base of the channel layer's full screens. Its navigation bar
// carries a 25 x 25 back button with the image "QN_nav_back" that calls
// popAction(): the screen is popped when its navigation stack holds more than
// one controller, otherwise the navigation controller (or the screen itself,
// when it has none) is dismissed. Screens override popAction() to close in
// their own way. Also offers hiding the navigation bar, a title with an image
// beside it, and hiding the back button.
//
// Owned by std::shared_ptr (its navigation controller or presenter owns it);
// the button's action holds the screen weakly. Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace zentu {
namespace ui {
class Button;
}

class QNBaseVC : public ui::ViewController {
 public:
  static constexpr const char* kBackImageName = "QN_nav_back";
  static constexpr double kBarButtonSize = 25;

  QNBaseVC();

  void viewDidLoad() override;

  // Back: pops this screen, or dismisses what shows it (animated).
  virtual void popAction();
  // Hides or shows the navigation bar of the navigation controller holding this screen.
  void hiddenNavBar(bool hidden);
  // A title view: the image (by name; left out when empty or missing) before the title.
  void SetBarTitleViewWithTitle(const std::string& title, const std::string& imageName);
  // Hides the back button (the bar then shows no back button at all).
  void hiddenLeftBtn();

  // Where the screen's content starts: under the navigation bar when one shows, else 0.
  double contentTop() const;

  // The back button (built on load).
  std::shared_ptr<ui::Button> leftBtn() const { return leftBtn_; }

  // A 25 x 25 bar button showing the named image; the action runs on touch-up inside.
  static std::shared_ptr<ui::Button> barButton(const std::string& imageName, std::function<void()> action);

 private:
  std::shared_ptr<ui::Button> leftBtn_;
};

}  // namespace zentu
