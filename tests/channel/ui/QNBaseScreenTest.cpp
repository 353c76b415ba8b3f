// The channel's base screen in its navigation controller: the back button
// pops or dismisses, the bar can be hidden, the title can carry an image.
#include <gtest/gtest.h>

#include "channel/ui/QNBaseVC.h"
#include "channel/ui/QNNavigationController.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"

using namespace zentu;
using namespace zentu::ui;

namespace {

// Exercises QNBaseVC's left button and bar helpers inside QNNavigationController, against a game
// controller that is the root of a key window. presentInNavigation wraps a new base screen in a
// new navigation controller and presents it over the game without animation, returning both. The
// back button goes through popAction, which pops when other screens lie below, dismisses the
// navigation controller when the screen is its only one, and dismisses the screen itself when it
// has no navigation; a screen that overrides popAction replaces all of that. Further tests cover
// hiding the button and the bar, the title view with an optional image, rotation, and a button
// that outlives its screen.
struct BaseScreen : ::testing::Test {
  std::shared_ptr<Window> window = Window::create();
  std::shared_ptr<ViewController> game = std::make_shared<ViewController>();
  void SetUp() override {
    window->setRootViewController(game);
    window->makeKeyAndVisible();
  }
  // A base screen inside a new navigation controller presented over the game.
  std::pair<std::shared_ptr<QNNavigationController>, std::shared_ptr<QNBaseVC>> presentInNavigation() {
    auto screen = std::make_shared<QNBaseVC>();
    auto nav = QNNavigationController::make(screen);
    game->presentViewController(nav, false);
    return {nav, screen};
  }
};

}  // namespace

TEST_F(BaseScreen, BackButtonShowsTheBackImageAndPopsAPushedScreen) {
  auto [nav, first] = presentInNavigation();
  auto second = std::make_shared<QNBaseVC>();
  nav->pushViewController(second, false);
  ASSERT_TRUE(second->leftBtn());
  ASSERT_TRUE(second->leftBtn()->currentImage());
  EXPECT_EQ(second->leftBtn()->currentImage()->name(), QNBaseVC::kBackImageName);
  // A pushed screen's back button is 25 points wide and shows the image named by kBackImageName.
  EXPECT_EQ(second->leftBtn()->frame().size.width, 25);

  ASSERT_TRUE(driver::tap(second->leftBtn()));
  // Advancing by the transition duration lets the pop finish before the stack is read.
  driver::advance(kTransitionDuration);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->topViewController(), first);
  EXPECT_EQ(game->presentedViewController(), nav) << "popping leaves the navigation controller shown";
}

TEST_F(BaseScreen, BackButtonOfTheOnlyScreenDismissesItsNavigationController) {
  auto [nav, screen] = presentInNavigation();
  ASSERT_TRUE(driver::tap(screen->leftBtn()));
  driver::advance(kTransitionDuration);
  EXPECT_EQ(game->presentedViewController(), nullptr);
  // After the dismissal the game is once again the window's topmost controller.
  EXPECT_EQ(window->topmostController(), game);
}

TEST_F(BaseScreen, BackButtonOfAScreenWithoutNavigationDismissesTheScreen) {
  auto screen = std::make_shared<QNBaseVC>();
  game->presentViewController(screen, false);
  // popAction is called directly here; a screen presented on its own is still dismissed.
  screen->popAction();
  driver::advance(kTransitionDuration);
  EXPECT_EQ(game->presentedViewController(), nullptr);
}

TEST_F(BaseScreen, ScreensOverridePopActionAndTheBackButtonCallsTheOverride) {
  struct Sheet : QNBaseVC {
    int closes = 0;
    // Counting closes instead of popping shows that the button goes through the virtual popAction.
    void popAction() override { ++closes; }
  };
  auto sheet = std::make_shared<Sheet>();
  game->presentViewController(QNNavigationController::make(sheet), false);
  ASSERT_TRUE(driver::tap(sheet->leftBtn()));
  EXPECT_EQ(sheet->closes, 1);
  // The override did not dismiss, so the navigation controller is still presented.
  EXPECT_NE(game->presentedViewController(), nullptr);
}

