// The view tree, windows, text measurement and animations on the manual clock.
#include <gtest/gtest.h>

#include <functional>

#include "platform/Device.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "platform/Runtime.h"
#include "platform/ui/App.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace zentu;
using namespace zentu::ui;

namespace {
// Collects the tags of a view's direct subviews in the order subviews() returns them, so each
// order check compares one list of numbers.
std::vector<long> tags(const View& v) {
  std::vector<long> out;
  for (auto& s : v.subviews()) out.push_back(s->tag());
  return out;
}
// Makes a view with the given frame and tag. The frame defaults to an empty Rect, which suffices
// where only the position in the tree matters.
std::shared_ptr<View> tagged(long tag, Rect frame = {}) {
  auto v = std::make_shared<View>(frame);
  v->setTag(tag);
  return v;
}
}  // namespace

// Steps through the subview list one call at a time. Each step starts from the order the previous
// step left.
TEST(ViewTree, SubviewOrderFollowsAddInsertBringToFrontAndRemove) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto a = tagged(1), b = tagged(2), c = tagged(3);
  root->addSubview(a);
  root->addSubview(b);
  // Index 0 is the back of the list, so c goes behind a and b, giving 3, 1, 2.
  root->insertSubview(c, 0);
  EXPECT_EQ(tags(*root), (std::vector<long>{3, 1, 2}));
  // Moving c to the front keeps the others in their order: 1, 2, 3.
  root->bringSubviewToFront(c);
  EXPECT_EQ(tags(*root), (std::vector<long>{1, 2, 3}));
  // A huge index puts the view in front, as the floating view's insert does.
  auto d = tagged(4);
  root->insertSubview(d, 1008611);
  EXPECT_EQ(tags(*root), (std::vector<long>{1, 2, 3, 4}));
  // d moves from the front (index 3) to index 0, and the rest shift back one place.
  root->sendSubviewToBack(d);
  EXPECT_EQ(tags(*root), (std::vector<long>{4, 1, 2, 3}));
  // Adding a view elsewhere moves it.
  auto other = std::make_shared<View>();
  // a leaves root before joining other, so root keeps only 4, 2, 3 and a's superview becomes
  // other.
  other->addSubview(a);
  EXPECT_EQ(tags(*root), (std::vector<long>{4, 2, 3}));
  EXPECT_EQ(a->superview(), other);
  // Removing b clears its superview as well as taking it out of root's list.
  b->removeFromSuperview();
  EXPECT_EQ(tags(*root), (std::vector<long>{4, 3}));
  EXPECT_EQ(b->superview(), nullptr);
  // A view never becomes its own ancestor's child.
  c->addSubview(root);
  EXPECT_EQ(root->superview(), nullptr);
}

// viewWithTag tests the receiver first, then each child in order, finishing a child's whole
// subtree before moving to the next sibling. The grandchild tagged 5 is therefore found before the
// later sibling with the same tag.
TEST(ViewTree, ViewWithTagSearchesDepthFirstIncludingItself) {
  auto root = tagged(7);
  auto child = tagged(1);
  auto grandchild = tagged(5);
  auto later = tagged(5);
  child->addSubview(grandchild);
  root->addSubview(child);
  root->addSubview(later);
  EXPECT_EQ(root->viewWithTag(7), root);
  EXPECT_EQ(root->viewWithTag(5), grandchild);
  EXPECT_EQ(root->viewWithTag(99), nullptr);
}

