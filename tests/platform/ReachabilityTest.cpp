/*
 * Tests Reachability: which host strings forHostName accepts, how currentStatus and realStatus
 * answer, and how the notifier polls on MainQueue.
 * Device::current().mutableProfile().forcedReachability overrides the answer when set, and most
 * tests set it to drive a status. By the test names, 0 means not reachable, 2 reachable over
 * Wi-Fi, and 3 to 5 the cellular kinds. The notifier tests step the main queue with runUntilIdle
 * and advance, so a poll happens only when the test moves the queue's clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/MainQueue.h"
#include "platform/Reachability.h"
#include "platform/Runtime.h"

using namespace zentu;

TEST(Reachability, OnlyHostNamesAndAddressesAreAccepted) {
  // Accepted forms include plain and bracketed IPv6 loopback, a trailing dot, and labels with
  // hyphens, underscores and digits.
  for (const char* good : {"localhost", "127.0.0.1", "::1", "[::1]", "example.com", "example.com.", "a-b_c.d9.invalid",
                           "sdk.zentu.local"}) {
    EXPECT_NE(Reachability::forHostName(good), nullptr) << good;
  }
  // Refused: empty, a space, an empty label, a scheme or path, an embedded NUL, a 64-character
  // label (one past the 63 a DNS label may hold), a lone dot and a port suffix.
  for (std::string bad : {std::string(""), std::string("has space.com"), std::string("a..b"), std::string(".lead"),
                          std::string("http://example.com"), std::string("example.com/path"), std::string("a\0b", 3),
                          std::string(64, 'x') + ".com", std::string("."), std::string("host:80")}) {
    EXPECT_EQ(Reachability::forHostName(bad), nullptr) << bad;
  }
  EXPECT_NE(Reachability::forInternetConnection(), nullptr);
}

TEST(Reachability, TheProfileForcesEveryStatus) {
  auto r = Reachability::forHostName("sdk.example.com");
  ASSERT_NE(r, nullptr);
  for (int status : {0, 2, 3, 4, 5}) {
    Device::current().mutableProfile().forcedReachability = status;
    // Each forced status comes back unchanged from currentStatus.
    EXPECT_EQ(r->currentStatus(), status);
  }
}

TEST(Reachability, ForcedCellularNeedsReachableOnWWAN) {
  auto r = Reachability::forHostName("sdk.example.com");
  // With reachableOnWWAN false, every forced cellular status reads as 0, while the Wi-Fi status 2
  // still passes.
  r->reachableOnWWAN = false;
  for (int status : {3, 4, 5}) {
    Device::current().mutableProfile().forcedReachability = status;
    EXPECT_EQ(r->currentStatus(), 0) << status;
  }
  Device::current().mutableProfile().forcedReachability = 2;
  EXPECT_EQ(r->currentStatus(), 2);
}

TEST(Reachability, CellularKindsFollowTheRadioTechnology) {
  // Radio names map to three cellular levels. An empty name gets the lowest, 3.
  EXPECT_EQ(Reachability::cellularStatusForRadio("LTE"), 5);
  EXPECT_EQ(Reachability::cellularStatusForRadio("GPRS"), 3);
  EXPECT_EQ(Reachability::cellularStatusForRadio("Edge"), 3);
  EXPECT_EQ(Reachability::cellularStatusForRadio(""), 3);
  EXPECT_EQ(Reachability::cellularStatusForRadio("WCDMA"), 4);
  EXPECT_EQ(Reachability::cellularStatusForRadio("NR"), 4);
}

TEST(Reachability, TheLoopbackIsReachableOverWiFi) {
  // Loopback names answer 2 with no forced status, regardless of letter case and for subdomains of
  // localhost.
  for (const char* host : {"127.0.0.1", "localhost", "LOCALHOST", "sandbox.localhost"}) {
    auto r = Reachability::forHostName(host);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->currentStatus(), 2) << host;
  }
  EXPECT_EQ(Reachability::realStatus("127.0.0.1"), 2);
}

TEST(Reachability, AnUnresolvableNameIsNotReachableAndAnswersAtOnce) {
  auto r = Reachability::forHostName("no-such-host.invalid");
  ASSERT_NE(r, nullptr);
  const auto start = std::chrono::steady_clock::now();
  // The unresolvable name must fail well under kResolveTimeoutSeconds, for both the instance and
  // realStatus.
  EXPECT_EQ(r->currentStatus(), 0);
  EXPECT_EQ(Reachability::realStatus("no-such-host.invalid"), 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, Reachability::kResolveTimeoutSeconds);
}

TEST(Reachability, TheInternetConnectionAnswersWithoutBlocking) {
  const auto start = std::chrono::steady_clock::now();
  const int status = Reachability::forInternetConnection()->currentStatus();
  // Unforced, the real answer depends on the machine, but it must be 0 or 2 and come within a
  // second.
  EXPECT_TRUE(status == 0 || status == 2) << status;
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  Device::current().mutableProfile().forcedReachability = 0;
  // A forced 0 then overrides the real answer.
  EXPECT_EQ(Reachability::forInternetConnection()->currentStatus(), 0);
}

TEST(Reachability, TheNotifierReportsChangesOfAForcedStatusOnTheMainQueue) {
  Device::current().mutableProfile().forcedReachability = 0;
  auto r = Reachability::forHostName("sdk.example.com");
  std::vector<int> seen;
  // startNotifier returns true once polling starts. The callback runs only when the main queue is
  // driven.
  ASSERT_TRUE(r->startNotifier([&](int status) { seen.push_back(status); }));
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(seen, std::vector<int>{0});  // the first poll reports at once

  // Three seconds pass with the same status, so no new call.
  MainQueue::main().advance(3);
  EXPECT_EQ(seen, std::vector<int>{0});  // no change, no call

  Device::current().mutableProfile().forcedReachability = 2;  // the game comes online
  // Changing the profile alone does nothing until the next poll, one kPollIntervalSeconds later.
  MainQueue::main().advance(Reachability::kPollIntervalSeconds);
  EXPECT_EQ(seen, (std::vector<int>{0, 2}));

  Device::current().mutableProfile().forcedReachability = 5;
  MainQueue::main().advance(Reachability::kPollIntervalSeconds);
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 5}));

  // After stopNotifier, the change to 0 is never reported and no poll is left queued.
  r->stopNotifier();
  Device::current().mutableProfile().forcedReachability = 0;
  MainQueue::main().advance(5);
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(MainQueue::main().pendingCount(), 0u);
}

TEST(Reachability, TheNotifierRunsTheRealCheckOffTheMainQueue) {
  auto r = Reachability::forHostName("127.0.0.1");
  int seen = -1;
  ASSERT_TRUE(r->startNotifier([&](int status) { seen = status; }));
  // With no forced status, the real check's result arrives back on the main queue. runUntil drives
  // the queue until the callback has run, for at most 5 seconds.
  EXPECT_TRUE(MainQueue::main().runUntil([&] { return seen != -1; }, 5));
  EXPECT_EQ(seen, 2);
}

TEST(Reachability, ACallbackMayReleaseItsReachability) {
  Device::current().mutableProfile().forcedReachability = 2;
  auto r = Reachability::forHostName("sdk.example.com");
  int calls = 0;
  // The callback drops the last shared_ptr to its own Reachability while it runs.
  r->startNotifier([&](int) {
    ++calls;
    r.reset();
  });
  MainQueue::main().runUntilIdle();
  Device::current().mutableProfile().forcedReachability = 0;
  // The status changes to 0 but calls stays 1, so releasing the object ended its polling.
  MainQueue::main().advance(5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r, nullptr);
  // startNotifier with an empty callback returns false.
  EXPECT_FALSE(Reachability::forHostName("x.invalid")->startNotifier({}));
}
