// The toast the host layer shows for server messages, and the window it goes on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ZentuMsg.h"
#include "host/ZentuSDKGameConfig.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/ui/App.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

using namespace zentu;

namespace {

// Each call makes its new window key and visible, so the order of calls decides which window ends
// up key; the top-window cases rely on the last one shown being key.
std::shared_ptr<ui::Window> shownWindow(ui::Rect frame, bool opaque = true, double level = ui::kWindowLevelNormal) {
  auto w = ui::Window::create(frame);
  w->setOpaque(opaque);
  w->setWindowLevel(level);
  w->makeKeyAndVisible();
  return w;
}

// The toast's label must be its first subview: at(0) throws std::out_of_range when there is none,
// and the reference dynamic_cast throws std::bad_cast for any other view type, so a wrong layout
// fails the test.
const ui::Label& labelOf(const ui::View& box) {
  return dynamic_cast<const ui::Label&>(*box.subviews().at(0));
}

// The box is the label plus 10 points on every side. A text measuring 100 by 20 gives a label at
// (10, 10, 100, 20) and a 120 by 40 box, centred across and placed at two thirds of the height
// left over.
TEST(ZentuMsgTest, TheToastIsLaidOutAroundItsTextAtTwoThirdsOfTheFreeHeight) {
  auto window = shownWindow(ui::Screen::bounds());
  ZentuSDKGameConfig::showWarningMsg(std::string("签名错误"));
  ASSERT_EQ(window->subviews().size(), 1u);
  const ui::View& box = *window->subviews()[0];
  const ui::Label& label = labelOf(box);

  // The expected sizes come from the same font and width limit the toast uses, so the checks hold
  // on any screen size.
  const ui::Size text = ui::text::measure("签名错误", ui::Font::boldSystem(16), window->width() - 40, 0);
  EXPECT_EQ(label.frame(), ui::Rect(10, 10, text.width, text.height));
  EXPECT_EQ(box.frame().size, (ui::Size{text.width + 20, text.height + 20}));
  EXPECT_DOUBLE_EQ(box.frame().x(), (window->width() - box.frame().width()) / 2);
  EXPECT_DOUBLE_EQ(box.frame().y(), (window->height() - box.frame().height()) * 2 / 3);
  EXPECT_EQ(box.backgroundColor(), ui::Color::black());
  EXPECT_EQ(box.cornerRadius(), 5);
  EXPECT_EQ(label.text(), "签名错误");
  EXPECT_EQ(label.font(), ui::Font::boldSystem(16));
  EXPECT_EQ(label.textColor(), ui::Color::whiteColor());
  EXPECT_EQ(label.textAlignment(), ui::TextAlignment::Center);
}

TEST(ZentuMsgTest, LongTextsWrapWithinTheWindowWidthLessForty) {
  auto window = shownWindow(ui::Screen::bounds());
  std::string longText;
  // Twelve copies make a text far wider than any screen, which forces the label to wrap.
  for (int i = 0; i < 12; ++i) longText += "服务器暂时无法处理您的请求，";
  auto box = ZentuMsg::showMessage(longText, window);
  ASSERT_NE(box, nullptr);
  const ui::Label& label = labelOf(*box);
  EXPECT_LE(label.frame().width(), window->width() - 40);
  // More than two line heights means the text wrapped onto at least three lines.
  EXPECT_GT(label.frame().height(), 2 * ui::Font::boldSystem(16).lineHeight());
  // A label at most W - 40 wide makes the box at most W - 20, so centring leaves at least 10 on
  // each side; with W = 390 the widest box is 370, at x = 10.
  EXPECT_GE(box->frame().x(), 10);
}

TEST(ZentuMsgTest, EachToastWaitsThenFadesOnItsOwnAndIsRemoved) {
  auto window = shownWindow(ui::Screen::bounds());
  auto first = ZentuMsg::showMessage("one", window);
  // After 1 s the first toast is still on screen; going by the timings noted below, it starts
  // fading at 0.3 s and is gone at 2.3 s.
  MainQueue::main().advance(1.0);
  auto second = ZentuMsg::showMessage("two", window);
  EXPECT_EQ(window->subviews().size(), 2u) << "a toast never replaces another";
  // The new toast starts fully opaque, whatever stage the first one has reached.
  EXPECT_DOUBLE_EQ(second->presentationAlpha(), 1.0);
  MainQueue::main().advance(1.0);  // first: 2.0 s in, 1.7 s into its fade
  EXPECT_EQ(window->subviews().size(), 2u);
  EXPECT_LT(first->presentationAlpha(), 0.5);
  MainQueue::main().advance(0.35);  // first done at 2.3 s
  ASSERT_EQ(window->subviews().size(), 1u);
  EXPECT_EQ(window->subviews()[0], second);
  // The second toast was shown at 1.0 s, so at 3.35 s it is 2.35 s old, past the same 2.3 s life,
  // and the window is empty.
  MainQueue::main().advance(1.0);
  EXPECT_TRUE(window->subviews().empty());
}

TEST(ZentuMsgTest, AbsentTextOrNoWindowShowsNothing) {
  ZentuSDKGameConfig::showWarningMsg(std::string("nobody sees this"));  // no window at all: no crash
  // With no window, topWindow is null and the warning is dropped.
  EXPECT_EQ(ZentuSDKGameConfig::topWindow(), nullptr);
  auto window = shownWindow(ui::Screen::bounds());
  // An absent text shows no toast, even though a window is now available.
  ZentuSDKGameConfig::showWarningMsg(std::nullopt);
  EXPECT_TRUE(window->subviews().empty());
}

TEST(ZentuMsgTest, TopWindowPrefersAFullScreenVisibleKeyWindow) {
  const ui::Rect screen = ui::Screen::bounds();
  const ui::Rect small(0, 0, 100, 100);
  struct Case {
    const char* name;
    // Returns the windows in the order they are shown (the last is key) and the expected index.
    std::function<std::pair<std::vector<std::shared_ptr<ui::Window>>, int>()> make;
  };
  const std::vector<Case> cases = {
      {"full-screen key window", [&] {
         auto a = shownWindow(screen);
         return std::make_pair(std::vector{a}, 0);
       }},
      {"small key window: the front-most opaque full-screen one", [&] {
         auto back = shownWindow(screen);
         auto front = shownWindow(screen);
         auto key = shownWindow(small);
         // The small key window does not cover the screen, so the choice falls to the opaque
         // full-screen windows, and the one shown later (front, index 1) wins over back.
         return std::make_pair(std::vector{back, front, key}, 1);
       }},
      {"transparent key window is passed over", [&] {
         auto game = shownWindow(screen);
         auto key = shownWindow(screen, false);
         // A non-opaque key window at alpha 0 is skipped in favour of the game window behind it.
         key->setAlpha(0);
         return std::make_pair(std::vector{game, key}, 0);
       }},
      {"non-opaque and hidden windows do not qualify", [&] {
         auto clear = shownWindow(screen, false);
         auto hidden = shownWindow(screen);
         auto key = shownWindow(small);
         hidden->setHidden(true);
         key->makeKeyWindow();
         // Here clear is not opaque and the other full-screen window is hidden, so no full-screen
         // window qualifies and the small key window itself, index 2, is expected.
         return std::make_pair(std::vector{clear, hidden, key}, 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting the runtime before each case removes the windows of earlier cases, which would
    // otherwise compete to be the top window.
    Runtime::resetForTests();
    auto [windows, expected] = c.make();
    EXPECT_EQ(ZentuSDKGameConfig::topWindow(), windows[static_cast<std::size_t>(expected)]);
  }
}

}  // namespace