// The centre is the frame origin plus half the size: (10 + 20, 20 + 30) = (30, 50). The bounds
// keep the size but start at 0, 0.
TEST(ViewTree, FrameBoundsAndCentreStayConsistent) {
  auto v = std::make_shared<View>(Rect(10, 20, 40, 60));
  EXPECT_EQ(v->center(), (Point{30, 50}));
  EXPECT_EQ(v->bounds(), Rect(0, 0, 40, 60));
  // Setting the centre keeps the size and moves the origin: (100 − 20, 100 − 30) = (80, 70).
  v->setCenter(Point{100, 100});
  EXPECT_EQ(v->frame(), Rect(80, 70, 40, 60));
  auto root = std::make_shared<View>(Rect(0, 0, 500, 500));
  auto parent = std::make_shared<View>(Rect(5, 5, 200, 200));
  root->addSubview(parent);
  parent->addSubview(v);
  // Converting to nullptr walks up the superviews and adds each frame origin: v's (80, 70) plus
  // parent's (5, 5) gives (85, 75). root sits at 0, 0 and adds nothing.
  EXPECT_EQ(v->convertPointToView(Point{0, 0}, nullptr), (Point{85, 75}));
  // A scrolled parent (bounds origin moved) moves its children.
  parent->setBounds(Rect(0, 50, 200, 200));
  EXPECT_EQ(v->convertPointToView(Point{0, 0}, nullptr), (Point{85, 25}));
  // This is the inverse step. Subtracting parent's frame origin (5, 5) gives (80, 20), and adding
  // its bounds origin (0, 50) gives (80, 70), which is v's frame origin.
  EXPECT_EQ(parent->convertPointFromView(Point{85, 25}, nullptr), (Point{80, 70}));
}

// game and second share the normal level and appear in the order they were shown. overlay's higher
// level puts it last.
TEST(Windows, ListIsOrderedByLevelThenShowingAndKeyFollowsVisibility) {
  auto game = Window::create();
  game->makeKeyAndVisible();
  auto overlay = Window::create();
  overlay->setWindowLevel(kWindowLevelNormal + 30);
  overlay->setTag(30);
  auto second = Window::create();
  second->makeKeyAndVisible();
  // The last window made key and visible becomes the key window, even though second was key just
  // before.
  overlay->makeKeyAndVisible();
  auto list = App::shared().windows();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], game);
  EXPECT_EQ(list[1], second);
  EXPECT_EQ(list[2], overlay);
  // Drops the vector's references, so the overlay.reset() below releases the test's last strong
  // reference to that window.
  list.clear();
  EXPECT_EQ(App::shared().keyWindow(), overlay);
  EXPECT_TRUE(overlay->isKeyWindow());
  // Hiding the key window hands the key back to the previous visible key window.
  overlay->setHidden(true);
  EXPECT_EQ(App::shared().keyWindow(), second);
  // A hidden window stays in the list while someone holds it.
  EXPECT_EQ(App::shared().windows().size(), 3u);
  // Once the test's reference goes, the window is freed. This shows the application holds a hidden
  // window only weakly, and the list shrinks from 3 to 2.
  std::weak_ptr<Window> weak = overlay;
  overlay.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(App::shared().windows().size(), 2u);
}

// The application keeps a visible window alive after the test's shared_ptr goes out of scope.
// Hiding it drops that hold, and with no other window there is no key window left.
TEST(Windows, AVisibleWindowIsKeptAliveByTheApplication) {
  std::weak_ptr<Window> weak;
  {
    auto w = Window::create();
    w->makeKeyAndVisible();
    weak = w;
  }
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(App::shared().keyWindow(), weak.lock());
  weak.lock()->setHidden(true);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(App::shared().keyWindow(), nullptr);
}

// Screen and window geometry are read from the mutable device profile. A window created after the
// change takes the new screen size, and its safe area carries the profile's bottom inset.
TEST(Windows, ScreenAndSafeAreaComeFromTheDeviceProfile) {
  auto& p = Device::current().mutableProfile();
  p.screenWidth = 844;
  p.screenHeight = 390;
  p.safeAreaTop = 0;
  p.safeAreaBottom = 21;
  EXPECT_EQ(Screen::bounds(), Rect(0, 0, 844, 390));
  auto w = Window::create();
  EXPECT_EQ(w->bounds(), Rect(0, 0, 844, 390));
  EXPECT_EQ(w->safeAreaInsets(), (EdgeInsets{0, 0, 21, 0}));
}

