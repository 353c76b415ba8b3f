// The drop-down menu: opens under its anchor, a pick retitles it and tells the
// delegate, a tap outside closes it without a pick.
#include <gtest/gtest.h>

#include "channel/ui/QNDropdownMenu.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"

using namespace zentu;
using namespace zentu::ui;

namespace {

// Picks records each delegate call: every pick as its index and title, plus counts of show and
// hide notices. Tests can then check what was chosen and that each open and close was reported
// once.
struct Picks : QNDropdownMenuDelegate {
  std::vector<std::pair<long, std::string>> picks;
  int shows = 0, hides = 0;
  void dropdownMenu(QNDropdownMenu&, long index, const std::string& title) override { picks.emplace_back(index, title); }
  void dropdownMenuDidShow(QNDropdownMenu&) override { ++shows; }
  void dropdownMenuDidHide(QNDropdownMenu&) override { ++hides; }
};

// The fixture puts one menu in a key window, anchored at (290, 120) with size 80 by 30. It lists
// two titles and shows the second, so picking the first visibly changes the title.
struct Dropdown : ::testing::Test {
  std::shared_ptr<Window> window = Window::create();
  std::shared_ptr<QNDropdownMenu> menu = QNDropdownMenu::make(Rect(290, 120, 80, 30));
  std::shared_ptr<Picks> picks = std::make_shared<Picks>();
  void SetUp() override {
    window->setBackgroundColor(Color::white(0.95));
    menu->setMenuTitles({"按时间", "按热度"});
    menu->setTitle("按热度");
    // The fixture keeps its own shared_ptr to the delegate, so the tests can read the recorded
    // calls after the menu has used it.
    menu->setDelegate(picks);
    window->addSubview(menu);
    window->makeKeyAndVisible();
  }
};

}  // namespace

TEST_F(Dropdown, PickingAnOptionRetitlesClosesAndTellsTheDelegate) {
  ASSERT_TRUE(driver::tap(menu));
  ASSERT_TRUE(menu->isShown());
  auto list = menu->optionsView();
  ASSERT_TRUE(list);
  // Converting to nullptr gives window coordinates for both rects, so the list's place compares
  // with the anchor whichever view hosts the list.
  Rect anchor = menu->convertRectToView(menu->bounds(), nullptr);
  Rect shown = list->convertRectToView(list->bounds(), nullptr);
  EXPECT_EQ(shown.minY(), anchor.maxY());
  EXPECT_EQ(shown.minX(), anchor.minX());
  // Two rows of 30 points make 60. The anchor's bottom is 120 + 30 = 150, which is where the list
  // must start.
  EXPECT_EQ(shown.height(), 60);

  // A pick must do four things at once: close the list, report index 0 with its title, retitle the
  // anchor and set the selected index.
  ASSERT_TRUE(driver::tapText("按时间"));
  EXPECT_FALSE(menu->isShown());
  EXPECT_EQ(picks->picks, (std::vector<std::pair<long, std::string>>{{0, "按时间"}}));
  EXPECT_EQ(menu->title(), "按时间");
  EXPECT_EQ(menu->selectedIndex(), 0);
  EXPECT_EQ(picks->shows, 1);
  EXPECT_EQ(picks->hides, 1);
  // Advancing by zero time lets queued work run, so the list is off the window. The old title is
  // then nowhere, since the anchor now shows the first title.
  driver::advance(0);
  EXPECT_EQ(list->window(), nullptr) << "the list is gone from the window";
  EXPECT_FALSE(driver::findByText("按热度"));

  // Reopening after a pick must work again, and the second option reports index 1.
  ASSERT_TRUE(driver::tap(menu));
  ASSERT_TRUE(driver::tapText("按热度"));
  EXPECT_EQ(picks->picks.back(), (std::pair<long, std::string>{1, "按热度"}));
}

