// Controls, gestures, tables, scroll views and images as a player drives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layouts.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/driver/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/PageFixture.h"

using namespace zentu;
using namespace zentu::ui;

using Controls = PageFixture;

// A tap sends touch-down and then touch-up-inside, and the highlight is cleared once the finger
// lifts. After removeTarget only the touch-down handler is still registered, yet a disabled button
// fires neither. A hidden button cannot be hit at all, so tap reports false.
TEST_F(Controls, ButtonSendsTouchDownThenTouchUpInsideAndNothingWhenDisabled) {
  auto b = Button::make(ButtonType::Custom, Rect(10, 10, 135, 45));
  b->setTitle("微信支付");
  page()->addSubview(b);
  std::vector<std::string> events;
  b->addTarget([&](Control&) { events.push_back("down"); }, kControlEventTouchDown);
  auto id = b->addTarget([&](Control&) { events.push_back("up"); }, kControlEventTouchUpInside);
  ASSERT_TRUE(driver::tap(b));
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
  EXPECT_FALSE(b->isHighlighted());
  // removeTarget takes the id that addTarget returned, so only the touch-up handler goes and the
  // touch-down one stays.
  b->removeTarget(id);
  b->setEnabled(false);
  events.clear();
  driver::tap(b);
  EXPECT_TRUE(events.empty());
  b->setEnabled(true);
  b->setHidden(true);
  EXPECT_FALSE(driver::tap(b));
}

// A state with no value of its own takes the normal state's value; here only the title is given
// for selected.
TEST_F(Controls, ButtonStateValuesFallBackToNormal) {
  auto b = Button::make();
  b->setTitle("没有账号？去注册");
  b->setTitle("返回登录", kControlStateSelected);
  b->setTitleColor(Color::black());
  EXPECT_EQ(b->currentTitle(), "没有账号？去注册");
  b->setSelected(true);
  EXPECT_EQ(b->currentTitle(), "返回登录");
  EXPECT_EQ(b->titleLabel()->text(), "返回登录");
  // No title colour was set for selected, so the normal colour is used.
  EXPECT_EQ(b->currentTitleColor(), Color::black());  // selected falls back to normal
  b->setEnabled(false);
  // With both disabled and selected set and no disabled title given, the selected title is still
  // shown.
  EXPECT_EQ(b->currentTitle(), "返回登录");
  auto img = Image::solid(Size{20, 20}, Color::red());
  b->setBackgroundImage(img, kControlStateSelected);
  EXPECT_EQ(b->currentBackgroundImage(), img);
  b->setSelected(false);
  // The background image exists only for selected and normal has none, so deselecting leaves no
  // image rather than keeping the red one.
  EXPECT_EQ(b->currentBackgroundImage(), nullptr);
}

// EdgeInsets are ordered top, left, bottom, right, as the bottom inset later in this file shows. A
// right inset pushes the centred image left and a left inset pushes it right.
TEST_F(Controls, ButtonImageInsetsMoveTheImage) {
  auto b = Button::make(ButtonType::Custom, Rect(0, 0, 60, 90));
  b->setImage(Image::solid(Size{30, 30}, Color::red()));
  b->layoutIfNeeded();
  // The x of the image with no insets, centred in the 60-point width, is the reference for both
  // checks.
  double centred = b->imageView()->frame().x();
  b->setImageEdgeInsets(EdgeInsets{0, 0, 0, 30});
  b->layoutIfNeeded();
  EXPECT_LT(b->imageView()->frame().x(), centred);
  b->setImageEdgeInsets(EdgeInsets{0, 30, 0, 0});
  b->layoutIfNeeded();
  EXPECT_GT(b->imageView()->frame().x(), centred);
}