// The application starts with a single foreground-active main scene, and new windows join it.
// setWindowScene moves other into the background scene, so each scene lists only its own window.
TEST(Windows, ScenesGroupWindowsWithAnActivationState) {
  auto& app = App::shared();
  ASSERT_EQ(app.connectedScenes().size(), 1u);
  EXPECT_EQ(app.mainScene()->activationState(), SceneActivationState::ForegroundActive);
  auto w = Window::create();
  auto background = app.addScene(SceneActivationState::Background);
  auto other = Window::create();
  other->setWindowScene(background);
  EXPECT_EQ(app.mainScene()->windows(), std::vector<std::shared_ptr<Window>>{w});
  EXPECT_EQ(background->windows(), std::vector<std::shared_ptr<Window>>{other});
}

// The observer records the orientation value carried in userInfo. The expected list holds the
// value from before each change, and there is no entry for the repeated set.
TEST(Windows, StatusBarOrientationChangePostsWithTheOldValue) {
  std::vector<int> seen;
  ScopedObserver obs(kStatusBarOrientationDidChangeNotification,
                     [&](const Notification& n) { seen.push_back(n.userInfo[kStatusBarOrientationUserInfoKey].get<int>()); });
  App::shared().setStatusBarOrientation(kInterfaceOrientationLandscapeRight);
  // Setting the orientation it already has posts nothing.
  App::shared().setStatusBarOrientation(kInterfaceOrientationLandscapeRight);
  // rotateTo also changes the status bar orientation, so it posts the third value seen.
  App::shared().rotateTo(kInterfaceOrientationPortrait);
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  EXPECT_EQ(App::shared().statusBarOrientation(), kInterfaceOrientationPortrait);
}

// Landscape swaps the screen's width and height, so width exceeds height; portrait swaps them
// back.
TEST(Windows, RotatingToLandscapeSwapsTheScreen) {
  App::shared().rotateTo(kInterfaceOrientationLandscapeLeft);
  EXPECT_GT(Screen::bounds().width(), Screen::bounds().height());
  App::shared().rotateTo(kInterfaceOrientationLandscapeRight);
  EXPECT_GT(Screen::bounds().width(), Screen::bounds().height());
  App::shared().rotateTo(kInterfaceOrientationPortrait);
  EXPECT_LT(Screen::bounds().width(), Screen::bounds().height());
}

// Five bold 16-point characters measure between 60 and 100 wide. Ten measure twice that within 1
// point, so width adds up character by character.
TEST(TextMeasure, WidthGrowsWithTextAndFontAndWrapsAtAWidth) {
  Font f16 = Font::boldSystem(16);
  Size one = text::measure("服务器错误", f16);
  Size two = text::measure("服务器错误服务器错误", f16);
  EXPECT_GT(one.width, 60);
  EXPECT_LT(one.width, 100);
  EXPECT_NEAR(two.width, one.width * 2, 1.0);
  EXPECT_GT(text::measure("服务器错误", Font::boldSystem(20)).width, one.width);
  double line = f16.lineHeight();
  // Unwrapped text is exactly one line tall, and that height is the font's line height.
  EXPECT_NEAR(one.height, line, 0.01);
  EXPECT_GT(line, 16);
  EXPECT_LT(line, 30);
  // Wrapping at a width: more lines, none wider than the width.
  std::string longText = "这是一条很长的提示信息，用来检查换行是否正确，宽度不能超过限制。";
  // With a 150-point limit the text breaks into at least three lines, none of them wider than the
  // limit.
  Size wrapped = text::measure(longText, f16, 150);
  EXPECT_LE(wrapped.width, 150);
  EXPECT_GE(text::lineCount(longText, f16, 150), 3);
  // The wrapped height is the line count times the font's line height.
  EXPECT_NEAR(wrapped.height, line * text::lineCount(longText, f16, 150), 1.0);
  // Empty text measures zero high, not one line high.
  EXPECT_EQ(text::measure("", f16), (Size{0, 0}));
}

