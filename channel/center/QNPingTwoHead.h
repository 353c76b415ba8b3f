// QNPingTwoHead: the opened comment above its replies (the reply page's table
// header): the comment's QNPingRow in its head style, with likes on, and
// "全部回复" under it. Its height is the model's headH. Main-queue only.
#pragma once

#include <memory>

#include "channel/center/QNPingRow.h"

namespace zentu {

class QNPingTwoHead : public QNPingRow {
 public:
  QNPingTwoHead() : QNPingRow(Style::Head, true) {}
  static std::shared_ptr<QNPingTwoHead> make(ui::Rect frame);
};

}  // namespace zentu