namespace {
// Logs each delegate call in order. Once allowDigitsOnly is set, it accepts a replacement only if
// it holds nothing but digits and dots.
struct FieldDelegate : TextFieldDelegate {
  std::vector<std::string> calls;
  bool allowDigitsOnly = false;
  void textFieldDidBeginEditing(TextField&) override { calls.push_back("begin"); }
  void textFieldDidEndEditing(TextField&) override { calls.push_back("end"); }
  bool textFieldShouldReturn(TextField& f) override {
    calls.push_back("return:" + f.text());
    return true;
  }
  bool shouldChangeCharacters(TextField&, std::size_t, std::size_t, const std::string& s) override {
    if (!allowDigitsOnly) return true;
    // find_first_not_of returns npos when every character is in the set; for an empty replacement
    // that is also npos, so deletions pass.
    return s.find_first_not_of("0123456789.") == std::string::npos;
  }
};
}  // namespace

TEST_F(Controls, TextFieldTypingReturnAndFocusGoThroughTheDelegate) {
  auto name = std::make_shared<TextField>(Rect(20, 40, 190, 40));
  auto pwd = std::make_shared<TextField>(Rect(20, 90, 190, 40));
  name->setPlaceholder("请输入账号");
  page()->addSubview(name);
  page()->addSubview(pwd);
  auto d = std::make_shared<FieldDelegate>();
  name->setDelegate(d);
  // findByText also matches a field's placeholder, not just its text.
  EXPECT_EQ(driver::findByText("请输入账号"), name);
  ASSERT_TRUE(driver::typeText(name, "player01"));
  EXPECT_TRUE(name->isFirstResponder());
  driver::pressReturn(name);
  // There is no "end" yet, because returning true from textFieldShouldReturn does not by itself
  // resign the field.
  EXPECT_EQ(d->calls, (std::vector<std::string>{"begin", "return:player01"}));
  // Moving the focus ends editing in the first field.
  ASSERT_TRUE(driver::tap(pwd));
  EXPECT_TRUE(pwd->isFirstResponder());
  EXPECT_EQ(d->calls.back(), "end");
  // A touch on the page outside the fields ends editing.
  page()->endEditing(true);
  EXPECT_FALSE(pwd->isFirstResponder());
  d->allowDigitsOnly = true;
  // The delegate rejects "abc", typeText reports false, and the text stays as it was.
  EXPECT_FALSE(driver::typeText(name, "abc"));
  EXPECT_TRUE(driver::typeText(name, "12"));
  // Accepted typing appends to the existing text: "player01" + "12".
  EXPECT_EQ(name->text(), "player0112");
  pwd->setSecureTextEntry(true);
  pwd->setText("密码ab");
  // Secure entry shows one bullet per character rather than per byte, so the four characters of
  // "密码ab" give four bullets.
  EXPECT_EQ(pwd->displayText(), "••••");
  EXPECT_TRUE(pwd->deleteBackward());
  // deleteBackward removes one whole character, the last "b", and reports success.
  EXPECT_EQ(pwd->text(), "密码a");
}

namespace {
// A background view that counts touches and ends editing in its subtree before passing the touch
// on to View.
class TouchPage : public View {
 public:
  using View::View;
  int began = 0;
  void touchesBegan(const Touches& t) override {
    ++began;
    endEditing(true);
    View::touchesBegan(t);
  }
};
}  // namespace

