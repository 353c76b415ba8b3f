/*
 * Creates the opened-comment header at the given frame, with its subviews already built.
 */
#include "channel/center/QNPingTwoHead.h"

namespace zentu {

std::shared_ptr<QNPingTwoHead> QNPingTwoHead::make(ui::Rect frame) {
  auto head = std::make_shared<QNPingTwoHead>();
  head->setFrame(frame);
  head->setModel(nullptr);  // builds the subviews
  return head;
}

}  // namespace zentu
