/*
 * Marks the base real-name form as forced when it is created, and again after every setLoginData
 * call, which runs the base version first.
 */
#include "channel/account/QNSuRzView.h"

namespace zentu {

std::shared_ptr<QNSuRzView> QNSuRzView::create() {
  auto view = std::make_shared<QNSuRzView>();
  view->build();
  view->setForced(true);
  return view;
}

void QNSuRzView::setLoginData(std::shared_ptr<LoginResult> loginData) {
  QNLoginRzView::setLoginData(std::move(loginData));
  setForced(true);
}

}  // namespace zentu
