// PyxImageTitleBtn: a button that shows its image above its title, both centred,
// 5 points apart. Layouts build it and call awakeFromNib() once the image and
// title are set (as a layout file does after loading). Main-queue only.
#pragma once

#include <memory>

#include "platform/ui/Button.h"

namespace zentu {

class PyxImageTitleBtn : public ui::Button {
 public:
  static constexpr double kSpacing = 5;

  using ui::Button::Button;
  static std::shared_ptr<PyxImageTitleBtn> make(ui::Rect frame = {});

  // Stacks the image above the title: title insets (0, -image width,
  // -(image height + 5), 0), image insets (-(title height + 5), 0, 0, -title width),
  // with the image size from the image view's frame and the title size from the
  // title label's intrinsic content size.
  void awakeFromNib();
};

}  // namespace zentu
