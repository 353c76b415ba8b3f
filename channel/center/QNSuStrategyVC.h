// QNSuStrategyVC: the user centre's "攻略" tab: the game guides (QNStrategyVC)
// and the game's comment board (QNPingVC) as the pages "攻略" and "评论" of a
// QNSuPagerVC.
// Main-queue only; owned by its navigation controller.
#pragma once

#include "channel/center/QNSuPagerVC.h"

namespace zentu {

class QNSuStrategyVC : public QNSuPagerVC {
 public:
  QNSuStrategyVC();
};

}  // namespace zentu
