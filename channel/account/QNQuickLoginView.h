// QNQuickLoginView: the one-tap login page: its button hands the player to the
// channel's box app ("drelBox://quickLogin&<game id>"), which signs in and
// comes back to the game through the channel's return address; without the
// box app the browser opens its download page ("<box page>?ag=<channel id>").
// Main-queue only.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class Button;
}

class QNQuickLoginView : public ui::View {
 public:
  static std::shared_ptr<QNQuickLoginView> create();
  void doBtnClick();
  std::shared_ptr<ui::Button> button() const { return button_; }

 private:
  void build();
  std::shared_ptr<ui::Button> button_;
};

}  // namespace zentu