TEST_F(Controls, TouchOnABackgroundReachesItsTouchesBegan) {
  auto bg = std::make_shared<TouchPage>(Rect(0, 0, 300, 300));
  auto field = std::make_shared<TextField>(Rect(10, 10, 100, 30));
  bg->addSubview(field);
  page()->addSubview(bg);
  driver::typeText(field, "x");
  // The point (200, 200) lies inside the background but outside the field at (10, 10, 100, 30), so
  // the background is the hit view.
  ASSERT_TRUE(driver::tapAt(Point{200, 200}));
  EXPECT_EQ(bg->began, 1);
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(Controls, ATouchGoesToTheFrontWindowThatHasSomethingThere) {
  auto gameTaps = 0, floatTaps = 0;
  auto gameButton = Button::make(ButtonType::Custom, Rect(0, 0, 390, 844));
  gameButton->addTarget([&](Control&) { ++gameTaps; }, kControlEventTouchUpInside);
  page()->addSubview(gameButton);
  // A full-screen window in front takes every touch it is asked about, even where
  // its content refuses them; with interaction off, touches pass to the game.
  auto overlay = std::make_shared<Window>(Rect(0, 0, 390, 844));
  // Level 30 puts the overlay above the page's window, so it is asked first.
  overlay->setWindowLevel(30);
  overlay->setUserInteractionEnabled(true);
  auto floating = Button::make(ButtonType::Custom, Rect(330, 30, 60, 90));
  floating->addTarget([&](Control&) { ++floatTaps; }, kControlEventTouchUpInside);
  auto holder = std::make_shared<ViewController>();
  holder->view()->setUserInteractionEnabled(false);
  holder->view()->addSubview(floating);
  overlay->setRootViewController(holder);
  overlay->setHidden(false);
  // (350, 60) falls inside the floating button, which spans x 330–390 and y 30–120.
  driver::tapAt(Point{350, 60});
  EXPECT_EQ(floatTaps, 0);  // the holder view refuses touches, and so does all it holds
  EXPECT_EQ(gameTaps, 0);   // the window itself took it
  holder->view()->setUserInteractionEnabled(true);
  overlay->setUserInteractionEnabled(false);
  // With the overlay's interaction off, the same point falls through to the full-screen game
  // button behind it.
  driver::tapAt(Point{350, 60});
  EXPECT_EQ(gameTaps, 1);
  overlay->setUserInteractionEnabled(true);
  // With both the window and the holder view accepting touches, the button inside gets the tap and
  // the game does not.
  driver::tapAt(Point{350, 60});
  EXPECT_EQ(floatTaps, 1);
  EXPECT_EQ(gameTaps, 1);
}

TEST_F(Controls, SwitchTogglesOnTapAndReportsValueChanged) {
  auto sw = std::make_shared<Switch>(Rect(20, 150, 100, 100));
  page()->addSubview(sw);
  // The switch ignores the 100 x 100 size it was given and takes its fixed size.
  EXPECT_EQ(sw->bounds().size, (Size{Switch::kWidth, Switch::kHeight}));
  int changes = 0;
  sw->addTarget([&](Control&) { ++changes; }, kControlEventValueChanged);
  driver::tap(sw);
  EXPECT_TRUE(sw->isOn());
  driver::tap(sw);
  EXPECT_FALSE(sw->isOn());
  // Each user tap flips the value and sends value-changed, so two taps give two changes.
  EXPECT_EQ(changes, 2);
  sw->setOn(true);
  EXPECT_EQ(changes, 2);  // setting it in code sends nothing
}

// Locations are read in window coordinates by passing nullptr to locationInView.
TEST_F(Controls, PanReportsBeganChangedEndedWithWindowLocations) {
  auto floating = std::make_shared<View>(Rect(0, 0, 40, 40));
  page()->addSubview(floating);
  std::vector<std::pair<GestureState, Point>> seen;
  auto pan = std::make_shared<PanGestureRecognizer>(
      [&](GestureRecognizer& g) { seen.emplace_back(g.state(), g.locationInView(nullptr)); });
  floating->addGestureRecognizer(pan);
  ASSERT_TRUE(driver::drag(floating, {{20, 20}, {22, 22}, {60, 100}, {100, 200}}));
  // From (20, 20), the move to (22, 22) is too small to start the pan. Began comes at (60, 100),
  // Changed at (100, 200), and Ended where the finger lifts.
  ASSERT_EQ(seen.size(), 3u);  // the 2-point wiggle stays below the threshold
  EXPECT_EQ(seen[0].first, GestureState::Began);
  EXPECT_EQ(seen[0].second, (Point{60, 100}));
  EXPECT_EQ(seen[1].first, GestureState::Changed);
  EXPECT_EQ(seen[2].first, GestureState::Ended);
  EXPECT_EQ(seen[2].second, (Point{100, 200}));
}

// A tap recognizer on a panel fires for taps on the panel itself but not for a tap that a Control
// subview handles.
TEST_F(Controls, TapRecognizerFiresButNotForAButtonInside) {
  auto panel = std::make_shared<View>(Rect(0, 0, 300, 300));
  auto button = Button::make(ButtonType::Custom, Rect(10, 10, 50, 50));
  panel->addSubview(button);
  page()->addSubview(panel);
  int panelTaps = 0, buttonTaps = 0;
  panel->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++panelTaps; }));
  button->addTarget([&](Control&) { ++buttonTaps; }, kControlEventTouchUpInside);
  // (200, 200) misses the button at (10, 10, 50, 50), so only the panel's recognizer sees it.
  driver::tapAt(Point{200, 200});
  driver::tap(button);
  EXPECT_EQ(panelTaps, 1);
  EXPECT_EQ(buttonTaps, 1);
}