TEST_F(Dropdown, ATapOutsideClosesWithoutAPickAndDoesNotReachWhatIsUnder) {
  int underTaps = 0;
  // The point (70, 520) tapped below lies inside this frame (x 20 to 120, y 500 to 540). Index 0
  // puts the button behind the menu, so any tap reaching it would count.
  auto under = Button::make(ButtonType::Custom, Rect(20, 500, 100, 40));
  under->addTarget([&](Control&) { ++underTaps; }, kControlEventTouchUpInside);
  window->insertSubview(under, 0);
  ASSERT_TRUE(driver::tap(menu));
  driver::tapAt(Point{70, 520});
  EXPECT_FALSE(menu->isShown());
  EXPECT_TRUE(picks->picks.empty());
  EXPECT_EQ(underTaps, 0);
  EXPECT_EQ(menu->title(), "按热度");
  // A second tap on the anchor while open closes it too.
  ASSERT_TRUE(driver::tap(menu));
  // This is the second tap in a row on the open anchor, so it toggles the list closed and picks
  // nothing.
  ASSERT_TRUE(driver::tap(menu));
  EXPECT_FALSE(menu->isShown());
  EXPECT_TRUE(picks->picks.empty());
}

TEST_F(Dropdown, PlacementFollowsTheRoomInTheWindow) {
  struct Case {
    double anchorY;
    std::size_t options;
    bool below;
    double height;  // 0: less than all rows (scrolls)
  };
  double h = window->height();
  // Case one: at y 120, three rows fit below as 3 × 30 = 90. Case two: the anchor ends at h - 10,
  // so the list goes above and its bottom meets the anchor's top. Case three: 60 rows need 1800
  // points, so the list is placed below, cut short, and scrolls.
  for (const Case& c : {Case{120, 3, true, 90}, Case{h - 40, 3, false, 90}, Case{h / 2, 60, true, 0}}) {
    SCOPED_TRACE(c.anchorY);
    std::vector<std::string> options;
    for (std::size_t i = 0; i < c.options; ++i) options.push_back("选项" + std::to_string(i));
    menu->setMenuTitles(options);
    menu->setFrame(Rect(290, c.anchorY, 80, 30));
    ASSERT_TRUE(driver::tap(menu));
    // The height checks need contentSize, so the options view must be a ScrollView.
    auto list = std::dynamic_pointer_cast<ScrollView>(menu->optionsView());
    ASSERT_TRUE(list);
    Rect shown = list->convertRectToView(list->bounds(), nullptr);
    if (c.below) {
      EXPECT_EQ(shown.minY(), c.anchorY + 30);
    } else {
      EXPECT_EQ(shown.maxY(), c.anchorY);
    }
    // In every case the list must stay inside the window vertically.
    EXPECT_LE(shown.maxY(), h);
    EXPECT_GE(shown.minY(), 0);
    if (c.height > 0) {
      EXPECT_EQ(shown.height(), c.height);
    } else {
      EXPECT_LT(shown.height(), 30.0 * c.options);
      EXPECT_EQ(list->contentSize().height, 30.0 * c.options);
    }
    // Closing between cases makes the next tap open the list rather than toggle it shut.
    menu->hideDropDown();
  }
}

TEST_F(Dropdown, WithoutOptionsOrWindowItDoesNotOpen) {
  menu->setMenuTitles({});
  // With no titles the tap still lands on the menu, but nothing opens.
  EXPECT_TRUE(driver::tap(menu));
  EXPECT_FALSE(menu->isShown());
  auto loose = QNDropdownMenu::make(Rect(0, 0, 80, 30));
  loose->setMenuTitles({"a"});
  // This menu was never added to a window, so showDropDown leaves it closed.
  loose->showDropDown();
  EXPECT_FALSE(loose->isShown());
}

TEST_F(Dropdown, LeavingTheWindowOrGoingAwayTakesTheListAlong) {
  ASSERT_TRUE(driver::tap(menu));
  // Leaving the window closes the list and takes its rows off screen.
  menu->removeFromSuperview();
  EXPECT_FALSE(menu->isShown());
  EXPECT_FALSE(driver::findByText("按时间"));

  window->addSubview(menu);
  ASSERT_TRUE(driver::tap(menu));
  std::weak_ptr<QNDropdownMenu> weak = menu;
  menu->removeFromSuperview();
  menu.reset();
  // The expired weak pointer shows the open list does not keep the menu alive. The tap then comes
  // after both the menu and its delegate are released.
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(driver::findByText("按时间"));
  picks.reset();
  driver::tapAt(Point{10, 10});
}

TEST_F(Dropdown, Screenshot) {
  menu->setMenuTitles({"后台代充", "金币兑换", "渠道代充"});
  menu->setTitle("后台代充");
  menu->setFrame(Rect(20, 120, 100, 30));
  ASSERT_TRUE(driver::tap(menu));
  driver::screenshot("channel_ui_dropdown");
}
