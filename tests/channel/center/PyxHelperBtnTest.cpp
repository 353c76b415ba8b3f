// The floating assistant as a player meets it: where it rests, how a touch
// becomes a tap or a drag, where a drop snaps to, the user centre it opens, and
// the online-time heartbeat with the play-time end, all on the manual clock.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "channel/QNSdkInitUtil.h"
#include "channel/QuenorSDK.h"
#include "channel/account/QNGameOverView.h"
#include "channel/center/PyxHelperBtn.h"
#include "channel/center/QNSuTabBarVC.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/PyxWindowManager.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "platform/Timer.h"
#include "platform/ui/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"
#include "tests/channel/ChannelTestSupport.h"

namespace zentu {
namespace {

using namespace ui;
using test::ScriptedServer;

// One screen shape written into the device profile before the button is created; its width and
// height decide portrait or landscape, and the safe-area bottom and system version take part in
// how a drop on the left edge in landscape is placed.
struct Shape {
  double width = 390, height = 844;  // portrait unless wider than high
  double safeAreaBottom = 34;
  const char* systemVersion = "16.4";
};
const Shape kPortrait{};
// Landscape swaps the sides and uses a 21-point bottom safe area.
const Shape kLandscape{844, 390, 21};

// A game on screen, the screen rooms wired, a channel server that lets play go on.
struct Assistant : ::testing::Test {
  // Replaced on each start(); the fixture's heartbeat replies and the report counting both go
  // through it.
  std::unique_ptr<ScriptedServer> server;
  std::shared_ptr<Window> game;
  std::vector<std::pair<std::string, std::string>> failures;

  // Every test starts in portrait; the landscape tests hide the window, let it go and call start()
  // again.
  void SetUp() override { start(kPortrait); }

  void start(const Shape& shape) {
    auto& profile = Device::current().mutableProfile();
    profile.screenWidth = shape.width;
    profile.screenHeight = shape.height;
    profile.safeAreaBottom = shape.safeAreaBottom;
    profile.systemVersion = shape.systemVersion;
    server.reset();  // the old server lets go of the transport before the new one takes it
    server = std::make_unique<ScriptedServer>();
    // A reply with z set to 1 lets play go on; the end-of-play tests override it with z set to 0.
    server->onCoded("login/setTime", {{"z", 1}, {"b", "ok"}});
    QNSdkInitUtil::wireScreenLinks();
    game = Window::create();
    game->setBackgroundColor(Color::hex("#1B5E20"));
    game->setRootViewController(std::make_shared<ViewController>());
    auto title = std::make_shared<Label>(Rect(0, shape.height / 2 - 20, shape.width, 40));
    title->setText("GAME");
    title->setTextAlignment(TextAlignment::Center);
    title->setTextColor(Color::whiteColor());
    game->rootViewController()->view()->addSubview(title);
    game->makeKeyAndVisible();
    // The heartbeat sends this name as its "n" parameter.
    ShareVale::sharedInstance().setUserName(std::string("adult01"));
    // Collects every logout or failure the SDK reports to the game, as (message, code) pairs.
    QNScreenLinks::shared().setLoginFailedBlock(
        [this](const std::string& message, const std::string& code) { failures.emplace_back(message, code); });
  }

  std::shared_ptr<PyxHelperBtn> button() {
    // show() is what places the button on the key window; shared() alone does not put it on
    // screen.
    PyxHelperBtn::show();
    return PyxHelperBtn::shared();
  }

  // Drags from the button's centre: a small first move (only counted), then to each point.
  static void dragTo(const std::shared_ptr<PyxHelperBtn>& b, std::vector<Point> points) {
    const Point c = b->center();
    // The 5-point first move is counted but does not move the button, so the points given
    // afterwards decide whether the touch is a drag.
    std::vector<Point> path{c, Point{c.x - 5, c.y}};
    path.insert(path.end(), points.begin(), points.end());
    ASSERT_TRUE(driver::drag(b, path));
  }

