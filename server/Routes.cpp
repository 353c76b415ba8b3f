/*
 * Lists each route group once, in the order that create and reset follow both for registering
 * routes and for seeding.
 */
#include "server/Routes.h"

namespace zentu::sandbox {

const std::vector<RouteGroup>& routeGroups() {
  // Built once, on the first call. Seeds run top to bottom, so seedAccounts runs before
  // seedMiniAccounts, seedPayData and seedCenterContent.
  static const std::vector<RouteGroup> groups = {
      {"channel accounts", registerChannelAccountRoutes, seedAccounts},
      {"sub-accounts", registerSubAccountRoutes, nullptr},
      {"channel information and pages", registerChannelInfoRoutes, nullptr},
      {"publisher", registerPublisherRoutes, nullptr},
      {"publisher mini accounts", registerMiniRoutes, seedMiniAccounts},
      {"admin", registerAdminRoutes, nullptr},
      {"console", registerConsoleRoutes, nullptr},
      {"payments", registerPayRoutes, seedPayData},
      {"user centre", registerCenterRoutes, seedCenterContent},
      {"payment console", registerPayConsoleRoutes, nullptr},
      {"static images", registerStaticImageRoutes, nullptr},
  };
  return groups;
}

}  // namespace zentu::sandbox
