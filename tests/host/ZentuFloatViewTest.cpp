// The outer floating button as a player meets it on the manual clock: where a
// drop snaps to, where it rests a second later, and what a tap does.
#include <gtest/gtest.h>

#include <string>

#include "host/ZentuFloatView.h"
#include "platform/Device.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"

namespace zentu {
namespace {

using namespace ui;

// A screen to simulate: its size in points, the top safe-area inset, and the status-bar
// orientation code handed to App.
struct Shape {
  double width, height, safeAreaTop;
  int orientation;
};
// A portrait phone with a 47-point top inset; the button's default frame on it starts at (350,
// 422), on the right edge at mid height.
const Shape kPhone{390, 844, 47, kInterfaceOrientationPortrait};

class FloatViewTest : public ::testing::Test {
 protected:
  void SetUp() override { start(kPhone); }

  // The device profile is written before the window and button exist so both lay out against this
  // shape; the button is fetched only once the game window is key and visible, since it attaches
  // to that window's root view.
  void start(const Shape& shape) {
    auto& profile = Device::current().mutableProfile();
    profile.screenWidth = shape.width;
    profile.screenHeight = shape.height;
    profile.safeAreaTop = shape.safeAreaTop;
    App::shared().setStatusBarOrientation(shape.orientation);
    game = Window::create();
    game->setBackgroundColor(Color::hex("#1B5E20"));
    game->setRootViewController(std::make_shared<ViewController>());
    auto title = std::make_shared<Label>(Rect(0, shape.height / 2 - 20, shape.width, 40));
    title->setText("GAME");
    title->setTextAlignment(TextAlignment::Center);
    title->setTextColor(Color::whiteColor());
    game->rootViewController()->view()->addSubview(title);
    game->makeKeyAndVisible();
    view = ZentuFloatView::shareInstance();
    // Counts clicks delivered to the game; a reveal must not add to it.
    view->setClickBlock([this] { ++clicks; });
  }

  // A fresh world with another screen (the old world's views go first).
  void restart(const Shape& shape) {
    view.reset();
    game.reset();
    Runtime::resetForTests();
    start(shape);
  }

  // A finger from the button's centre to the release point, lifted there.
  void dropAt(Point release) {
    Point from = view->center();
    // The path passes through the midpoint so there is a move between press and release; an ASSERT
    // failure here returns only from this helper.
    ASSERT_TRUE(driver::drag(view, {from, {(from.x + release.x) / 2, (from.y + release.y) / 2}, release}));
  }

