// The segmented control and the page control as a player taps them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/driver/TestDriver.h"
#include "tests/platform/ui/PageFixture.h"

using namespace zentu;
using namespace zentu::ui;

namespace {
// A three-segment control with index 0 selected and a five-dot page control on page 2. Their
// targets record the value after each value-changed event, so the vectors show exactly which
// changes fired events.
struct Picks : PageFixture {
  std::shared_ptr<SegmentedControl> period =
      std::make_shared<SegmentedControl>(std::vector<std::string>{"全部", "充值", "消费"}, Rect(45, 120, 300, 32));
  std::shared_ptr<PageControl> dots = std::make_shared<PageControl>(Rect(95, 300, 200, PageControl::kHeight));
  std::vector<long> segmentEvents, pageEvents;
  void SetUp() override {
    PageFixture::SetUp();
    page()->setBackgroundColor(Color::white(0.95));
    page()->addSubview(period);
    page()->addSubview(dots);
    // Selection is set before the target is attached. The test later checks that selections set in
    // code send nothing anyway.
    period->setSelectedSegmentIndex(0);
    period->addTarget([this](Control&) { segmentEvents.push_back(period->selectedSegmentIndex()); },
                      kControlEventValueChanged);
    dots->setNumberOfPages(5);
    dots->setCurrentPage(2);
    dots->setPageIndicatorTintColor(Color::lightGray());
    dots->setCurrentPageIndicatorTintColor(Color::orange());
    dots->addTarget([this](Control&) { pageEvents.push_back(dots->currentPage()); }, kControlEventValueChanged);
  }
};
}  // namespace