// With the default line limit, sizeToFit widens the label past its 100-point frame to the ceiling
// of the measured text width.
TEST(Labels, SizeToFitUsesTheFontAndWrapsWhenLinesAreUnlimited) {
  auto label = std::make_shared<Label>(Rect(0, 0, 100, 10));
  label->setFont(Font::boldSystem(16));
  label->setText("需要确认用户隐私协议");
  label->sizeToFit();
  Size single = label->bounds().size;
  EXPECT_GT(single.width, 100);  // one line, as wide as the text needs
  EXPECT_EQ(single.width, std::ceil(text::measure("需要确认用户隐私协议", Font::boldSystem(16)).width));

  // With numberOfLines 0 the width stays at most 100 and the text wraps, so the height reaches at
  // least two line heights (allowing 1 point of rounding).
  label->setFrame(Rect(0, 0, 100, 10));
  label->setNumberOfLines(0);
  label->sizeToFit();
  EXPECT_LE(label->width(), 100);
  EXPECT_GE(label->height(), 2 * Font::boldSystem(16).lineHeight() - 1);

  // An attributed text takes the widest font of its runs.
  AttributedString mixed("￥", TextAttributes{Font::systemWithWeight(14, FontWeight::Medium)});
  mixed.append("100", TextAttributes{Font::system(24)});
  label->setNumberOfLines(1);
  label->setAttributedText(mixed);
  EXPECT_EQ(label->text(), "￥100");
  label->sizeToFit();
  EXPECT_GE(label->height(), std::ceil(Font::system(24).lineHeight()) - 1);
}

// Delay 0.3 plus duration 2.0 puts the end at 2.3 s. After 1.3 s the animation is 1.0 s in, about
// halfway. 2.29 s has not finished it, and 2.31 s has, with finished = true.
TEST(Animations, ValuesChangeAtOnceAndCompletionRunsAfterDelayPlusDuration) {
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  std::vector<std::string> events;
  View::animate(2.0, 0.3, kAnimationOptionAllowUserInteraction, [&] { v->setAlpha(0); },
                [&](bool finished) { events.push_back(finished ? "done" : "cut"); });
  // The model value changes as soon as animate returns. Only the drawn value lags behind.
  EXPECT_EQ(v->alpha(), 0);
  EXPECT_EQ(View::runningAnimationCount(), 1u);
  // Drawn values run behind the model until the animation ends.
  EXPECT_EQ(v->presentationAlpha(), 1);
  MainQueue::main().advance(1.3);
  EXPECT_NEAR(v->presentationAlpha(), 0.5, 0.3);
  EXPECT_TRUE(events.empty());
  MainQueue::main().advance(0.99);
  EXPECT_TRUE(events.empty());
  MainQueue::main().advance(0.02);
  EXPECT_EQ(events, std::vector<std::string>{"done"});
  EXPECT_EQ(View::runningAnimationCount(), 0u);
  EXPECT_EQ(v->presentationAlpha(), 0);
}

// The completions arrive in the order the animations end: the zero-length one when the queue next
// runs, the 0.3 s fade, then the 0.5 s spring.
TEST(Animations, SpringAndPlainAnimationsCompleteInOrderOfTheirEnds) {
  auto v = std::make_shared<View>(Rect(0, -600, 300, 270));
  std::vector<std::string> order;
  View::animate(0.5, 0, 0.6, 0.8, 0, [&] { v->setFrame(Rect(0, 0, 300, 270)); }, [&](bool) { order.push_back("spring"); });
  View::animate(0.3, [&] { v->setBackgroundColor(Color::black().withAlpha(0.5)); }, [&](bool) { order.push_back("fade"); });
  View::animate(0, [&] { v->setCenter(Point{1, 1}); }, [&](bool) { order.push_back("instant"); });
  // The model centre is already the final value, even though no completion has run yet.
  EXPECT_EQ(v->center(), (Point{1, 1}));
  EXPECT_TRUE(order.empty());  // even a zero-length animation completes later, on the queue
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(order, std::vector<std::string>{"instant"});
  // 0.3 s ends the fade, and a further 0.2 s reaches the spring's 0.5 s end.
  MainQueue::main().advance(0.3);
  MainQueue::main().advance(0.2);
  EXPECT_EQ(order, (std::vector<std::string>{"instant", "fade", "spring"}));
}