TEST_F(BaseScreen, HiddenLeftBtnLeavesNoBackButtonEvenDeepInTheStack) {
  auto [nav, first] = presentInNavigation();
  auto second = std::make_shared<QNBaseVC>();
  nav->pushViewController(second, false);
  // The button is hidden on the second screen, exactly where a back button would otherwise appear.
  second->hiddenLeftBtn();
  EXPECT_FALSE(second->leftBtn()->isVisibleOnScreen());
  // The bar adds no back button of its own either, so nothing can pop the stack and it stays at
  // two screens.
  EXPECT_EQ(nav->navigationBar()->backButton(), nullptr);
  EXPECT_FALSE(driver::tap(second->leftBtn()));
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(BaseScreen, HiddenNavBarHidesAndShowsTheBar) {
  auto [nav, screen] = presentInNavigation();
  screen->hiddenNavBar(true);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_FALSE(nav->navigationBar()->isVisibleOnScreen());
  screen->hiddenNavBar(false);
  EXPECT_TRUE(nav->navigationBar()->isVisibleOnScreen());
  // Without a navigation controller it is harmless.
  auto alone = std::make_shared<QNBaseVC>();
  // This only checks that the call returns when there is no navigation controller.
  alone->hiddenNavBar(true);
}

TEST_F(BaseScreen, TitleViewCarriesTheImageBeforeTheTitleWhenTheImageExists) {
  struct Case {
    const char* image;
    bool shown;
  };
  // Three image names: one that exists, one that does not and an empty name; only the first may
  // show an icon.
  for (const Case& c : {Case{"zol_pay_titleIcon", true}, Case{"no_such_image", false}, Case{"", false}}) {
    SCOPED_TRACE(c.image);
    auto [nav, screen] = presentInNavigation();
    screen->SetBarTitleViewWithTitle("充值中心", c.image);
    auto label = driver::findByText("充值中心");
    ASSERT_TRUE(label);
    auto box = label->superview();
    ASSERT_TRUE(box);
    auto icons = driver::findAll<ImageView>(box);
    EXPECT_EQ(!icons.empty(), c.shown);
    if (c.shown) {
      // The icon must end before the label begins.
      EXPECT_LT(icons.front()->frame().maxX(), label->frame().minX());
    }
    // Centred in the bar.
    EXPECT_NEAR(box->center().x, nav->navigationBar()->width() / 2, 0.5);
    // The navigation controller is dismissed so that the next case presents over a bare game.
    game->dismissViewController(false);
  }
}

// The scoped block releases the screen while the button is kept, then the button's action fires;
// passing means the action returned with no screen left.
TEST_F(BaseScreen, BackButtonOfAScreenThatIsGoneDoesNothing) {
  std::shared_ptr<Button> back;
  {
    auto screen = std::make_shared<QNBaseVC>();
    screen->loadViewIfNeeded();
    back = screen->leftBtn();
  }
  back->sendActionsForControlEvents(kControlEventTouchUpInside);
  SUCCEED();
}

TEST_F(BaseScreen, NavigationRotatesAsItsTopScreenAllows) {
  struct Portrait : QNBaseVC {
    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return kOrientationMaskPortrait; }
  };
  // A plain base screen autorotates, and the navigation controller answers from its top screen, so
  // pushing Portrait turns rotation off and limits orientations to portrait.
  auto nav = QNNavigationController::make(std::make_shared<QNBaseVC>());
  EXPECT_TRUE(nav->shouldAutorotate());
  nav->pushViewController(std::make_shared<Portrait>(), false);
  EXPECT_FALSE(nav->shouldAutorotate());
  EXPECT_EQ(nav->supportedInterfaceOrientations(), kOrientationMaskPortrait);
}

TEST_F(BaseScreen, Screenshot) {
  auto [nav, first] = presentInNavigation();
  auto second = std::make_shared<QNBaseVC>();
  nav->pushViewController(second, false);
  second->SetBarTitleViewWithTitle("充值中心", "zol_pay_titleIcon");
  second->view()->setBackgroundColor(Color::white(0.95));
  // Saves an image of a pushed screen that has an image title.
  driver::screenshot("channel_ui_base_screen");
}