namespace {
// A list of names; rows come from a registered layout.
struct Rows : TableViewDataSource, TableViewDelegate {
  std::vector<std::string> names;
  std::vector<std::string> events;
  int built = 0;
  // A single section is assumed; the section argument is ignored.
  long numberOfRows(TableView&, long) override { return static_cast<long>(names.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, const IndexPath& ip) override {
    ++built;
    // Cells come from the identifier's registered layout, and only the label text is set per row.
    auto cell = t.dequeueReusableCell("QNTestCell", ip);
    cell->textLabel()->setText(names[ip.row]);
    return cell;
  }
  // Row 0 is 66 points tall and the others are 50, which gives the offsets checked in the test.
  double heightForRow(TableView&, const IndexPath& ip) override { return ip.row == 0 ? 66 : 50; }
  void didSelectRow(TableView&, const IndexPath& ip) override { events.push_back("select " + std::to_string(ip.row)); }
  void didDeselectRow(TableView&, const IndexPath& ip) override { events.push_back("deselect " + std::to_string(ip.row)); }
};
}  // namespace

TEST_F(Controls, TableBuildsRowsFromItsDataSourceAndReportsSelection) {
  // Registers a factory under the identifier that the data source dequeues.
  Layouts::registerView("QNTestCell", [] { return std::make_shared<TableViewCell>(); });
  auto rows = std::make_shared<Rows>();
  rows->names = {"支付宝", "微信", "平台币"};
  auto table = std::make_shared<TableView>(Rect(0, 100, 390, 400));
  table->registerLayout("QNTestCell");
  table->setDataSource(rows);
  table->setDelegate(rows);
  page()->addSubview(table);
  table->reloadData();
  ASSERT_EQ(table->numberOfRows(0), 3);
  // The content height is the sum of the row heights: 66 + 50 + 50 = 166.
  EXPECT_EQ(table->contentSize().height, 166);
  // Row 2 starts below rows 0 and 1, at y = 66 + 50 = 116, and spans the table's full width.
  EXPECT_EQ(table->rectForRow(IndexPath::forRow(2)), Rect(0, 116, 390, 50));
  EXPECT_EQ(table->cellForRow(IndexPath::forRow(1))->textLabel()->text(), "微信");

  // Selecting in code tells no one; a tap does, and deselects the previous row.
  table->selectRow(IndexPath::forRow(0));
  EXPECT_TRUE(rows->events.empty());
  ASSERT_TRUE(driver::tapText("平台币"));
  // The old row is deselected before the new one is selected.
  EXPECT_EQ(rows->events, (std::vector<std::string>{"deselect 0", "select 2"}));
  EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::forRow(2));
  EXPECT_FALSE(table->cellForRow(IndexPath::forRow(0))->isSelected());
  EXPECT_TRUE(table->cellForRow(IndexPath::forRow(2))->isSelected());