TEST_F(Picks, TappingASegmentSelectsItOnceAndDisabledOnesStayOut) {
  ASSERT_TRUE(driver::tapText("充值"));
  EXPECT_EQ(period->selectedSegmentIndex(), 1);
  // Tapping the already selected segment keeps index 1. The event list at the end shows it sent
  // nothing.
  ASSERT_TRUE(driver::tapText("充值"));  // already selected: no second event
  period->setEnabled(false, 2);
  // Segment 2 is disabled, so this tap is ignored and the selection stays at 1.
  ASSERT_TRUE(driver::tapText("消费"));
  EXPECT_EQ(period->selectedSegmentIndex(), 1);
  ASSERT_TRUE(driver::tapText("全部"));
  EXPECT_EQ(segmentEvents, (std::vector<long>{1, 0}));
  // In code: no events; out of range selects nothing.
  period->setSelectedSegmentIndex(2);
  // An out-of-range index clears the selection rather than keeping the earlier 2.
  period->setSelectedSegmentIndex(7);
  EXPECT_EQ(period->selectedSegmentIndex(), SegmentedControl::kNoSegment);
  EXPECT_EQ(segmentEvents.size(), 2u);
  // The whole control off: taps do nothing.
  period->setEnabled(true, 2);
  period->setEnabled(false);
  // tapText still finds the title, but a disabled control leaves the selection empty.
  EXPECT_TRUE(driver::tapText("消费"));
  EXPECT_EQ(period->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST_F(Picks, SegmentsKeepTheSelectionWhenOthersComeAndGo) {
  period->setSelectedSegmentIndex(1);  // 充值
  // Inserting before the selection moves its index from 1 to 2, so the same title stays selected.
  period->insertSegment("退款", 0);
  EXPECT_EQ(period->titleForSegment(period->selectedSegmentIndex()), "充值");
  period->insertSegment("其他", 99);  // clamped to the end
  EXPECT_EQ(period->titleForSegment(4), "其他");
  period->removeSegment(0);
  EXPECT_EQ(period->titleForSegment(period->selectedSegmentIndex()), "充值");
  period->removeSegment(period->selectedSegmentIndex());
  EXPECT_EQ(period->selectedSegmentIndex(), SegmentedControl::kNoSegment);
  // A negative index removes nothing. Of the five segments, two were removed above, leaving three,
  // so index 3 is out of range and has an empty title.
  period->removeSegment(-1);
  EXPECT_EQ(period->numberOfSegments(), 3);
  EXPECT_EQ(period->titleForSegment(3), "");
  // Segments split the width evenly; a tap at a point picks by position.
  period->layoutIfNeeded();
  // Three segments over 300 points give 100 each, with right edges exclusive: x 99 is in 0, x 100
  // is in 1, and x 300 is in none.
  EXPECT_EQ(period->segmentAt(Point{99, 10}), 0);
  EXPECT_EQ(period->segmentAt(Point{100, 10}), 1);
  EXPECT_EQ(period->segmentAt(Point{300, 10}), SegmentedControl::kNoSegment);
  // Screen x 295 is control x 250, inside segment 2. Screen y 136 is the middle of 120 to 152.
  ASSERT_TRUE(driver::tapAt(Point{45 + 250, 136}));
  EXPECT_EQ(period->selectedSegmentIndex(), 2);
}

TEST_F(Picks, PageDotsStepOnePageTowardsTheTappedSide) {
  struct Case {
    long pages, current;
    double x;  // tap position inside the control
    long expected;
    bool event;
  };
  // Tapping right of the 200-point control's centre steps forward and left steps back: with 5
  // pages at 2, x 150 gives 3 and x 20 gives 1. At either end, or with one or no pages, nothing
  // moves and no event fires.
  const std::vector<Case> cases = {
      {5, 2, 150, 3, true}, {5, 2, 20, 1, true}, {5, 4, 190, 4, false}, {5, 0, 5, 0, false},
      {1, 0, 190, 0, false}, {0, 0, 150, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages << " pages at " << c.current << ", tap at " << c.x);
    dots->setNumberOfPages(c.pages);
    dots->setCurrentPage(c.current);
    pageEvents.clear();
    // The tap lands at the control's origin (95, 300) plus x, halfway down its height.
    ASSERT_TRUE(driver::tapAt(Point{95 + c.x, 300 + PageControl::kHeight / 2}));
    EXPECT_EQ(dots->currentPage(), c.expected);
    EXPECT_EQ(pageEvents.size(), c.event ? 1u : 0u);
  }
  // Pages in code are clamped and send nothing.
  dots->setNumberOfPages(3);
  // A page past the end is clamped to the last page, index 2 of three.
  dots->setCurrentPage(9);
  EXPECT_EQ(dots->currentPage(), 2);
  dots->setNumberOfPages(-4);
  // A negative page count leaves the current page at 0.
  EXPECT_EQ(dots->currentPage(), 0);
  EXPECT_TRUE(pageEvents.empty());
  // n dots take n-1 pitches plus one dot's width; for three dots that is 2 pitches plus one dot.
  EXPECT_EQ(PageControl::sizeForNumberOfPages(3), (Size{2 * PageControl::kDotPitch + PageControl::kDotSize, PageControl::kHeight}));
}

TEST_F(Picks, BothAreDrawn) {
  ASSERT_TRUE(driver::tapText("消费"));
  auto banner = std::make_shared<Label>(Rect(95, 200, 200, 90));
  banner->setText("第 3 页");
  banner->setTextAlignment(TextAlignment::Center);
  banner->setBackgroundColor(Color::white(0.8));
  page()->addSubview(banner);
  // A huge page count still draws only the dots that fit.
  auto many = std::make_shared<PageControl>(Rect(95, 340, 200, PageControl::kHeight));
  // 2 to the 40th pages needs a 64-bit long. The screenshot only checks that drawing finishes and
  // produces an image.
  many->setNumberOfPages(1L << 40);
  many->setCurrentPage(1L << 39);
  many->setCurrentPageIndicatorTintColor(Color::systemBlue());
  many->setPageIndicatorTintColor(Color::gray());
  page()->addSubview(many);
  EXPECT_FALSE(driver::screenshotOfTest().empty());
}