  std::shared_ptr<Window> game;
  std::shared_ptr<ZentuFloatView> view;
  int clicks = 0;
};

// Default frame: x = 390 - 40 = 350 and y = 844 / 2 - 20 = 422. One second after showing, the
// centre moves from 370 to 390, the screen edge, leaving half of the 40-point button off screen.
TEST_F(FloatViewTest, SitsOnTheGameAtTheRightEdgeAndSlidesHalfOutAfterASecond) {
  EXPECT_EQ(view->tag(), ZentuFloatView::kTag);
  EXPECT_EQ(view->superview(), game->rootViewController()->view());
  EXPECT_EQ(view->superview()->subviews().back(), view) << "above the game's views";
  EXPECT_EQ(view->frame(), Rect(350, 422, 40, 40));
  EXPECT_EQ(view->mainBtn()->currentTitle(), "切转\n账号");
  EXPECT_DOUBLE_EQ(view->mainBtn()->alpha(), 0.8);
  EXPECT_EQ(view, ZentuFloatView::shareInstance());
  driver::screenshotOfTest("shown");

  // At 0.99 s nothing has moved; the move to rest happens at exactly one second.
  driver::advance(0.99);
  EXPECT_EQ(view->center(), Point(370, 442));
  driver::advance(0.01);
  EXPECT_EQ(view->center(), Point(390, 442));
  driver::advance(0.5);
  EXPECT_FALSE(view->hasRunningAnimations());
  driver::screenshotOfTest("resting");

  view->hideFloat();
  EXPECT_TRUE(view->isHidden());
  view->showFloat();
  EXPECT_FALSE(view->isHidden());
}

// In landscape the default place is the right edge near the top: x = 844 - 40 = 804 and y = 20,
// not mid height.
TEST_F(FloatViewTest, ALandscapePhoneWithATopInsetPutsTheButtonNearTheTop) {
  restart({844, 390, 47, kInterfaceOrientationLandscapeLeft});
  EXPECT_EQ(view->frame(), Rect(804, 20, 40, 40));
  EXPECT_TRUE(view->isRight());
  EXPECT_FALSE(view->isLeft());
}

// From (200, 420) each time, a release at x = 195, half of 390, still counts as left. Left drops
// snap the centre to x = 20 and right drops to 370, a half-width in from each edge; near the top
// or bottom y becomes 20 or 844 - 20 = 824, with 10 raised to 20 and 830 or 840 lowered to 824.
TEST_F(FloatViewTest, ADropSnapsToTheNearestSideOrCorner) {
  struct Case {
    const char* name;
    Point release;
    Point snapped;
  };
  const Case cases[] = {
      {"left, near the top", {100, 50}, {20, 20}},
      {"left, near the bottom", {100, 800}, {20, 824}},
      {"left edge, below the screen", {30, 830}, {20, 824}},
      {"left edge, middle", {30, 400}, {20, 400}},
      {"left edge, above the top", {30, 10}, {20, 20}},
      {"right, near the top", {300, 50}, {370, 20}},
      {"right, near the bottom", {300, 800}, {370, 824}},
      {"right edge, above the top", {380, 10}, {370, 20}},
      {"right edge, middle", {380, 400}, {370, 400}},
      {"right edge, below the screen", {380, 840}, {370, 824}},
      {"half way, counts as left", {195, 300}, {20, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->setCenter({200, 420});
    dropAt(c.release);
    driver::advance(ZentuFloatView::kSnapDuration);
    EXPECT_EQ(view->center(), c.snapped);
    EXPECT_DOUBLE_EQ(view->mainBtn()->alpha(), 1.0) << "a drag shows the button fully";
    driver::advance(5);  // let the rest run before the next case
  }
}

// After a drop the button holds its snapped place for just under a second, then rests and dims to
// kRestAlpha. With the 47-point inset, a top-left drop rests at (0, 40); without it, at (0, 20).
// In notched landscape, the notch side rests inward at x = 30 or 807 for y = 200 or 295, but at y
// = 300 it hides to x = 0.
TEST_F(FloatViewTest, ASecondAfterADropTheButtonRestsHalfHidden) {
  struct Case {
    const char* name;
    Shape shape;
    Point release;
    Point rest;
  };
  const Case cases[] = {
      {"left side", kPhone, {30, 400}, {0, 400}},
      {"right side", kPhone, {380, 400}, {390, 400}},
      {"top-left corner hides sideways below the notch", kPhone, {100, 50}, {0, 40}},
      {"bottom-right corner hides sideways above the home bar", kPhone, {300, 800}, {390, 804}},
      {"top-left corner without a top inset keeps its height", {390, 844, 0, 1}, {100, 50}, {0, 20}},
      {"landscape, notch on the left: inward in the middle band", {844, 390, 47, 3}, {30, 200}, {30, 200}},
      {"landscape, notch on the left: the band's edge is inside", {844, 390, 47, 3}, {30, 295}, {30, 295}},
      {"landscape, notch on the left: outside the band", {844, 390, 47, 3}, {30, 300}, {0, 300}},
      {"landscape, notch on the left: the right side is plain", {844, 390, 47, 3}, {830, 200}, {844, 200}},
      {"landscape, notch on the right: inward in the band", {844, 390, 47, 4}, {830, 200}, {807, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart(c.shape);
    // Lets the initial rest happen first so it cannot overlap the drop under test.
    driver::advance(2);
    view->setCenter({c.shape.width / 2 - 20, c.shape.height / 2});
    dropAt(c.release);
    driver::advance(0.99);
    EXPECT_DOUBLE_EQ(view->mainBtn()->alpha(), 1.0);
    EXPECT_NE(view->center(), c.rest) << "still at its snapped place";
    driver::advance(0.01);
    EXPECT_EQ(view->center(), c.rest);
    EXPECT_DOUBLE_EQ(view->mainBtn()->alpha(), ZentuFloatView::kRestAlpha);
    EXPECT_FALSE(view->isShowAll());
  }
}

// While the finger stays down the button tracks it to 370 - 100 = 270 for three seconds without
// resting; after release it snaps right to 370 and rests at 390 a second later.
TEST_F(FloatViewTest, AFingerHeldDownKeepsTheButtonFromResting) {
  driver::advance(0.5);
  ASSERT_TRUE(driver::dragBy(view, {-100, 0}, 4, /*lift=*/false));
  driver::advance(3);
  EXPECT_EQ(view->center(), Point(270, 442)) << "the button follows the finger and does not rest";
  driver::release(view);
  driver::advance(ZentuFloatView::kSnapDuration);
  EXPECT_EQ(view->center(), Point(370, 442));
  driver::advance(1);
  EXPECT_EQ(view->center(), Point(390, 442));
}

// A tap at x = 380 on the visible half only reveals the button, moving it in to 370 at full alpha;
// only a tap on the revealed button counts as a click.
TEST_F(FloatViewTest, ATapRevealsAHalfHiddenButtonAndTheNextTapClicks) {
  driver::advance(1.5);
  ASSERT_EQ(view->center(), Point(390, 442));
  ASSERT_TRUE(driver::tapAt({380, 442}));
  EXPECT_EQ(view->center(), Point(370, 442));
  EXPECT_TRUE(view->isShowAll());
  EXPECT_DOUBLE_EQ(view->mainBtn()->alpha(), 1.0);
  EXPECT_EQ(clicks, 0) << "revealing is not a click";
  driver::screenshotOfTest("revealed");

  ASSERT_TRUE(driver::tap(view->mainBtn()));
  EXPECT_EQ(clicks, 1);

  // Back to rest after a drop: half hidden on the left, a tap reveals it there.
  dropAt({30, 300});
  // The drop at (30, 300) snaps to (20, 300) and then rests at (0, 300); a tap at x = 10 reveals
  // it at 20.
  driver::advance(1.5);
  ASSERT_EQ(view->center(), Point(0, 300));
  EXPECT_FALSE(view->isShowAll());
  ASSERT_TRUE(driver::tapAt({10, 300}));
  EXPECT_EQ(view->center(), Point(20, 300));
  EXPECT_EQ(clicks, 1);
  ASSERT_TRUE(driver::tap(view->mainBtn()));
  EXPECT_EQ(clicks, 2);
}

// A click needs a reveal first: the button as shown at startup and a button resting inward beside
// the notch both ignore the tap, neither moving nor counting it.
TEST_F(FloatViewTest, ATapOnAFullyShownButtonThatWasNeverRevealedDoesNothing) {
  ASSERT_TRUE(driver::tap(view->mainBtn()));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(view->center(), Point(370, 442));
  EXPECT_DOUBLE_EQ(view->mainBtn()->alpha(), 1.0);

  // Resting inward beside the notch is not "half hidden": a tap there neither reveals nor clicks.
  restart({844, 390, 47, kInterfaceOrientationLandscapeRight});
  dropAt({30, 200});
  driver::advance(1.5);
  ASSERT_EQ(view->center(), Point(30, 200));
  ASSERT_TRUE(driver::tap(view->mainBtn()));
  EXPECT_EQ(view->center(), Point(30, 200));
  EXPECT_FALSE(view->isShowAll());
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace zentu