  // Reloading one row rebuilds only that row and keeps its selection.
  rows->built = 0;
  rows->names[2] = "星币";
  // The selected row is rebuilt in place; built counts calls to cellForRow.
  table->reloadRows({IndexPath::forRow(2)});
  EXPECT_EQ(rows->built, 1);
  EXPECT_TRUE(table->cellForRow(IndexPath::forRow(2))->isSelected());
  EXPECT_NE(driver::findByText("星币"), nullptr);
  // The old text is gone from the view tree, not just from the data.
  EXPECT_EQ(driver::findByText("平台币"), nullptr);

  // A full reload with fewer rows reuses cells and clears the selection.
  auto first = table->cellForRow(IndexPath::forRow(0));
  rows->names = {"A"};
  // Shrinking to one row drops the selection on row 2, which no longer exists.
  table->reloadData();
  EXPECT_EQ(table->numberOfRows(0), 1);
  EXPECT_FALSE(table->indexPathForSelectedRow());
  EXPECT_EQ(driver::findByText("微信"), nullptr);
  // Only one cell remains visible after the shrink.
  EXPECT_EQ(driver::find<TableView>()->visibleCells().size(), 1u);
  (void)first;
}

// With no layout registered for the identifier on this table, dequeueReusableCell must still
// return a cell, since cellForRow uses it without a check.
TEST_F(Controls, TableWithoutRegisteredLayoutStillGivesARow) {
  auto rows = std::make_shared<Rows>();
  rows->names = {"x"};
  auto table = std::make_shared<TableView>(Rect(0, 0, 100, 100));
  table->setDataSource(rows);
  table->reloadData();
  EXPECT_EQ(table->numberOfRows(0), 1);
}

namespace {
// Records the end of drags, decelerations and animated scrolls, with the x offset cut to an
// integer.
struct ScrollLog : ScrollViewDelegate {
  std::vector<std::string> events;
  void scrollViewDidEndDragging(ScrollView&, bool) override { events.push_back("dragEnd"); }
  void scrollViewDidEndDecelerating(ScrollView& s) override {
    events.push_back("decelerated at " + std::to_string(static_cast<int>(s.contentOffset().x)));
  }
  void scrollViewDidEndScrollingAnimation(ScrollView& s) override {
    events.push_back("animated to " + std::to_string(static_cast<int>(s.contentOffset().x)));
  }
};
}  // namespace

TEST_F(Controls, PagingScrollViewSwipesOnePageAndReportsTheEndOnTheClock) {
  auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 300, 270));
  // The content is 900 wide in a 300-wide view, which makes three pages and a largest offset of
  // 600.
  scroll->setContentSize(Size{900, 0});
  scroll->setPagingEnabled(true);
  scroll->setBounces(false);
  auto log = std::make_shared<ScrollLog>();
  scroll->setScrollDelegate(log);
  page()->addSubview(scroll);
  // A drag of 120 points snaps to the next page at once. The final false leaves the deceleration
  // for the clock, so only dragEnd is logged so far.
  driver::swipe(scroll, Point{-120, 0}, false);
  EXPECT_EQ(scroll->contentOffset().x, 300);
  EXPECT_EQ(log->events, std::vector<std::string>{"dragEnd"});
  // The deceleration ends only when the clock moves by its full duration.
  driver::advance(ScrollView::kDecelerationDuration);
  EXPECT_EQ(log->events.back(), "decelerated at 300");
  driver::swipe(scroll, Point{-200, 0});
  // A further swipe cannot pass the last page, so the offset stays at 900 - 300 = 600.
  driver::swipe(scroll, Point{-200, 0});  // already on the last page
  EXPECT_EQ(scroll->contentOffset().x, 600);
  log->events.clear();
  // An animated offset change reports nothing until the clock runs through the animation.
  scroll->setContentOffset(Point{0, 0}, true);
  EXPECT_TRUE(log->events.empty());
  driver::advance(ScrollView::kScrollAnimationDuration);
  EXPECT_EQ(log->events, std::vector<std::string>{"animated to 0"});
}

