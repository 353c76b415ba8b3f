/*
 * Places a button's image above its title by offsetting both edge insets by each other's size plus
 * kSpacing.
 */
#include "channel/ui/PyxImageTitleBtn.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zentu {

std::shared_ptr<PyxImageTitleBtn> PyxImageTitleBtn::make(ui::Rect frame) {
  return std::make_shared<PyxImageTitleBtn>(ui::ButtonType::Custom, frame);
}

void PyxImageTitleBtn::awakeFromNib() {
  // Forces layout first, so the image view's frame has its real size before it is read.
  layoutIfNeeded();
  const ui::Size image = imageView()->frame().size;
  const ui::Size title = titleLabel()->intrinsicContentSize();
  setTitleEdgeInsets(ui::EdgeInsets{0, -image.width, -(image.height + kSpacing), 0});
  setImageEdgeInsets(ui::EdgeInsets{-(title.height + kSpacing), 0, 0, -title.width});
}

}  // namespace zentu
