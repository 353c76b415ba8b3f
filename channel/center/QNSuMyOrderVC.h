// QNSuMyOrderVC: the player's own bookings ("我的预约",
// "Sdkhome/mybookinglist"), pushed by QNSuOrderVC; the same rows and paging,
// without the right-hand button.
//
// Main-queue only; owned by its navigation controller.
#pragma once

#include "channel/center/QNSuOrderVC.h"

namespace zentu {

class QNSuMyOrderVC : public QNSuOrderVC {
 protected:
  std::string listPath() const override;
  std::string pageTitle() const override { return kMyOrdersTitle; }
  bool showsMyOrders() const override { return false; }
};

}  // namespace zentu
