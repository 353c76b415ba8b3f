// Controller lifecycle through presentation, navigation and tabs.
#include <gtest/gtest.h>

#include "platform/MainQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Layouts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/driver/TestDriver.h"
#include "platform/ui/Window.h"

using namespace zentu;
using namespace zentu::ui;

namespace {

// Records every lifecycle call as "<name>.<call>" in a shared journal.
class Probe : public ViewController {
 public:
  // The journal belongs to the fixture and must outlive the probe.
  Probe(std::string name, std::vector<std::string>* journal) : name_(std::move(name)), journal_(journal) {}
  void viewDidLoad() override { log("load"); }
  void viewWillAppear(bool) override { log("willAppear"); }
  void viewDidAppear(bool) override { log("didAppear"); }
  void viewWillDisappear(bool) override { log("willDisappear"); }
  void viewDidDisappear(bool) override { log("didDisappear"); }

 private:
  void log(const char* what) { journal_->push_back(name_ + "." + what); }
  std::string name_;
  std::vector<std::string>* journal_;
};

// Each test gets a fresh window and journal. take() returns what has been logged and clears it, so
// each expectation sees only the calls since the last take().
struct Fixture : ::testing::Test {
  std::vector<std::string> journal;
  std::shared_ptr<Window> window = Window::create();
  std::shared_ptr<Probe> make(const std::string& name) { return std::make_shared<Probe>(name, &journal); }
  std::vector<std::string> take() {
    auto out = journal;
    journal.clear();
    return out;
  }
};

using V = std::vector<std::string>;

}  // namespace

using Lifecycle = Fixture;

TEST_F(Lifecycle, RootAppearsWhenItsWindowShowsAndDisappearsWhenHidden) {
  auto root = make("root");
  window->setRootViewController(root);
  // Setting the root loads its view at once, but the appear calls wait until the window is shown.
  EXPECT_EQ(take(), V{"root.load"});
  window->makeKeyAndVisible();
  EXPECT_EQ(take(), (V{"root.willAppear", "root.didAppear"}));
  window->setHidden(true);
  EXPECT_EQ(take(), (V{"root.willDisappear", "root.didDisappear"}));
}