// Images resolve from the SDK bundle first, then the bundle root. The ".png" extension is optional
// and "@2x" files count two pixels per point.
TEST(Images, NamedImagesFollowTheBundleNameRules) {
  namespace fs = std::filesystem;
  std::string bundle = Runtime::bundlePath();
  fs::create_directories(bundle + "/QNSDK.bundle");
  auto write = [](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  std::string red = Image::solid(Size{4, 2}, Color::red())->pngData();
  std::string blue = Image::solid(Size{6, 6}, Color::blue())->pngData();
  write(bundle + "/QNSDK.bundle/qn_noPic.png", red);
  // The root copy is 6 x 6 blue and the SDK copy is 4 x 2 red, so a width of 4 shows which one was
  // found.
  write(bundle + "/qn_noPic.png", blue);  // the SDK bundle wins
  write(bundle + "/QNSDK.bundle/qn_suIcon_right@2x.png", blue);
  // A file whose contents are not PNG data makes named() return nullptr rather than an empty
  // image.
  write(bundle + "/QNSDK.bundle/broken.png", "not a png");
  auto a = Image::named("qn_noPic");
  // Naming with or without ".png" resolves to the same file.
  auto b = Image::named("qn_noPic.png");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->width(), 4);
  EXPECT_EQ(b->pixel(0, 0), Color::red());
  // Asking for the plain name finds the "@2x" file.
  auto retina = Image::named("qn_suIcon_right.png");
  ASSERT_TRUE(retina);
  EXPECT_EQ(retina->width(), 3);  // 6 pixels at 2 per point
  EXPECT_EQ(Image::named("broken"), nullptr);
  EXPECT_EQ(Image::named("missing"), nullptr);
  // A name containing ".." is refused instead of being looked up outside the bundle.
  EXPECT_EQ(Image::named("../etc/passwd"), nullptr);
  EXPECT_EQ(Image::fromData("garbage"), nullptr);
  EXPECT_EQ(Image::fromData(""), nullptr);
  // Round-tripping through pngData keeps the 4 x 2 size.
  auto again = Image::fromData(a->pngData());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->height(), 2);
  // The SDK's own resources are found without copying them into the game's bundle.
  EXPECT_NE(Image::named("QN_nav_back"), nullptr);
}

TEST(Images, ImageViewShowsThePlaceholderAndAsksTheLoaderHook) {
  std::vector<std::pair<std::shared_ptr<ImageView>, std::string>> asked;
  // The hook captures the local vector by reference, so it is cleared at the end before that
  // vector goes away.
  ImageView::setLoaderHook([&](std::shared_ptr<ImageView> v, const std::string& url) { asked.emplace_back(v, url); });
  auto view = std::make_shared<ImageView>(Rect(0, 0, 50, 50));
  auto placeholder = Image::solid(Size{1, 1}, Color::gray());
  // The placeholder is shown at once, the URL is recorded, and the hook is asked once with the
  // view and the address.
  view->setImageWithURL("http://127.0.0.1/a.png", placeholder);
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(view->imageURL(), "http://127.0.0.1/a.png");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, view);
  // A second request replaces the wanted address and, with a nullptr placeholder, empties the
  // image.
  view->setImageWithURL("http://127.0.0.1/b.png", nullptr);
  // The pipeline only sets the image when the view still wants that address.
  if (asked[0].first->imageURL() == asked[0].second) asked[0].first->setImage(Image::solid(Size{2, 2}, Color::red()));
  EXPECT_EQ(view->image(), nullptr);
  ImageView::setLoaderHook({});
  asked.clear();
}

