// Every group of paths registers itself here. A new group is a source file
// with a registrar function, listed once in routeGroups() (Routes.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace zentu::sandbox {

class Sandbox;

using RouteRegistrar = void (*)(Sandbox&);

struct RouteGroup {
  const char* name;
  RouteRegistrar registrar;
  // Called after the seed accounts exist (reset included); may be null.
  RouteRegistrar seed;
};

const std::vector<RouteGroup>& routeGroups();

// The groups of this part of the sandbox.
void registerPublisherRoutes(Sandbox& sandbox);
void registerMiniRoutes(Sandbox& sandbox);
void registerChannelAccountRoutes(Sandbox& sandbox);
void registerSubAccountRoutes(Sandbox& sandbox);
void registerChannelInfoRoutes(Sandbox& sandbox);
void registerAdminRoutes(Sandbox& sandbox);
void registerConsoleRoutes(Sandbox& sandbox);

// Payments, the simulated payment apps' endpoints, the user centre's content
// and the payment console.
void registerPayRoutes(Sandbox& sandbox);
// The WeChat app's answer for a mini (publisher-account) H5 order: pays or
// cancels it unless it is already paid; nothing when no such order exists.
std::optional<Value> miniWeixinApp(Sandbox& sandbox, const std::string& prepayId, bool pay);
void registerCenterRoutes(Sandbox& sandbox);
void registerPayConsoleRoutes(Sandbox& sandbox);
void registerStaticImageRoutes(Sandbox& sandbox);
// Seed data of those groups: balances, bills and coupons; the user centre's content.
void seedPayData(Sandbox& sandbox);
void seedCenterContent(Sandbox& sandbox);

// Seed data: the published test accounts.
void seedAccounts(Sandbox& sandbox);
void seedMiniAccounts(Sandbox& sandbox);

}  // namespace zentu::sandbox
