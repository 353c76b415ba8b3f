// The test driver's own helpers: taps by tag across windows and screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/driver/TestDriver.h"
#include "tests/platform/ui/PageFixture.h"

using namespace zentu;
using namespace zentu::ui;

namespace {
// Points the screenshot folder at a fresh temporary one for the test.
struct ScreenshotFolder {
  // A fixed folder under the system temporary directory, removed before and after the test.
  std::string dir = (std::filesystem::temp_directory_path() / "zentu-driver-shots").string();
  // Any value the variable had before the test, which the destructor puts back.
  std::string saved;
  // Tells the destructor whether to restore the old value or unset the variable.
  bool had = false;
  ScreenshotFolder() {
    if (const char* v = std::getenv("ZENTU_SCREENSHOT_DIR")) {
      had = true;
      saved = v;
    }
    // Removing the folder first means no file left by an earlier run can satisfy the checks.
    std::filesystem::remove_all(dir);
    ::setenv("ZENTU_SCREENSHOT_DIR", dir.c_str(), 1);
  }
  // Restores the environment so later tests see the screenshot folder they started with.
  ~ScreenshotFolder() {
    if (had) {
      ::setenv("ZENTU_SCREENSHOT_DIR", saved.c_str(), 1);
    } else {
      ::unsetenv("ZENTU_SCREENSHOT_DIR");
    }
    std::filesystem::remove_all(dir);
  }
};
}  // namespace

using Driver = PageFixture;

// The overlay at level normal + 30 is searched before the page. Once it is hidden, its button no
// longer counts and the page's button with the same tag gets the tap.
TEST_F(Driver, TapTagGoesToTheFrontMostVisibleViewWithTheTag) {
  int back = 0, front = 0;
  auto backButton = Button::make(ButtonType::System, Rect(0, 0, 100, 44));
  backButton->setTag(7);
  backButton->addTarget([&](Control&) { ++back; }, kControlEventTouchUpInside);
  page()->addSubview(backButton);
  auto overlay = Window::create();
  overlay->setWindowLevel(kWindowLevelNormal + 30);
  auto frontButton = Button::make(ButtonType::System, Rect(0, 0, 100, 44));
  frontButton->setTag(7);
  frontButton->addTarget([&](Control&) { ++front; }, kControlEventTouchUpInside);
  overlay->addSubview(frontButton);
  overlay->makeKeyAndVisible();
  ASSERT_TRUE(driver::tapTag(7));
  overlay->setHidden(true);
  ASSERT_TRUE(driver::tapTag(7));
  EXPECT_EQ(front, 1);
  EXPECT_EQ(back, 1);
  // No view has tag 8, so tapTag reports false.
  EXPECT_FALSE(driver::tapTag(8));
}

// Screenshots go to the folder named by ZENTU_SCREENSHOT_DIR, with unsafe characters in names
// replaced.
TEST_F(Driver, ScreenshotsAreWholeScreenPngsNamedByTestInTheChosenFolder) {
  ScreenshotFolder folder;
  page()->setBackgroundColor(Color::red());
  EXPECT_EQ(driver::screenshotDirectory(), folder.dir);
  std::string named = driver::screenshot("登录/step 1");
  // Each byte of the non-ASCII name becomes "_", and the slash and space become "_" too: "登录" is 6
  // UTF-8 bytes, so the file is six underscores then "_step_1.png".
  EXPECT_EQ(named, folder.dir + "/" + std::string(std::string("登录").size(), '_') + "_step_1.png");
  std::string ofTest = driver::screenshotOfTest("after");
  // screenshotOfTest names the file "Fixture.Test-suffix.png" from the running gtest test.
  EXPECT_EQ(ofTest, folder.dir + "/Driver.ScreenshotsAreWholeScreenPngsNamedByTestInTheChosenFolder-after.png");
  auto image = Image::fromFile(ofTest);
  ASSERT_TRUE(image);
  // Two pixels per point, whatever the device's scale: small files that still read well.
  EXPECT_EQ(image->pixelWidth(), static_cast<int>(Screen::bounds().width() * 2));
  EXPECT_EQ(image->pixelHeight(), static_cast<int>(Screen::bounds().height() * 2));
  Color c = image->pixel(10, 10);
  // A pixel at (10, 10) shows the red page background.
  EXPECT_GT(c.r, 0.9);
  EXPECT_LT(c.g, 0.1);
}
