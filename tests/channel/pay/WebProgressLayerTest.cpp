// The web pages' loading line on the manual clock: it grows fast, then slowly
// past 80 %, waits at 97 % for the page, fills when the page has loaded and is
// gone a quarter second later; a new load restarts it.
#include <gtest/gtest.h>

#include "channel/pay/QNWebProgressLayer.h"
#include "platform/ui/driver/TestDriver.h"

namespace zentu::test {
namespace {

namespace driver = ui::driver;

TEST(WebProgressLayer, GrowsWaitsAt97FillsOnLoadAndGoes) {
  auto line = QNWebProgressLayer::make(64);
  EXPECT_TRUE(line->isHidden());
  EXPECT_EQ(line->height(), 2);
  line->finishedLoad();  // nothing loading: nothing to finish
  EXPECT_TRUE(line->isHidden());

  line->startLoad();
  EXPECT_FALSE(line->isHidden());
  EXPECT_EQ(line->progress(), 0);
  driver::advance(0.3);  // ten steps of 1 %
  EXPECT_NEAR(line->progress(), 0.10, 0.011);
  driver::advance(2.4 - 0.3);  // 80 steps: at 80 %
  EXPECT_NEAR(line->progress(), 0.80, 0.011);
  driver::advance(0.3);  // past 80 % only 0.1 % a step
  EXPECT_NEAR(line->progress(), 0.81, 0.011);
  driver::advance(60);
  EXPECT_DOUBLE_EQ(line->progress(), 0.97) << "waits for the page";
  EXPECT_TRUE(line->isLoading());

  line->finishedLoad();
  EXPECT_EQ(line->progress(), 1);
  EXPECT_FALSE(line->isLoading());
  driver::advance(0.2);
  EXPECT_FALSE(line->isHidden()) << "the full line shows a moment";
  driver::advance(0.1);
  EXPECT_TRUE(line->isHidden());
}

TEST(WebProgressLayer, ANewLoadDuringTheHideKeepsTheLine) {
  auto line = QNWebProgressLayer::make(0);
  line->startLoad();
  driver::advance(0.3);
  line->finishedLoad();
  line->startLoad();  // a redirect: the next page starts loading
  driver::advance(0.3);
  EXPECT_FALSE(line->isHidden());
  EXPECT_TRUE(line->isLoading());
  EXPECT_NEAR(line->progress(), 0.10, 0.011);
}

}  // namespace
}  // namespace zentu::test
