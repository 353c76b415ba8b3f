// The SMS count-down button on the manual clock: 30 seconds of "剩余%d秒" while
// disabled, back to idle at the end or when the send failed.
#include <gtest/gtest.h>

#include "channel/ui/QNCountDownButton.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"

using namespace zentu;
using namespace zentu::ui;

namespace {

// Drives QNCountDownButton on the manual clock inside a visible window. The button starts idle,
// enabled and showing its get-code title. startSmsCountDown disables it and counts 30 seconds
// down, one tick a second, then re-enables it with the retry title; sendFailed and a zero count
// skip straight to an end state. didChange and didFinished blocks replace the default titles, a
// restart during a count leaves one count running, and a released button must not be kept alive by
// its ticking.
struct CountDown : ::testing::Test {
  std::shared_ptr<Window> window = Window::create();
  std::shared_ptr<QNCountDownButton> button = QNCountDownButton::make(Rect(100, 200, 90, 32));
  void SetUp() override {
    window->addSubview(button);
    window->makeKeyAndVisible();
  }
};

}  // namespace

TEST_F(CountDown, SmsCountDownShowsEverySecondLeftThenOffersAgain) {
  EXPECT_EQ(button->currentTitle(), "获取验证码");
  EXPECT_TRUE(button->isEnabled());
  int taps = 0;
  // The handler starts the count itself, so a single tap is both counted and starts the count.
  button->addToucheHandler([&](QNCountDownButton& b, long) {
    ++taps;
    b.startSmsCountDown();
  });
  ASSERT_TRUE(driver::tap(button));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(button->currentTitle(), "剩余30秒");
  EXPECT_FALSE(button->isEnabled());

  for (int left = 29; left >= 1; --left) {
    driver::advance(1);
    ASSERT_EQ(button->currentTitle(), "剩余" + std::to_string(left) + "秒");
    ASSERT_FALSE(button->isEnabled());
    // Counting: a tap is refused.
    ASSERT_FALSE(driver::tap(button) && taps > 1);
  }
  // The last tick lands exactly 30 s after the start, so at 29.999 s the button still shows 1
  // second left.
  driver::advance(0.999);
  EXPECT_EQ(button->currentTitle(), "剩余1秒");
  driver::advance(0.001);
  EXPECT_EQ(button->currentTitle(), "重新获取");
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(button->isCounting());
  // second() still reports the configured 30 after the count has ended.
  EXPECT_EQ(button->second(), 30);
  // Ten more seconds bring no tick and no handler call.
  driver::advance(10);
  EXPECT_EQ(button->currentTitle(), "重新获取");
  EXPECT_EQ(taps, 1);
  ASSERT_TRUE(driver::tap(button));
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(button->currentTitle(), "剩余30秒");
}

TEST_F(CountDown, SendFailedReturnsToIdleAndStopsTheCount) {
  button->startSmsCountDown();
  driver::advance(5);
  EXPECT_EQ(button->currentTitle(), "剩余25秒");
  // sendFailed returns the button to the get-code title, not the retry title.
  button->sendFailed();
  EXPECT_EQ(button->currentTitle(), "获取验证码");
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(button->isCounting());
  driver::advance(40);
  EXPECT_EQ(button->currentTitle(), "获取验证码") << "no tick may come after the failure";
}

TEST_F(CountDown, PrimitivesUseTheBlocksOrTheDefaultTitles) {
  struct Case {
    bool blocks;
    const char* afterOneTick;
    const char* finished;
  };
  // Default titles show only the seconds; the blocks receive the seconds left, here 5 − 1 = 4, and
  // can read the total of 5.
  for (const Case& c : {Case{false, "4秒", "重新获取"}, Case{true, "left 4 of 5", "done 5"}}) {
    SCOPED_TRACE(c.blocks);
    auto b = QNCountDownButton::make();
    if (c.blocks) {
      b->didChange([](QNCountDownButton& self, int s) {
        return "left " + std::to_string(s) + " of " + std::to_string(self.totalSecond());
      });
      b->didFinished([](QNCountDownButton&, int total) { return "done " + std::to_string(total); });
    }
    b->startWithSecond(5);
    driver::advance(1);
    EXPECT_EQ(b->currentTitle(), c.afterOneTick);
    driver::advance(4);
    EXPECT_EQ(b->currentTitle(), c.finished);
    EXPECT_EQ(b->second(), 5);
  }
}

TEST_F(CountDown, RestartingWhileCountingRunsOneCountOnly) {
  button->startSmsCountDown();
  driver::advance(10.5);
  // The count restarts 10.5 s in; one second later 29 seconds are left, so it began again at 30
  // rather than running on to 19.
  button->startSmsCountDown();
  driver::advance(1);
  EXPECT_EQ(button->currentTitle(), "剩余29秒");
  // The full 30 s after the restart end the count.
  driver::advance(29);
  EXPECT_EQ(button->currentTitle(), "重新获取");
}

TEST_F(CountDown, StopWhenIdleChangesNothingAndANonPositiveCountFinishesAtOnce) {
  button->stop();
  EXPECT_EQ(button->currentTitle(), "获取验证码");
  // A count of 0 finishes at once, enabled and showing the retry title.
  button->startSmsCountDown(0);
  EXPECT_EQ(button->currentTitle(), "重新获取");
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(button->isCounting());
}

TEST_F(CountDown, AButtonThatIsGoneStopsTicking) {
  button->startSmsCountDown();
  button->removeFromSuperview();
  // The weak pointer expiring shows that nothing else holds the button during a count; the advance
  // past 30 s then must not crash.
  std::weak_ptr<QNCountDownButton> weak = button;
  button.reset();
  EXPECT_TRUE(weak.expired());
  driver::advance(31);
  SUCCEED();
}

TEST_F(CountDown, Screenshot) {
  window->setBackgroundColor(Color::white(0.95));
  auto idle = QNCountDownButton::make(Rect(100, 150, 90, 32));
  idle->setBackgroundColor(Color::whiteColor());
  idle->setBorderColor(Color::hex("#FF8A00"));
  idle->setBorderWidth(1);
  window->addSubview(idle);
  button->setBackgroundColor(Color::whiteColor());
  button->setBorderColor(Color::hex("#999999"));
  button->setBorderWidth(1);
  // After 3 s the counting button shows 27 seconds left beside the idle one.
  button->startSmsCountDown();
  driver::advance(3);
  driver::screenshot("channel_ui_count_down");
}
