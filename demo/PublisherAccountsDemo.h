// The sample game's second mode (zentu-demo --publisher-accounts): a player,
// scripted, goes through the outer layer's own views against the publisher
// server: signs in on the login card, verifies the real name on the real-name
// card and pays an order with platform coin on the pay sheet. Prints each step.
#pragma once

#include <string>

namespace zentu::demo {

// Runs the main queue until the script ends; returns the exit code (0 when
// every step succeeded). An empty publisher address keeps the configured one.
int runPublisherAccounts(const std::string& publisherUrl, const std::string& password, double timeoutSeconds);

}  // namespace zentu::demo
