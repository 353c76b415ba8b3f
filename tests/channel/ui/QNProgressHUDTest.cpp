// The progress overlay: over a view while a request runs, taking its touches, gone with one hide.
#include <gtest/gtest.h>

#include "channel/ui/QNProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"

using namespace zentu;
using namespace zentu::ui;

namespace {

// The fixture builds a 390 by 844 page with a pay button at (95, 600), 200 by 44. Each press the
// button receives counts in pays, which shows whether touches got through the overlay.
struct ProgressOverlay : ::testing::Test {
  std::shared_ptr<Window> window = Window::create();
  std::shared_ptr<View> page = std::make_shared<View>(Rect(0, 0, 390, 844));
  std::shared_ptr<Button> pay = Button::make(ButtonType::Custom, Rect(95, 600, 200, 44));
  int pays = 0;
  void SetUp() override {
    page->setBackgroundColor(Color::white(0.95));
    pay->setTitle(std::string("立即支付"));
    pay->setBackgroundColor(Color::hex("#FF8A00"));
    pay->addTarget([this](Control&) { ++pays; }, kControlEventTouchUpInside);
    page->addSubview(pay);
    window->addSubview(page);
    window->makeKeyAndVisible();
  }
};

}  // namespace

TEST_F(ProgressOverlay, CoversTheViewAndTakesItsTouchesUntilHidden) {
  auto hud = QNProgressHUD::show(page);
  ASSERT_TRUE(hud);
  // The overlay's frame equals the page's bounds, so it covers the whole page. Being the last
  // subview makes it frontmost.
  EXPECT_EQ(hud->frame(), page->bounds());
  EXPECT_EQ(page->subviews().back(), hud) << "in front of what the view holds";
  // A finger on the pay button lands on the overlay.
  driver::tapAt(pay->convertToWindow(Point{100, 22}));
  EXPECT_EQ(pays, 0);

  // hide returns true only when an overlay was there. After it, forView finds none and the same
  // tap reaches the button.
  EXPECT_TRUE(QNProgressHUD::hide(page));
  EXPECT_EQ(QNProgressHUD::forView(page), nullptr);
  driver::tapAt(pay->convertToWindow(Point{100, 22}));
  EXPECT_EQ(pays, 1);
  EXPECT_FALSE(QNProgressHUD::hide(page)) << "nothing left to hide";
}

TEST_F(ProgressOverlay, ShowingAgainReusesTheOverlaySoOneHideClearsIt) {
  auto first = QNProgressHUD::show(page, std::string("加载中..."));
  // A second show on the same view returns the existing overlay. Without text, it clears the
  // earlier message.
  auto second = QNProgressHUD::show(page);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->text(), "");
  EXPECT_FALSE(driver::findByText("加载中..."));
  QNProgressHUD::show(page, std::string("正在支付"));
  EXPECT_TRUE(driver::findByText("正在支付"));
  // Because shows reuse one overlay, a single hide removes it after three shows.
  EXPECT_TRUE(QNProgressHUD::hide(page));
  EXPECT_EQ(QNProgressHUD::forView(page), nullptr);
}

TEST_F(ProgressOverlay, NoViewShowsNothingAndLongTextIsCut) {
  EXPECT_EQ(QNProgressHUD::show(nullptr), nullptr);
  EXPECT_FALSE(QNProgressHUD::hide(nullptr));
  // 5000 characters of text are cut to under 100, and the box stays no wider than the page.
  auto hud = QNProgressHUD::show(page, std::string(5000, 'x'));
  EXPECT_LT(hud->text().size(), 100u);
  EXPECT_LE(hud->box()->width(), page->width());
}

TEST_F(ProgressOverlay, Screenshot) {
  QNProgressHUD::show(page, std::string("正在支付"));
  driver::screenshot("channel_ui_progress");
}