  std::size_t reports() const {
    std::size_t n = 0;
    // Counts only heartbeat requests among everything the server has seen.
    for (const auto& r : server->seen()) n += r.path == "login/setTime";
    return n;
  }
  // Moves the clock and lets the reports of the fires that fell due come back.
  void advanceAndSettle(double seconds, std::size_t expectedReports) {
    driver::advance(seconds);
    // With 0 expected the wait passes at once, and the short run that follows is what would catch
    // an unwanted report.
    test::waitFor([&] { return reports() >= expectedReports; });
    MainQueue::main().runUntil([] { return false; }, 0.15);  // a report too many would arrive meanwhile
  }
};

TEST_F(Assistant, FirstShowDocksItRightHalfHiddenOnTheGameWindow) {
  EXPECT_EQ(PyxHelperBtn::shared()->superview(), nullptr);  // not placed before it is shown
  PyxHelperBtn::hide();  // a logout before any login
  EXPECT_EQ(PyxHelperBtn::shared()->superview(), nullptr);

  auto b = button();
  EXPECT_EQ(b->superview(), game);
  // Width 60 and height 90 at y 30, centred on the right edge: x 390 - 30 = 360 puts half the
  // button off screen, so its centre is (390, 75).
  EXPECT_EQ(b->frame(), Rect(390 - 30, 30, 60, 90));
  EXPECT_EQ(b->center(), (Point{390, 75}));
  EXPECT_EQ(b->alpha(), 0.5);
  ASSERT_NE(b->currentImage(), nullptr);
  EXPECT_EQ(b->currentImage()->name(), "qn_suIcon_right.png");
  // A right inset of 30 leaves the image only the left 30 points, the half that is on screen.
  EXPECT_EQ(b->imageEdgeInsets(), (EdgeInsets{0, 0, 0, 30}));
  EXPECT_EQ(b->imageView()->frame(), Rect(0, 0, 30, 90));  // the half on screen
  EXPECT_EQ(b->status(), 0);
  // 1 in portrait (844 high, 390 wide); the landscape test expects 0.
  EXPECT_EQ(b->screenFlag(), 1);
  EXPECT_EQ(b->keyWindowWidth(), 390);
  EXPECT_EQ(b->keyWindowHeight(), 844);
  driver::screenshot("assistant_docked_right");

  // Hidden and shown again, in front of what the game added meanwhile.
  PyxHelperBtn::hide();
  EXPECT_TRUE(b->isHidden());
  game->addSubview(std::make_shared<View>(Rect(0, 0, 100, 100)));
  PyxHelperBtn::show();
  EXPECT_FALSE(b->isHidden());
  EXPECT_EQ(game->subviews().back(), b);
  EXPECT_EQ(PyxHelperBtn::shared(), b);
}

TEST_F(Assistant, LandscapeIsMeasuredOnceAtCreation) {
  // The old game window is hidden and let go before start() builds the landscape one.
  game->setHidden(true);
  game.reset();
  start(kLandscape);
  auto b = button();
  EXPECT_EQ(b->center(), (Point{844, 75}));
  EXPECT_EQ(b->screenFlag(), 0);
  // A later rotation does not re-measure.
  App::shared().rotateTo(kInterfaceOrientationPortrait);
  dragTo(b, {Point{400, 200}});
  EXPECT_EQ(b->keyWindowWidth(), 844);
  EXPECT_EQ(b->screenFlag(), 0);
}

// ---- touches: tap or drag ----

struct TouchCase {
  const char* name;
  std::vector<Point> offsets;  // from the button's centre; the first is where the finger goes down
  bool tap;
};

class AssistantTouch : public Assistant, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(AssistantTouch, OnlyADragPastThirtyPointsAfterTheFirstMoveMovesIt) {
  auto b = button();
  const Point c = b->center();
  std::vector<Point> path;
  // Offsets are turned into window points around the button's centre; the first is where the
  // finger goes down.
  for (auto o : GetParam().offsets) path.push_back(Point{c.x + o.x, c.y + o.y});
  ASSERT_TRUE(driver::drag(b, path));
  // After the release no touch is counted and the button is not moving, tap or drag alike.
  EXPECT_EQ(b->touchCount(), 0);
  EXPECT_FALSE(b->isMoving());
  // A tap leaves the button in place, hides it and presents the user centre in a window that
  // becomes the top visible one.
  if (GetParam().tap) {
    EXPECT_EQ(b->center(), c);
    EXPECT_TRUE(b->isHidden());
    ASSERT_NE(b->keyWindow(), nullptr);
    auto root = b->keyWindow()->rootViewController();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QNSuTabBarVC>(root->presentedViewController()), nullptr);
    EXPECT_EQ(PyxWindowManager::topVisibleWindow(), b->keyWindow());
  } else {
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(b->keyWindow(), nullptr);
  }
}

// Only moves after the first count: a single move is a tap however far it goes, -29 points stays a
// tap, and exactly 30 points is already a drag.
INSTANTIATE_TEST_SUITE_P(
    Drags, AssistantTouch,
    ::testing::Values(TouchCase{"down and up", {{0, 0}}, true},
                      TouchCase{"one move however far", {{0, 0}, {-60, 40}}, true},
                      TouchCase{"moves that stay under thirty points", {{0, 0}, {-5, 0}, {-20, 15}, {-29, 0}}, true},
                      TouchCase{"a move thirty points away", {{0, 0}, {-5, 0}, {-30, 0}}, false},
                      TouchCase{"a long drag", {{0, 0}, {-5, 0}, {-100, 100}, {-200, 300}}, false}),
    [](const auto& info) {
      std::string n = info.param.name;
      // gtest test names allow only letters, digits and underscores, so every other character of
      // the case name becomes '_'.
      for (auto& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

// ---- drops: which edge, where it rests, and the pull-in ----

struct DropCase {
  const char* name;
  Shape shape;
  Point drop;
  int edge;          // btnAnimations after the release
  Point rest;        // centre after the snap
  const char* look;  // image name
  double alpha;
  int status;
  Point pulledIn;  // centre after setStatus(1)
};

class AssistantDrop : public Assistant, public ::testing::WithParamInterface<DropCase> {};

TEST_P(AssistantDrop, SnapsToTheNearestEdgeAndPullsIn) {
  const DropCase& c = GetParam();
  game->setHidden(true);
  game.reset();
  start(c.shape);
  auto b = button();
  // Every drag passes through (200, 200) first, so the drop point alone decides the edge.
  dragTo(b, {Point{200, 200}, c.drop});
  EXPECT_EQ(b->btnAnimations(), c.edge);
  EXPECT_EQ(b->center(), c.rest);
  ASSERT_NE(b->currentImage(), nullptr);
  EXPECT_EQ(b->currentImage()->name(), c.look);
  EXPECT_EQ(b->alpha(), c.alpha);
  EXPECT_EQ(b->status(), c.status);
  EXPECT_FALSE(b->isHidden());
  EXPECT_EQ(b->keyWindow(), nullptr);  // a drag never opens the user centre
  // One second lets the snap, which takes about a tenth, finish before the screenshots.
  driver::advance(1);
  if (std::string(c.name) == "left") driver::screenshot("assistant_docked_left");
  if (std::string(c.name) == "none") driver::screenshot("assistant_free");

  // Pulling in brings a docked button 60 points onto the screen; a free one stays where it is.
  b->setStatus(1);
  EXPECT_EQ(b->center(), c.pulledIn);
}

constexpr const char* kRight = "qn_suIcon_right.png";
constexpr const char* kLeft = "qn_suIcon_left.png";
constexpr const char* kFree = "qn_suIcon_center.png";
const Shape kOldSystem{844, 390, 21, "10.3"};
const Shape kNoHomeIndicator{844, 390, 0};

// Worked examples: a drop at x 360 in portrait snaps to the right edge at x 390 and pulls in to
// 390 - 60 = 330, and a bottom drop rests at y 844 and pulls in to 784. In landscape a left drop
// with a 21-point safe area stays at x 60 with the free look, while a safe area of 0 or system
// "10.3" docks it at x 0.
INSTANTIATE_TEST_SUITE_P(
    Edges, AssistantDrop,
    ::testing::Values(
        DropCase{"right", kPortrait, {360, 400}, 2, {390, 400}, kRight, 0.5, 0, {330, 400}},
        DropCase{"bottom_over_right", kPortrait, {350, 810}, 3, {350, 844}, kFree, 0.51, 0, {350, 784}},
        DropCase{"top_from_the_right_band", kPortrait, {370, 10}, 4, {370, 60}, kFree, 0.51, 1, {370, 60}},
        DropCase{"left", kPortrait, {40, 400}, 0, {0, 400}, kLeft, 0.5, 0, {60, 400}},
        DropCase{"top_from_the_left_band", kPortrait, {50, 30}, 4, {50, 60}, kFree, 0.51, 1, {50, 60}},
        DropCase{"bottom_from_the_left_band", kPortrait, {50, 800}, 3, {50, 844}, kFree, 0.51, 0, {50, 784}},
        DropCase{"bottom", kPortrait, {200, 800}, 3, {200, 844}, kFree, 0.51, 0, {200, 784}},
        DropCase{"top_portrait_rests_fully_visible", kPortrait, {200, 40}, 4, {200, 60}, kFree, 0.51, 1, {200, 60}},
        DropCase{"none", kPortrait, {200, 300}, 4, {200, 300}, kFree, 0.51, 1, {200, 300}},
        DropCase{"edge_bands_are_inclusive", kPortrait, {330, 400}, 2, {390, 400}, kRight, 0.5, 0, {330, 400}},
        DropCase{"just_outside_every_band", kPortrait, {61, 61}, 4, {61, 61}, kFree, 0.51, 1, {61, 61}},
        DropCase{"top_landscape_rests_half_hidden", kLandscape, {400, 40}, 1, {400, 0}, kFree, 0.51, 0, {400, 60}},
        DropCase{"left_landscape_clears_the_home_indicator", kLandscape, {30, 200}, 0, {60, 200}, kFree, 0.51, 1,
                 {60, 200}},
        DropCase{"left_landscape_without_home_indicator", kNoHomeIndicator, {30, 200}, 0, {0, 200}, kLeft, 0.5, 0,
                 {60, 200}},
        DropCase{"left_landscape_before_version_11", kOldSystem, {30, 200}, 0, {0, 200}, kLeft, 0.5, 0, {60, 200}},
        DropCase{"right_landscape", kLandscape, {800, 200}, 2, {844, 200}, kRight, 0.5, 0, {784, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Assistant, AFreeButtonKeepsItsLookWhenDraggedAgain) {
  auto b = button();
  // Dropped near the bottom, the button takes the free look (alpha 0.51).
  dragTo(b, {Point{200, 200}, Point{200, 810}});  // bottom: free look
  ASSERT_EQ(b->alpha(), 0.51);
  // A second drag that ends in open space keeps the free alpha and image, and the edge is 4, none.
  dragTo(b, {Point{200, 400}, Point{200, 500}});
  EXPECT_EQ(b->alpha(), 0.51);
  EXPECT_EQ(b->currentImage()->name(), kFree);
  EXPECT_EQ(b->btnAnimations(), 4);
}

TEST_F(Assistant, MovesAtSixHundredPointsPerSecondAndSnapsInATenth) {
  auto b = button();
  // Five seconds let the earlier snap end, so only the move below is running.
  dragTo(b, {Point{200, 400}});  // resting free
  driver::advance(5);
  // 300 points at 600 points per second take half a second; the model centre jumps to the target
  // at once while the presentation catches up.
  b->starMoveToCenter(Point{200, 100});  // 300 points: half a second
  EXPECT_EQ(b->center(), (Point{200, 100}));
  driver::advance(0.25);
  // A quarter-second in, the presentation sits about halfway between y 400 and y 100, near 250,
  // with 60 points of tolerance.
  EXPECT_NEAR(b->presentationFrame().midY(), 250, 60);
  EXPECT_TRUE(b->hasRunningAnimations());
  // 0.25 + 0.26 = 0.51 s, past the half-second move.
  driver::advance(0.26);
  EXPECT_FALSE(b->hasRunningAnimations());

  // An edge snap ends within 0.11 s.
  b->startAnimation(PyxHelperBtn::kEdgeRight);
  EXPECT_TRUE(b->hasRunningAnimations());
  driver::advance(0.11);
  EXPECT_FALSE(b->hasRunningAnimations());
}

// ---- the user centre ----

std::shared_ptr<QNSuTabBarVC> openCentre(const std::shared_ptr<PyxHelperBtn>& b) {
  // Returns nullptr when the tap fails, no key window exists or the window has no root, so tests
  // assert on the result.
  if (!driver::tap(b)) return nullptr;
  auto window = b->keyWindow();
  if (!window || !window->rootViewController()) return nullptr;
  return std::dynamic_pointer_cast<QNSuTabBarVC>(window->rootViewController()->presentedViewController());
}

TEST_F(Assistant, TapOpensTheUserCentreInAnSdkWindow) {
  auto b = button();
  auto centre = openCentre(b);
  ASSERT_NE(centre, nullptr);
  auto window = b->keyWindow();
  // The centre gets its own full-screen SDK window, white and key, at the interface level and tag,
  // and the button hides while it is open.
  EXPECT_EQ(window->windowLevel(), PyxWindowManager::interfaceWindowLevel());
  EXPECT_EQ(window->tag(), PyxWindowManager::interfaceWindowTag());
  EXPECT_EQ(window->frame(), Screen::bounds());
  EXPECT_EQ(window->backgroundColor(), Color::whiteColor());
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(centre->modalPresentationStyle(), ModalPresentationStyle::FullScreen);
  EXPECT_TRUE(b->isHidden());
  EXPECT_EQ(PyxWindowManager::interfaceWindow(), window);
}

// hideSuspend is the setting under test; shownAgain is whether the button should come back after
// leaving the centre.
struct BackCase {
  bool hideSuspend;
  bool shownAgain;
};

class AssistantBack : public Assistant, public ::testing::WithParamInterface<BackCase> {};

TEST_P(AssistantBack, LeavingTheCentreFadesItsWindowAndShowsTheButtonUnlessSuspended) {
  ShareVale::sharedInstance().setIsHideSuspend(GetParam().hideSuspend);
  auto b = button();
  ASSERT_NE(openCentre(b), nullptr);
  // A weak pointer, so the test can check that the window is released after its fade.
  std::weak_ptr<Window> window = b->keyWindow();
  ASSERT_TRUE(driver::tapText("返回游戏"));
  EXPECT_EQ(b->isHidden(), !GetParam().shownAgain);
  EXPECT_TRUE(failures.empty());
  // The window fades to clear over 0.3 s, then goes.
  EXPECT_EQ(window.lock()->backgroundColor(), Color::clear());
  driver::advance(0.29);
  EXPECT_NE(b->keyWindow(), nullptr);
  driver::advance(0.02);
  EXPECT_EQ(b->keyWindow(), nullptr);
  EXPECT_TRUE(window.expired());
  EXPECT_EQ(PyxWindowManager::topVisibleWindow(), game);
  if (GetParam().shownAgain) {
    // The button that came back opens the centre again.
    EXPECT_TRUE(driver::tap(b));  // and it opens the centre again
  }
}

INSTANTIATE_TEST_SUITE_P(Suspend, AssistantBack,
                         ::testing::Values(BackCase{false, true}, BackCase{true, false}));

TEST_F(Assistant, LogoutFromTheCentreAnnouncesItHidesAndStopsTheHeartbeat) {
  auto b = button();
  // The heartbeat is started so the test can show that the logout stops it.
  b->startTimer();
  ASSERT_NE(openCentre(b), nullptr);
  ASSERT_TRUE(driver::tapText("退出登录"));
  // The logout reaches the game as message "注销" with code "-9", and the timer is dropped at once.
  EXPECT_EQ(failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
  EXPECT_EQ(b->timer(), nullptr);
  driver::advance(0.31);
  EXPECT_EQ(b->keyWindow(), nullptr);
  EXPECT_TRUE(b->isHidden());
  // 480 s is four heartbeat periods, with not one report.
  advanceAndSettle(480, 0);
  EXPECT_EQ(reports(), 0u);
}

class AssistantGone : public Assistant, public ::testing::WithParamInterface<const char*> {};

TEST_P(AssistantGone, CentreButtonsDoNothingOnceTheAssistantIsGone) {
  auto b = button();
  ASSERT_NE(openCentre(b), nullptr);
  // Every strong reference is dropped: the superview, the local pointer and the singleton; the
  // weak pointer proves the button is freed.
  std::weak_ptr<PyxHelperBtn> weak = b;
  b->removeFromSuperview();
  b.reset();
  Singleton<PyxHelperBtn>::drop();
  ASSERT_TRUE(weak.expired());
  ASSERT_TRUE(driver::tapText(GetParam()));
  driver::advance(1);
  EXPECT_TRUE(failures.empty());
  // The buttons' callbacks must not create a new assistant.
  EXPECT_FALSE(Singleton<PyxHelperBtn>::exists());  // not brought back by the back callback
}

INSTANTIATE_TEST_SUITE_P(Buttons, AssistantGone, ::testing::Values("退出登录", "返回游戏"));

// ---- the heartbeat ----

TEST_F(Assistant, HeartbeatReportsEveryTwoMinutesButNotAtTheStart) {
  test::LogCapture log;
  auto b = button();
  b->startTimer();
  EXPECT_NE(log.all().find("开启定时器"), std::string::npos);
  // A zero advance runs the fire at the start, which sends no report.
  advanceAndSettle(0, 0);
  // At 119 s nothing is sent; the first report goes out at 120 s and the second at 240 s.
  advanceAndSettle(119, 0);
  EXPECT_EQ(reports(), 0u);
  advanceAndSettle(1, 1);
  EXPECT_EQ(reports(), 1u);
  advanceAndSettle(120, 2);
  EXPECT_EQ(reports(), 2u);
  const auto last = server->last();
  EXPECT_EQ(last.path, "login/setTime");
  EXPECT_EQ(last.params.value("n", ""), "adult01");
  // After reporting, the timer is still running.
  EXPECT_TRUE(b->timer() && !b->timer()->isCancelled());
}

TEST_F(Assistant, StartingTheHeartbeatAgainReplacesTheRunningOne) {
  auto b = button();
  b->startTimer();
  // Restarted at 60 s, the new heartbeat reports at 180 s and 300 s; the first would have reported
  // at 120 s, and nothing arrives then.
  advanceAndSettle(60, 0);
  b->startTimer();  // e.g. a second login without a logout in between
  advanceAndSettle(60, 0);  // the first heartbeat would have reported here
  EXPECT_EQ(reports(), 0u);
  advanceAndSettle(60, 1);
  advanceAndSettle(60, 1);
  EXPECT_EQ(reports(), 1u);  // one report per period, not two
  advanceAndSettle(60, 2);
  EXPECT_EQ(reports(), 2u);
}

TEST_F(Assistant, ServerStopShowsTheEndViewAndItsButtonLogsOut) {
  // z set to 0 tells the game to stop, and the text in "b" is what the end view shows.
  server->onCoded("login/setTime", {{"z", 0}, {"b", "您今日的游戏时间已用完"}});
  int destroyed = 0;
  // Counts the destroyed notification, which only the end view's button should post.
  NotificationCenter::defaultCenter().addObserver(PyxHelperBtn::kViewDestroyedNotification,
                                                  [&](const Notification&) { ++destroyed; });
  // Set to 1 so the change to 2 after the button's logout can be seen.
  ShareVale::sharedInstance().setLoginStyle(1);
  auto b = button();
  b->startTimer();
  advanceAndSettle(120, 1);
  // The end view comes up after the reply is handled, so the test waits for it.
  ASSERT_TRUE(test::waitFor([] { return driver::find<QNGameOverView>() != nullptr; }));
  auto view = driver::find<QNGameOverView>();
  EXPECT_EQ(view->superview(), game);
  EXPECT_EQ(view->text(), "您今日的游戏时间已用完");
  EXPECT_NE(driver::findByText("温馨提示"), nullptr);
  // The timer is cancelled when play ends but is only dropped (nullptr) once the button logs out.
  EXPECT_TRUE(b->timer()->isCancelled());
  driver::screenshot("play_time_end");
  // 240 s more, two periods, with no further report.
  advanceAndSettle(240, 1);
  EXPECT_EQ(reports(), 1u);  // the heartbeat stopped
  // Ending play reports nothing to the game; only the button's tap does.
  EXPECT_TRUE(failures.empty());

  ASSERT_TRUE(driver::tapText("确定"));
  EXPECT_EQ(failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(ShareVale::sharedInstance().loginStyle(), 2u);
  EXPECT_TRUE(b->isHidden());
  EXPECT_EQ(b->timer(), nullptr);
  EXPECT_EQ(driver::find<QNGameOverView>(), nullptr);
}

TEST_F(Assistant, EndViewButtonDoesNothingOnceTheAssistantIsGone) {
  server->onCoded("login/setTime", {{"z", 0}, {"b", "时间到"}});
  int destroyed = 0;
  NotificationCenter::defaultCenter().addObserver(PyxHelperBtn::kViewDestroyedNotification,
                                                  [&](const Notification&) { ++destroyed; });
  auto b = button();
  b->startTimer();
  advanceAndSettle(120, 1);
  ASSERT_TRUE(test::waitFor([] { return driver::find<QNGameOverView>() != nullptr; }));
  // The end view stays on screen while the assistant is freed, and its button then posts nothing
  // and reports nothing.
  b->removeFromSuperview();
  b.reset();
  Singleton<PyxHelperBtn>::drop();
  ASSERT_TRUE(driver::tapText("确定"));
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(destroyed, 0);
}

TEST_F(Assistant, HeartbeatEndsWithTheButton) {
  auto b = button();
  b->startTimer();
  b->removeFromSuperview();
  b.reset();
  Singleton<PyxHelperBtn>::drop();
  // 360 s is three periods, with no report once the button is gone.
  advanceAndSettle(360, 0);
  EXPECT_EQ(reports(), 0u);
}

// A stop reply that arrives after the heartbeat was stopped or replaced ends nothing.
struct LateStopCase {
  const char* name;
  std::function<void()> meanwhile;
};

class AssistantLateStop : public Assistant, public ::testing::WithParamInterface<LateStopCase> {};

TEST_P(AssistantLateStop, ReplyOfAnEndedHeartbeatIsIgnored) {
  // The server's handler blocks on this future, so the stop reply only arrives after the meanwhile
  // step has ended or replaced the heartbeat.
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  server->on("login/setTime", [released](const test::SeenRequest&) {
    released.wait();
    return ScriptedServer::coded({{"z", 0}, {"b", "时间到"}});
  });
  auto b = button();
  b->startTimer();
  // Reaches the first period, so the report is sent and waits on the server.
  driver::advance(120);  // the report is on its way; the server holds the reply
  GetParam().meanwhile();
  release->set_value();
  // Waits for the single held request to be answered, then drains the main queue before the
  // checks.
  test::settleAfter(*server, 1);
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(driver::find<QNGameOverView>(), nullptr);
  EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, AssistantLateStop,
    ::testing::Values(LateStopCase{"logout", [] { QuenorSDK::LoginOut(); }},
                      LateStopCase{"restart", [] { PyxHelperBtn::shared()->startTimer(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Assistant, GameLogoutHidesTheButtonAndStopsTheHeartbeat) {
  auto b = button();
  b->startTimer();
  // One report before the logout, then 480 s with no more.
  advanceAndSettle(120, 1);
  QuenorSDK::LoginOut();
  EXPECT_TRUE(b->isHidden());
  EXPECT_EQ(b->timer(), nullptr);
  advanceAndSettle(480, 1);
  EXPECT_EQ(reports(), 1u);
}

TEST_F(Assistant, LoginValuesAreParkedOnTheAssistant) {
  auto& links = QNScreenLinks::shared();
  // Login data set on the screen links is also readable on the button, and storing it does not
  // show the button.
  links.setLoginData(Value{{"z", 1}, {"rz", 0}});
  EXPECT_EQ(links.loginData(), (Value{{"z", 1}, {"rz", 0}}));
  EXPECT_EQ(PyxHelperBtn::shared()->loginData(), links.loginData());
  // Parking values does not put the button on screen.
  EXPECT_EQ(PyxHelperBtn::shared()->superview(), nullptr);
  // The failure block from the button and the one from the init util both reach the game's
  // callback, one entry each.
  ASSERT_TRUE(QNSdkInitUtil::sharedInstance().FailedBlock());
  PyxHelperBtn::shared()->FailedBlock()("m", "1");
  QNSdkInitUtil::sharedInstance().FailedBlock()("m", "2");
  EXPECT_EQ(failures.size(), 2u);
}

}  // namespace
}  // namespace zentu