namespace {
// Two sections with header views; rows of height 0 are hidden (claimed coupons).
struct Sections : TableViewDataSource, TableViewDelegate {
  // Section 0 has two rows and section 1 has three.
  long numberOfSections(TableView&) override { return 2; }
  long numberOfRows(TableView&, long section) override { return section == 0 ? 2 : 3; }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& ip) override {
    auto c = std::make_shared<TableViewCell>();
    c->textLabel()->setText("row " + std::to_string(ip.section) + "." + std::to_string(ip.row));
    return c;
  }
  // Row 1 of section 1 is given height 0, which hides it.
  double heightForRow(TableView&, const IndexPath& ip) override { return ip.section == 1 && ip.row == 1 ? 0 : 110; }
  // Only section 0 has a header; section 1's header height of 0 keeps its view from being shown.
  double heightForHeader(TableView&, long section) override { return section == 0 ? 30 : 0; }
  std::shared_ptr<View> viewForHeader(TableView&, long section) override {
    auto v = std::make_shared<Label>();
    v->setText(section == 0 ? "开服说明：动态开服" : "unused");
    return v;
  }
};
}  // namespace

TEST_F(Controls, TableSectionsHeadersFootersAndHiddenRowsShapeTheContent) {
  auto data = std::make_shared<Sections>();
  auto table = std::make_shared<TableView>(Rect(0, 0, 390, 300));
  table->setDataSource(data);
  table->setDelegate(data);
  auto footer = std::make_shared<View>(Rect(0, 0, 390, 20));
  // The footer view comes after the last section, and its own frame height adds to the content.
  table->setTableFooterView(footer);
  // A 50-point bottom inset that does not change contentSize.
  table->setContentInset(EdgeInsets{0, 0, 50, 0});
  page()->addSubview(table);
  table->reloadData();
  // 30 header + 2 x 110, then 110 + 0 + 110, then the 20-point footer.
  EXPECT_EQ(table->contentSize().height, 30 + 220 + 220 + 20);
  // Section 1 starts after the 30-point header and two 110-point rows, at 30 + 220 = 250, and its
  // header adds nothing.
  EXPECT_EQ(table->rectForRow(IndexPath::forRow(0, 1)).y(), 250);
  // Row 2 of section 1 is at 250 + 110 + 0 = 360, because the hidden row takes no height.
  EXPECT_EQ(table->rectForRow(IndexPath::forRow(2, 1)).y(), 360);
  // The footer is placed after the last row: 360 + 110 = 470.
  EXPECT_EQ(footer->frame().y(), 470);
  EXPECT_NE(driver::findByText("开服说明：动态开服"), nullptr);
  EXPECT_EQ(driver::findByText("unused"), nullptr);  // a header of height 0 is not shown
  EXPECT_EQ(driver::findByText("row 1.1"), nullptr);
  EXPECT_NE(driver::findByText("row 1.2"), nullptr);
  // The bottom inset lets the last row scroll above it.
  EXPECT_EQ(table->maxContentOffset().y, 490 + 50 - 300);
}

TEST_F(Controls, PanTranslationCanBeResetWhileDragging) {
  auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
  page()->addSubview(v);
  std::vector<Point> translations;
  auto pan = std::make_shared<PanGestureRecognizer>();
  // Each callback reads the translation and then sets it back to zero, so each value is measured
  // from the previous report.
  pan->addTarget([&](GestureRecognizer& g) {
    auto& p = static_cast<PanGestureRecognizer&>(g);
    translations.push_back(p.translationInView(v.get()));
    p.setTranslation(Point{0, 0}, v.get());
  });
  v->addGestureRecognizer(pan);
  driver::drag(v, {{50, 50}, {70, 50}, {75, 60}});
  ASSERT_EQ(translations.size(), 3u);
  // The first report moves from (50, 50) to (70, 50), which is 20 across. The next is (75, 60) -
  // (70, 50) = (5, 10). The end report has no further movement.
  EXPECT_EQ(translations[0], (Point{20, 0}));
  EXPECT_EQ(translations[1], (Point{5, 10}));
  EXPECT_EQ(translations[2], (Point{0, 0}));
}
