/*
 * Wraps a root controller in the channel navigation controller and sets it to present full screen.
 */
#include "channel/pay/QNBaseNav.h"

namespace zentu {

QNBaseNav::QNBaseNav(std::shared_ptr<ui::ViewController> root) : QNNavigationController(std::move(root)) {
  setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
}

std::shared_ptr<QNBaseNav> QNBaseNav::make(std::shared_ptr<ui::ViewController> root) {
  return std::make_shared<QNBaseNav>(std::move(root));
}

}  // namespace zentu