// A change inside performWithoutAnimation is applied with no animation recorded, even within an
// animate block. The drawn alpha therefore equals the model alpha at once.
TEST(Animations, WithoutAnimationNothingIsRecorded) {
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  View::animate(1.0, [&] { View::performWithoutAnimation([&] { v->setAlpha(0.2); }); });
  EXPECT_FALSE(v->hasRunningAnimations());
  EXPECT_EQ(v->presentationAlpha(), 0.2);
}

namespace {
// The lookups the SDK's window manager makes: windows of the first foreground-active
// scene, the key window among them, and the SDK window by level and tag.
std::vector<std::shared_ptr<Window>> allWindows() {
  // Only the first foreground-active scene is tried. If it has no windows, the break falls through
  // to the front scene instead of searching on.
  for (auto& scene : App::shared().connectedScenes()) {
    if (scene->activationState() == SceneActivationState::ForegroundActive) {
      auto w = scene->windows();
      if (!w.empty()) return w;
      break;
    }
  }
  auto scenes = App::shared().connectedScenes();
  // With no scenes at all, the application's own window list is the answer.
  return scenes.empty() ? App::shared().windows() : scenes.front()->windows();
}
// Both the level and the tag must match; a window matching only one of them is skipped.
std::shared_ptr<Window> interfaceWindow() {
  for (auto& w : allWindows()) {
    if (w->windowLevel() == kWindowLevelNormal + 30 && w->tag() == 30) return w;
  }
  return nullptr;
}
// Tries the interface window while shown, then the first listed window while shown, and finally
// the key window, which may be nullptr.
std::shared_ptr<Window> topVisibleWindow() {
  auto i = interfaceWindow();
  if (i && !i->isHidden()) return i;
  auto all = allWindows();
  if (!all.empty() && !all.front()->isHidden()) return all.front();
  return App::shared().keyWindow();
}
}  // namespace

TEST(Windows, SdkWindowIsFoundByLevelAndTagAndIsTopWhileVisible) {
  auto game = Window::create();
  game->makeKeyAndVisible();
  // game is the only window, so it is the first listed and is shown.
  EXPECT_EQ(topVisibleWindow(), game);
  EXPECT_EQ(interfaceWindow(), nullptr);

  // This window has no tag 30 and is never made visible, so none of the lookups ever return it.
  auto sameLevelOtherTag = Window::create();
  sameLevelOtherTag->setWindowLevel(30);
  auto sdk = Window::create();
  sdk->setWindowLevel(kWindowLevelNormal + 30);
  sdk->setTag(30);
  sdk->makeKeyAndVisible();
  EXPECT_EQ(interfaceWindow(), sdk);
  EXPECT_EQ(topVisibleWindow(), sdk);
  EXPECT_TRUE(sdk->isKeyWindow());

  // The hidden window stays listed because the test still holds it. The top window falls back to
  // game, and game takes the key back.
  sdk->setHidden(true);
  EXPECT_EQ(interfaceWindow(), sdk);  // still listed while held
  EXPECT_EQ(topVisibleWindow(), game);
  EXPECT_EQ(App::shared().keyWindow(), game);
  // A window of a background scene does not count.
  App::shared().mainScene()->setActivationState(SceneActivationState::Background);
  auto active = App::shared().addScene(SceneActivationState::ForegroundActive);
  auto other = Window::create();
  other->setWindowScene(active);
  other->makeKeyAndVisible();
  EXPECT_EQ(allWindows(), std::vector<std::shared_ptr<Window>>{other});
}

