// QNSuRzView: the real-name form without a way to skip it: its close button is
// always hidden. After an accepted verification it calls rzBlock once and
// closes (closing does not call rzBlock again, so the caller acts once).
// Main-queue only.
#pragma once

#include "channel/account/QNLoginRzView.h"

namespace zentu {

class QNSuRzView : public QNLoginRzView {
 public:
  static std::shared_ptr<QNSuRzView> create();
  void setLoginData(std::shared_ptr<LoginResult> loginData) override;
};

}  // namespace zentu
