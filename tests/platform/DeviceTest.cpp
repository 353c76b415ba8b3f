/*
 * Tests Device::current() and its per-world DeviceProfile. A reset restores the default profile.
 * machine() comes from uname unless the profile overrides it. The vendor identifier is an
 * upper-case UUID made on first use and stored under the data folder. It is kept across a reset on
 * the same folder, replaced when the stored text is not a UUID, and upper-cased when read.
 * Tracking authorization is answered later on the MainQueue from the profile's answer. Once
 * answered, the stored status is kept, and a reset discards any queued answer.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <regex>
#include <string>
#include <thread>

#include "platform/Device.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "tests/platform/PlatformTestUtil.h"

using namespace zentu;
using zentu::testing::LogCapture;
using zentu::testing::readAll;
using zentu::testing::writeAll;

namespace {

bool isUpperUuid(const std::string& text) {
  // The anchors require the whole text to be 8-4-4-4-12 upper-case hex, so a lower-case UUID
  // fails.
  static const std::regex pattern("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
  return std::regex_match(text, pattern);
}

}  // namespace

TEST(Device, TheDefaultProfileIsThePublishedTestDevice) {
  Device& d = Device::current();
  EXPECT_EQ(d.advertisingIdentifier(), "6D92078A-8246-4BA4-AE5B-76104861E7DC");
  EXPECT_FALSE(d.isAdvertisingTrackingEnabled());
  EXPECT_EQ(d.systemVersion(), "16.4");
  // The status is 0 before any request.
  EXPECT_EQ(d.trackingAuthorizationStatus(), 0);
  EXPECT_TRUE(d.profile().installedAppSchemes.empty());
  EXPECT_TRUE(d.profile().photoLibraryAccess);
  EXPECT_EQ(d.profile().forcedReachability, -1);
}

TEST(Device, TheProfileIsPerWorld) {
  Device::current().mutableProfile().systemVersion = "13.7";
  Device::current().mutableProfile().advertisingTrackingEnabled = true;
  EXPECT_EQ(Device::current().systemVersion(), "13.7");
  Runtime::resetForTests();
  EXPECT_EQ(Device::current().systemVersion(), "16.4");
  EXPECT_FALSE(Device::current().isAdvertisingTrackingEnabled());
  DeviceProfile p;
  p.advertisingIdentifier = "00000000-0000-0000-0000-000000000001";
  // setProfile replaces the whole profile, not single fields.
  Device::current().setProfile(p);
  EXPECT_EQ(Device::current().advertisingIdentifier(), "00000000-0000-0000-0000-000000000001");
}

TEST(Device, MachineIsTheRunningSystemsUnameUnlessTheProfileSaysOtherwise) {
  // The empty braces zero the struct before uname fills it.
  struct utsname name {};
  ASSERT_EQ(::uname(&name), 0);
  EXPECT_EQ(Device::current().machine(), name.machine);
#if defined(__x86_64__)
  EXPECT_EQ(Device::current().machine(), "x86_64");
#endif
  Device::current().mutableProfile().machine = "iPhone11,8";
  EXPECT_EQ(Device::current().machine(), "iPhone11,8");
}

TEST(Device, TheVendorIdentifierIsAnUpperCaseUuidMadeOnceAndPersisted) {
  const std::string id = Device::current().identifierForVendor();
  EXPECT_TRUE(isUpperUuid(id)) << id;
  EXPECT_EQ(Device::current().identifierForVendor(), id);
  EXPECT_NE(readAll(Runtime::dataFolder() + "/Device/identifierForVendor").find(id), std::string::npos);

  // A restart on the same data folder: same identifier.
  const std::string folder = Runtime::dataFolder();
  // The reset keeps the same data folder, so the stored identifier is read back instead of a new
  // one being made.
  Runtime::resetForTests({.dataFolder = folder, .manualClock = true});
  EXPECT_EQ(Device::current().identifierForVendor(), id);

  // Another data folder (a reinstall): another identifier.
  Runtime::resetForTests();
  const std::string other = Device::current().identifierForVendor();
  EXPECT_TRUE(isUpperUuid(other));
  EXPECT_NE(other, id);
}

TEST(Device, AStoredVendorIdentifierThatIsNotAUuidIsReplaced) {
  const std::string path = Runtime::dataFolder() + "/Device/identifierForVendor";
  // This text is not a UUID. It is logged, replaced with a new identifier, and the replacement is
  // written back to the file.
  writeAll(path, "garbage");
  LogCapture log;
  const std::string id = Device::current().identifierForVendor();
  EXPECT_TRUE(isUpperUuid(id));
  EXPECT_TRUE(log.contains("not a UUID")) << log.joined();
  EXPECT_NE(readAll(path).find(id), std::string::npos);

  // A lower-case stored one is read as upper case.
  Runtime::resetForTests();
  // Stored lower-case text with a trailing newline is trimmed and upper-cased on read.
  writeAll(Runtime::dataFolder() + "/Device/identifierForVendor", "6d92078a-8246-4ba4-ae5b-76104861e7dc\n");
  EXPECT_EQ(Device::current().identifierForVendor(), "6D92078A-8246-4BA4-AE5B-76104861E7DC");
}

TEST(Device, TrackingAuthorizationIsAnsweredLaterOnTheMainQueue) {
  Device& d = Device::current();
  d.mutableProfile().trackingAuthorizationAnswer = 3;
  int answered = -1;
  std::thread::id answeredOn;
  d.requestTrackingAuthorization([&](int status) {
    answered = status;
    answeredOn = std::this_thread::get_id();
  });
  EXPECT_EQ(answered, -1);  // not inside the call
  // The status stays 0 until the queued answer runs.
  EXPECT_EQ(d.trackingAuthorizationStatus(), 0);
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(answered, 3);
  // The callback runs on the thread that drains the main queue, which is the test thread here.
  EXPECT_EQ(answeredOn, std::this_thread::get_id());
  EXPECT_EQ(d.trackingAuthorizationStatus(), 3);
}

TEST(Device, EachProfileAnswerBecomesTheStatus) {
  for (int answer : {0, 1, 2, 3}) {
    Runtime::resetForTests();
    Device::current().mutableProfile().trackingAuthorizationAnswer = answer;
    int got = -1;
    Device::current().requestTrackingAuthorization([&](int status) { got = status; });
    MainQueue::main().runUntilIdle();
    EXPECT_EQ(got, answer);
    EXPECT_EQ(Device::current().trackingAuthorizationStatus(), answer);
  }
}

TEST(Device, OnceDeterminedTheStatusIsAnsweredWithoutAskingAgain) {
  Device& d = Device::current();
  d.mutableProfile().trackingAuthorizationAnswer = 2;
  // An empty callback is allowed, and the answer is still stored.
  d.requestTrackingAuthorization({});
  MainQueue::main().runUntilIdle();
  d.mutableProfile().trackingAuthorizationAnswer = 3;
  int got = -1;
  d.requestTrackingAuthorization([&](int status) { got = status; });
  MainQueue::main().runUntilIdle();
  // The stored 2 is returned; the profile's new answer of 3 is not consulted.
  EXPECT_EQ(got, 2);
  // The user changes it in the settings.
  d.setTrackingAuthorizationStatus(3);
  d.requestTrackingAuthorization([&](int status) { got = status; });
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(got, 3);
}

TEST(Device, AnAnswerQueuedBeforeAResetNeverRuns) {
  bool called = false;
  Device::current().requestTrackingAuthorization([&](int) { called = true; });
  // The reset drops the queued callback, so draining afterwards never runs it, and the new world's
  // status is still 0.
  Runtime::resetForTests();
  MainQueue::main().runUntilIdle();
  EXPECT_FALSE(called);
  EXPECT_EQ(Device::current().trackingAuthorizationStatus(), 0);
}