// App::topWindow is checked over a table of window setups. Each case builds its windows and names
// the index expected on top.
TEST(Windows, TopWindowIsTheFullScreenKeyElseTheFrontOpaqueFullScreenOne) {
  const Rect screen = Screen::bounds();
  const Rect small(0, 0, 100, 100);
  // Every window shown this way becomes key, so the last one shown in a case is that case's key
  // window.
  auto show = [](Rect frame, double level = kWindowLevelNormal, bool opaque = true) {
    auto w = Window::create(frame);
    w->setWindowLevel(level);
    w->setOpaque(opaque);
    w->makeKeyAndVisible();
    return w;
  };
  struct Case {
    const char* name;
    // The windows, and the index of the one expected on top (-1: none).
    std::function<std::pair<std::vector<std::shared_ptr<Window>>, int>()> make;
  };
  const std::vector<Case> cases = {
      {"no window", [] { return std::make_pair(std::vector<std::shared_ptr<Window>>{}, -1); }},
      {"full-screen key window even under a higher one", [&] {
         // The key window covers the whole screen, so it wins even though the alert-level window
         // lies above it.
         auto high = show(screen, kWindowLevelAlert);
         auto key = show(screen);
         return std::make_pair(std::vector{high, key}, 1);
       }},
      {"small key: the front-most opaque full-screen window by level", [&] {
         // The key window is small. The answer is the highest-level opaque full-screen window, so
         // high (normal + 30) beats later (normal), giving index 0.
         auto high = show(screen, kWindowLevelNormal + 30);
         auto later = show(screen);
         auto key = show(small, kWindowLevelAlert);
         return std::make_pair(std::vector{high, later, key}, 0);
       }},
      {"transparent key window is passed over", [&] {
         // The key window is neither opaque nor visible (alpha 0), so the opaque full-screen game
         // window is chosen.
         auto game = show(screen);
         auto key = show(screen, kWindowLevelNormal, false);
         key->setAlpha(0);
         return std::make_pair(std::vector{game, key}, 0);
       }},
      {"hidden and see-through windows do not qualify: the small key is the fallback", [&] {
         // clear is not opaque and hidden is hidden, so no full-screen window qualifies and the
         // small key window at index 2 is used.
         auto clear = show(screen, kWindowLevelNormal, false);
         auto hidden = show(screen);
         auto key = show(small);
         hidden->setHidden(true);
         return std::make_pair(std::vector{clear, hidden, key}, 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh runtime. Otherwise windows still held from earlier cases would
    // take part.
    Runtime::resetForTests();
    auto [windows, expected] = c.make();
    // An expected index of −1 means no window at all.
    EXPECT_EQ(App::shared().topWindow(), expected < 0 ? nullptr : windows[static_cast<std::size_t>(expected)]);
  }
}

// front has the higher level and is never shown, yet windowWithTag returns it. Once the test
// releases it, back is the only match.
TEST(Windows, WindowWithTagFindsTheFrontMostOneEvenWhenHidden) {
  auto back = Window::create();
  back->setTag(30);
  back->makeKeyAndVisible();
  auto front = Window::create();
  front->setTag(30);
  front->setWindowLevel(kWindowLevelStatusBar);
  EXPECT_EQ(App::shared().windowWithTag(30), front);
  EXPECT_EQ(App::shared().windowWithTag(31), nullptr);
  // front was never visible, so the application held no reference to it and it is freed here.
  front.reset();
  EXPECT_EQ(App::shared().windowWithTag(30), back);
}

// With no orientation list in the bundle's Info.plist, the mask is all but upside-down. Writing
// the two landscape entries changes the mask on the next call.
TEST(Windows, SupportedOrientationsComeFromTheInformationDictionary) {
  EXPECT_EQ(App::shared().supportedInterfaceOrientations(), kOrientationMaskAllButUpsideDown);
  Value info = Value::object();
  info["UISupportedInterfaceOrientations"] = Value::array({"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"});
  ASSERT_TRUE(plist::writeFileAtomic(Runtime::bundlePath() + "/Info.plist", info));
  EXPECT_EQ(App::shared().supportedInterfaceOrientations(), kOrientationMaskLandscape);
}

// Wrapping at exactly the measured single-line width must not push the last character onto a
// second line, for both CJK and Latin text.
TEST(TextMeasure, ABoxAsWideAsItsMeasuredTextKeepsItOnOneLine) {
  for (const char* s : {"服务器错误", "请先绑定手机号", "账号复制成功", "Pay success 12.5"}) {
    Font f = Font::boldSystem(16);
    Size one = text::measure(s, f);
    EXPECT_EQ(text::lineCount(s, f, one.width), 1) << s;
    EXPECT_NEAR(text::measure(s, f, one.width).height, f.lineHeight(), 0.01) << s;
  }
}
