// QNSuWelfareVC: the user centre's "福利" tab: welfare (QNWelfareVC),
// activities (QNActivityVC), gift codes (QNGiftVC) and server openings
// (QNServerVC) as pages of a QNSuPagerVC.
// Main-queue only; owned by its navigation controller.
#pragma once

#include "channel/center/QNSuPagerVC.h"

namespace zentu {

class QNSuWelfareVC : public QNSuPagerVC {
 public:
  QNSuWelfareVC();
};

}  // namespace zentu