TEST_F(Lifecycle, FullScreenPresentAndDismissRunInOrderWithCompletions) {
  auto root = make("root");
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  take();
  auto sheet = make("sheet");
  bool presented = false;
  root->presentViewController(sheet, false, [&] { presented = true; });
  EXPECT_TRUE(presented);
  // A full-screen present runs in this order: the new controller loads and gets willAppear before
  // the presenter's willDisappear, then the two did- calls follow in the same order. Not animated,
  // the completion runs before presentViewController returns.
  EXPECT_EQ(take(), (V{"sheet.load", "sheet.willAppear", "root.willDisappear", "sheet.didAppear", "root.didDisappear"}));
  EXPECT_EQ(root->presentedViewController(), sheet);
  EXPECT_EQ(sheet->presentingViewController(), root);
  // The covered root leaves the window; the sheet is what the window shows.
  EXPECT_FALSE(root->view()->window());
  EXPECT_EQ(window->topmostController(), sheet);

  bool dismissed = false;
  sheet->dismissViewController(false, [&] { dismissed = true; });
  EXPECT_TRUE(dismissed);
  // Dismissal mirrors the present: at each step the leaving controller's call comes before the
  // returning root's.
  EXPECT_EQ(take(), (V{"sheet.willDisappear", "root.willAppear", "sheet.didDisappear", "root.didAppear"}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(root->view()->window(), window.get());
  // The dismissed sheet's view leaves the window and the root's view returns to it.
  EXPECT_EQ(sheet->view()->window(), nullptr);
}

TEST_F(Lifecycle, AnimatedTransitionsFinishOnTheClock) {
  auto root = make("root");
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  take();
  auto sheet = make("sheet");
  int completions = 0;
  root->presentViewController(sheet, true, [&] { ++completions; });
  // Animated, only the will- calls happen at once. The did- calls and the completion wait for
  // kTransitionDuration on the main queue's clock.
  EXPECT_EQ(take(), (V{"sheet.load", "sheet.willAppear", "root.willDisappear"}));
  MainQueue::main().advance(kTransitionDuration - 0.01);
  EXPECT_EQ(completions, 0);
  // 0.01 short of the duration nothing completes, and 0.02 more passes it.
  MainQueue::main().advance(0.02);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(take(), (V{"sheet.didAppear", "root.didDisappear"}));
  // Dismissing through the presenter works as well, and it also finishes after one duration.
  root->dismissViewController(true, [&] { ++completions; });
  EXPECT_EQ(take(), (V{"sheet.willDisappear", "root.willAppear"}));
  MainQueue::main().advance(kTransitionDuration);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(take(), (V{"sheet.didDisappear", "root.didAppear"}));
}

TEST_F(Lifecycle, OverFullScreenLeavesThePresenterOnScreen) {
  auto root = make("root");
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  take();
  auto picker = make("picker");
  // The Custom style leaves the presenter in place: root gets no disappear or appear calls and its
  // view stays in the window.
  picker->setModalPresentationStyle(ModalPresentationStyle::Custom);
  root->presentViewController(picker, false);
  EXPECT_EQ(take(), (V{"picker.load", "picker.willAppear", "picker.didAppear"}));
  EXPECT_EQ(root->view()->window(), window.get());
  picker->dismissViewController(false);
  EXPECT_EQ(take(), (V{"picker.willDisappear", "picker.didDisappear"}));
}

TEST_F(Lifecycle, APresenterThatAlreadyPresentsRefusesASecondController) {
  auto root = make("root");
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  root->presentViewController(make("first"), false);
  bool called = false;
  // A second present while one is showing is refused, and its completion never runs.
  root->presentViewController(make("second"), false, [&] { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(root->presentedViewController()->className(), "Probe");
}

namespace {
// A container that drops dismiss requests unless it asked for them.
class Guarded : public NavigationController {
 public:
  using NavigationController::NavigationController;
  // Starts false, so requests are dropped unless the container itself presents something.
  bool allow = false;
  void dismissViewController(bool animated, std::function<void()> completion) override {
    // The call goes on to NavigationController only when allowed or when this container has a
    // presented controller.
    if (!allow && !presentedViewController()) return;
    NavigationController::dismissViewController(animated, std::move(completion));
  }
};
}  // namespace

TEST_F(Lifecycle, DismissFromAChildGoesThroughItsContainer) {
  auto root = make("root");
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  auto inner = make("inner");
  auto nav = std::make_shared<Guarded>(inner);
  root->presentViewController(nav, false);
  take();
  // inner presents nothing itself, so its dismiss goes to its navigation container, which drops it
  // here.
  inner->dismissViewController(false);
  EXPECT_EQ(root->presentedViewController(), nav);  // dropped by the container
  nav->allow = true;
  inner->dismissViewController(false);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // The container journals nothing itself. inner, its shown child, gets the disappear calls,
  // paired with root's appear calls.
  EXPECT_EQ(take(), (V{"inner.willDisappear", "root.willAppear", "inner.didDisappear", "root.didAppear"}));
}

TEST_F(Lifecycle, PushAndPopOrderTheStackAndTheCalls) {
  auto first = make("first");
  auto nav = std::make_shared<NavigationController>(first);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  EXPECT_EQ(take(), (V{"first.load", "first.willAppear", "first.didAppear"}));
  auto second = make("second");
  nav->pushViewController(second, false);
  // Push follows the present order: the new controller's load and willAppear, the old one's
  // willDisappear, then the did- calls.
  EXPECT_EQ(take(), (V{"second.load", "second.willAppear", "first.willDisappear", "second.didAppear", "first.didDisappear"}));
  EXPECT_EQ(second->navigationController(), nav.get());
  EXPECT_EQ(nav->topViewController(), second);
  // The bar offers a back button with the previous title.
  first->setTitle("首页");
  // Popping and pushing again after the title change lets the bar's back button pick up the new
  // title.
  nav->popViewController(false);
  nav->pushViewController(second, false);
  take();
  ASSERT_TRUE(nav->navigationBar()->backButton());
  // The back title is the previous controller's title with a "‹ " prefix.
  EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "‹ 首页");

  auto third = make("third");
  nav->pushViewController(third, true);
  EXPECT_EQ(take(), (V{"third.load", "third.willAppear", "second.willDisappear"}));
  MainQueue::main().advance(kTransitionDuration);
  EXPECT_EQ(take(), (V{"third.didAppear", "second.didDisappear"}));

  // popToRoot returns both second and third. Only third, which was on screen, and first get calls.
  auto popped = nav->popToRootViewController(false);
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(take(), (V{"first.willAppear", "third.willDisappear", "first.didAppear", "third.didDisappear"}));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // Popping at the root returns nullptr and keeps the stack at one.
  EXPECT_EQ(nav->popViewController(false), nullptr);  // the root stays
  // A popped controller loses its parent.
  EXPECT_EQ(third->parentViewController(), nullptr);
}

TEST_F(Lifecycle, BarHidingTitlesButtonsAndTaggedBarSubviews) {
  auto first = make("first");
  auto nav = std::make_shared<NavigationController>(first);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  int taps = 0;
  first->navigationItem().setTitle("充值中心");
  // Items set on a controller's navigationItem show in its container's bar. tapText finds the
  // button by title and runs its handler.
  first->navigationItem().setLeftBarButtonItem(BarButtonItem::withTitle("返回", [&](BarButtonItem&) { ++taps; }));
  EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "充值中心");
  ASSERT_TRUE(driver::tapText("返回"));
  EXPECT_EQ(taps, 1);
  auto extra = std::make_shared<View>(Rect(0, 0, 10, 10));
  // A tagged view added to the bar can be found and removed by tag like any subview.
  extra->setTag(10001);
  nav->navigationBar()->addSubview(extra);
  EXPECT_EQ(nav->navigationBar()->viewWithTag(10001), extra);
  nav->navigationBar()->viewWithTag(10001)->removeFromSuperview();
  EXPECT_EQ(nav->navigationBar()->viewWithTag(10001), nullptr);
  // Hiding the bar takes its title out of what the driver can find.
  nav->setNavigationBarHidden(true);
  EXPECT_EQ(driver::findByText("充值中心"), nullptr);
}

TEST_F(Lifecycle, TabsSwitchAndOnlyTheSelectedTabAppears) {
  auto a = make("a"), b = make("b");
  a->tabBarItem().title = "我的";
  b->tabBarItem().title = "福利";
  auto tabs = std::make_shared<TabBarController>();
  // Each tab wraps its controller in a navigation controller. Only the first tab, shown by
  // default, loads.
  tabs->setViewControllers({std::make_shared<NavigationController>(a), std::make_shared<NavigationController>(b)});
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();
  EXPECT_EQ(take(), (V{"a.load", "a.willAppear", "a.didAppear"}));
  // Tapping a tab's title selects it, and b loads only now.
  ASSERT_TRUE(driver::tapText("福利"));
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_EQ(take(), (V{"b.load", "b.willAppear", "a.willDisappear", "b.didAppear", "a.didDisappear"}));
  EXPECT_EQ(b->tabBarController(), tabs.get());
  tabs->setSelectedIndex(1);
  // Reselecting the current tab and an index past the end both change nothing.
  tabs->setSelectedIndex(7);
  EXPECT_TRUE(take().empty());
}

TEST(Layouts, StoryboardsAndViewLayoutsBuildByName) {
  // Controllers register under a storyboard name plus an identifier, and views under a layout
  // name. instantiate and loadView call the matching factory.
  Layouts::registerController("QNUserShow", "QNLoginVC", [] { return std::make_shared<ViewController>(); });
  Layouts::registerView("QNPayCell", [] { return std::make_shared<TableViewCell>(); });
  Layouts::registerView("TableViewCell", [] { return std::make_shared<TableViewCell>(); });
  EXPECT_NE(instantiate("QNUserShow", "QNLoginVC"), nullptr);
  // Each instantiate calls the factory, so two calls give two objects.
  EXPECT_NE(instantiate("QNUserShow", "QNLoginVC"), instantiate("QNUserShow", "QNLoginVC"));  // a new one each time
  EXPECT_EQ(instantiate("QNUserShow", "Nope"), nullptr);
  // Both the storyboard name and the identifier must match.
  EXPECT_EQ(instantiate("Other", "QNLoginVC"), nullptr);
  // viewFromLayout looks up the layout named after the class, which is registered just above.
  EXPECT_NE(Layouts::viewFromLayout<TableViewCell>(), nullptr);  // layout named after the class
  EXPECT_NE(Layouts::loadView("QNPayCell"), nullptr);
  EXPECT_EQ(Layouts::loadView("Missing"), nullptr);
}

TEST_F(Lifecycle, AlertActionsDismissFirstThenRunTheirHandler) {
  auto root = make("root");
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  std::vector<std::string> events;
  auto alert = AlertController::make("添加新小号", "");
  // The configurator runs on the new field, so its placeholder is findable inside the alert.
  alert->addTextField([](TextField& f) { f.setPlaceholder("名称不能超过8个字符"); });
  alert->addAction(AlertAction::make("取消", AlertActionStyle::Destructive, [&](AlertAction&) { events.push_back("cancel"); }));
  alert->addAction(AlertAction::make("确认", AlertActionStyle::Default, [&](AlertAction&) {
    // The handler records whether root still presents the alert when it runs, and "gone" shows
    // that dismissal comes first.
    events.push_back("ok:" + alert->textFields()[0]->text() + (root->presentedViewController() ? " shown" : " gone"));
  }));
  root->presentViewController(alert, false);
  EXPECT_EQ(driver::presentedAlert(), alert);
  EXPECT_NE(driver::findByText("名称不能超过8个字符"), nullptr);
  ASSERT_TRUE(driver::typeText(alert->textFields()[0], "小号一"));
  // chooseAlertAction returns false for a title that no action has, and the alert stays up.
  EXPECT_FALSE(driver::chooseAlertAction("Nope"));
  // The action's button works as a tap too.
  ASSERT_TRUE(driver::tapText("确认"));
  EXPECT_EQ(events, V{"ok:小号一 gone"});
  EXPECT_EQ(driver::presentedAlert(), nullptr);
  EXPECT_FALSE(alert->chooseAction("取消"));  // one choice per alert
}
