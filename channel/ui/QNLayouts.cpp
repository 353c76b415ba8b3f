/*
 * Registers the user-centre web controller under kSuTabBarVC exactly once per process, guarded by
 * std::call_once.
 */
#include "channel/ui/QNLayouts.h"

#include <mutex>

#include "channel/ui/QNSuWebVC.h"

namespace zentu {

void QNLayouts::registerSharedLayouts() {
  static std::once_flag once;
  std::call_once(once, [] { registerController<QNSuWebVC>(kSuTabBarVC, "QNSuWebVC"); });
}

}  // namespace zentu
