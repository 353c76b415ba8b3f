/*
 * Tests the shared Application. A URL can be opened if its scheme is http or https, or if the
 * scheme is in the device profile's installedAppSchemes. Matching ignores case. Every opening
 * result, handler call and photo-save error is queued on the MainQueue, not delivered inside the
 * call. So each asynchronous check looks once before and once after
 * MainQueue::main().runUntilIdle(). The tests also check the opened-URL records, the order of
 * lifecycle notifications, the pasteboard and photo saving into the runtime's data folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "tests/platform/PlatformTestUtil.h"

using namespace zentu;
using zentu::testing::LogCapture;
using zentu::testing::readAll;

namespace {

const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

}  // namespace

TEST(Application, WebAddressesAndInstalledAppsCanBeOpened) {
  auto& app = Application::shared();
  EXPECT_TRUE(app.canOpenURL("https://example.com/pay"));
  EXPECT_TRUE(app.canOpenURL("HTTP://example.com"));
  EXPECT_FALSE(app.canOpenURL("weixin://wap/pay?x=1"));
  EXPECT_FALSE(app.canOpenURL("drelBox://"));
  // Text with no scheme, an empty string and an empty scheme are all refused.
  EXPECT_FALSE(app.canOpenURL("not a url"));
  EXPECT_FALSE(app.canOpenURL(""));
  EXPECT_FALSE(app.canOpenURL("://nothing"));
  // Editing the profile changes the answers of the same Application object, so installed schemes
  // are read from the profile when canOpenURL is asked, not fixed earlier.
  Device::current().mutableProfile().installedAppSchemes = {"weixin", "drelBox"};
  EXPECT_TRUE(app.canOpenURL("weixin://wap/pay?x=1"));
  EXPECT_TRUE(app.canOpenURL("drelbox://ZOL_QUICK"));
  EXPECT_FALSE(app.canOpenURL("alipay://"));
}

TEST(Application, OpeningRecordsTheUrlAndAnswersLaterOnTheMainQueue) {
  auto& app = Application::shared();
  std::vector<bool> answers;
  EXPECT_TRUE(app.openURL("https://example.com/a", [&](bool ok) { answers.push_back(ok); }));
  // The refusal comes back at once as the return value, but the completion still waits for the
  // queue. There it answers false, after the first URL's true, in call order.
  EXPECT_FALSE(app.openURL("alipay://pay", [&](bool ok) { answers.push_back(ok); }));
  EXPECT_TRUE(answers.empty());  // not inside the call
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  // A refused URL is not recorded as opened.
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"https://example.com/a"});
  EXPECT_EQ(app.browserURLs(), std::vector<std::string>{"https://example.com/a"});
}

TEST(Application, AnInstalledAppsHandlerGetsTheUrlsOfItsScheme) {
  auto& app = Application::shared();
  Device::current().mutableProfile().installedAppSchemes = {"drelBox", "weixin"};
  std::vector<std::string> box, wechat;
  app.setURLHandler("drelBox", [&](const std::string& url) { box.push_back(url); });
  app.setURLHandler("weixin", [&](const std::string& url) { wechat.push_back(url); });
  EXPECT_TRUE(app.openURL("drelBox://login?game=1"));
  EXPECT_TRUE(app.openURL("weixin://pay"));
  EXPECT_TRUE(app.openURL("https://example.com"));
  // Handlers are deferred in the same way as completions.
  EXPECT_TRUE(box.empty());
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(box, std::vector<std::string>{"drelBox://login?game=1"});
  EXPECT_EQ(wechat, std::vector<std::string>{"weixin://pay"});
  // openedURLs keeps every accepted URL in call order. browserURLs keeps only the web one, because
  // the app-scheme URLs went to their handlers.
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"drelBox://login?game=1", "weixin://pay", "https://example.com"}));
  EXPECT_EQ(app.browserURLs(), std::vector<std::string>{"https://example.com"});

  // A handler for an app that is not installed is never called.
  std::vector<std::string> ali;
  app.setURLHandler("alipay", [&](const std::string& url) { ali.push_back(url); });
  // Registering a handler does not make a scheme openable; only the installed list does.
  EXPECT_FALSE(app.openURL("alipay://pay"));
  MainQueue::main().runUntilIdle();
  EXPECT_TRUE(ali.empty());
}

TEST(Application, TheWorldResetForgetsOpenedUrls) {
  Application::shared().openURL("https://example.com");
  // After the reset, shared() shows none of the earlier world's records.
  Runtime::resetForTests();
  EXPECT_TRUE(Application::shared().openedURLs().empty());
}

TEST(Application, LifecycleNotificationsArePostedInTheOrderTheOsPostsThem) {
  std::vector<std::string> names;
  ScopedObserver all("", [&](const Notification& n) { names.push_back(n.name); });
  auto& app = Application::shared();
  EXPECT_EQ(app.applicationState(), Application::State::kActive);
  app.enterBackground();
  EXPECT_EQ(app.applicationState(), Application::State::kBackground);
  app.enterBackground();  // already there: nothing
  app.enterForeground();
  EXPECT_EQ(app.applicationState(), Application::State::kActive);
  // Going to the background posts will-resign-active and then did-enter-background. Coming back
  // posts will-enter-foreground and then did-become-active.
  EXPECT_EQ(names, (std::vector<std::string>{kApplicationWillResignActiveNotification,
                                             kApplicationDidEnterBackgroundNotification,
                                             kApplicationWillEnterForegroundNotification,
                                             kApplicationDidBecomeActiveNotification}));
}

TEST(Application, TheGeneralPasteboardHoldsText) {
  auto& app = Application::shared();
  // The pasteboard starts empty in a fresh world.
  EXPECT_EQ(app.pasteboardString(), "");
  // Non-ASCII UTF-8 text comes back unchanged.
  app.setPasteboardString("账号: player1");
  EXPECT_EQ(app.pasteboardString(), "账号: player1");
}

TEST(Application, SavingAPhotoWritesAPngIntoThePhotosFolder) {
  auto& app = Application::shared();
  std::vector<std::string> errors;
  app.saveImageToPhotoAlbum(kPng, [&](const std::string& error) { errors.push_back(error); });
  // Extra bytes after kPng do not make the save fail.
  app.saveImageToPhotoAlbum(kPng + "more", [&](const std::string& error) { errors.push_back(error); });
  EXPECT_TRUE(errors.empty());
  MainQueue::main().runUntilIdle();
  // An empty error string means the save succeeded.
  EXPECT_EQ(errors, (std::vector<std::string>{"", ""}));
  const auto photos = app.savedPhotos();
  ASSERT_EQ(photos.size(), 2u);
  // Saved files are numbered from IMG_0001 in save order, with four digits.
  EXPECT_EQ(photos[0], Runtime::dataFolder() + "/Photos/IMG_0001.png");
  EXPECT_EQ(photos[1], Runtime::dataFolder() + "/Photos/IMG_0002.png");
  EXPECT_EQ(readAll(photos[0]), kPng);
}

TEST(Application, SavingAPhotoIsRefusedWhenTheProfileDeniesAccess) {
  // Denied access is reported as an error through the same queued callback, is written to the log,
  // and leaves no file.
  Device::current().mutableProfile().photoLibraryAccess = false;
  LogCapture log;
  std::string error = "not called";
  Application::shared().saveImageToPhotoAlbum(kPng, [&](const std::string& e) { error = e; });
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(error, Application::kPhotoAccessDeniedError);
  EXPECT_TRUE(Application::shared().savedPhotos().empty());
  EXPECT_TRUE(log.contains(Application::kPhotoAccessDeniedError));
}

TEST(Application, BytesThatAreNotAPngAreNotSaved) {
  std::string error;
  Application::shared().saveImageToPhotoAlbum("GIF89a", [&](const std::string& e) { error = e; });
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(error, Application::kNotAPngError);
  EXPECT_TRUE(Application::shared().savedPhotos().empty());
}
