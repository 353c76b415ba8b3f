/*
 * Returns the QNScreenLinks instance that Singleton<QNScreenLinks> keeps.
 */
#include "channel/ui/QNScreenLinks.h"

#include "platform/Singleton.h"

namespace zentu {

QNScreenLinks& QNScreenLinks::shared() { return Singleton<QNScreenLinks>::instance(); }

}  // namespace zentu
