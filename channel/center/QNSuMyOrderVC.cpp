/*
 * Supplies the player's own bookings path for the list request; everything else on the screen
 * comes from QNSuOrderVC.
 */
#include "channel/center/QNSuMyOrderVC.h"

#include "channel/core/QNEndpoints.h"

namespace zentu {

std::string QNSuMyOrderVC::listPath() const { return SuUserMyOrderURL; }

}  // namespace zentu
