// The toast as a player sees it: where the box stands, how long text wraps,
// when it fades and goes, and which window it lands on.
#include <gtest/gtest.h>

#include <string>

#include "channel/ui/PyxMessage.h"
#include "channel/ui/PyxWindowManager.h"
#include "common/BoundedText.h"
#include "platform/ui/App.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"

namespace zentu {
namespace {

using namespace ui;

// Checks the toast shown by PyxMessage. With no target view the toast lands on the SDK window when
// one is open and visible, otherwise on the game window. The label sits 10 points inside a black
// rounded box that stands centred two thirds of the way down, and long text wraps within the view
// width less 40. Oversized text is cut by boundedText before layout, and the box fades after about
// 0.3 s and is removed when the fade ends. The fixture makes a game window key and visible with a
// plain root controller, and boxOf returns the label's superview, or null for a null label.
struct Toast : ::testing::Test {
  std::shared_ptr<Window> game = Window::create();
  void SetUp() override {
    game->setRootViewController(std::make_shared<ViewController>());
    game->setBackgroundColor(Color::hex("#2E7D32"));
    game->makeKeyAndVisible();
  }
  // The box of the toast showing `text` (the label's superview).
  static std::shared_ptr<View> boxOf(const std::shared_ptr<View>& label) { return label ? label->superview() : nullptr; }
};

TEST_F(Toast, AbsentTextOrViewShowsNothing) {
  // Absent text and a null view must each add nothing, checked both by the subview count and by
  // searching for the text.
  const auto before = game->subviews().size();
  PyxMessage::showMessage(std::nullopt);
  PyxMessage::showMessage(std::nullopt, game);
  PyxMessage::showMessage(std::string("登录成功"), nullptr);
  EXPECT_EQ(game->subviews().size(), before);
  EXPECT_EQ(driver::findByText("登录成功"), nullptr);
}

TEST_F(Toast, ShortTextStandsCentredTwoThirdsDownOnOneLine) {
  PyxMessage::showMessage(std::string("服务器错误"));
  auto label = std::dynamic_pointer_cast<Label>(driver::findByText("服务器错误"));
  ASSERT_NE(label, nullptr);
  auto box = boxOf(label);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->superview(), game);
  EXPECT_EQ(label->font(), Font::boldSystem(16));
  EXPECT_EQ(label->textColor(), Color::whiteColor());
  EXPECT_EQ(label->textAlignment(), TextAlignment::Center);
  EXPECT_EQ(box->backgroundColor(), Color::black());
  EXPECT_EQ(box->cornerRadius(), 5);
  EXPECT_TRUE(box->clipsToBounds());
  // The label is inset 10 points on each side, so the box is 20 points wider and 20 points taller
  // than the label.
  EXPECT_EQ(label->frame().origin, (Point{10, 10}));
  EXPECT_NEAR(label->height(), Font::boldSystem(16).lineHeight(), 1.0);

  const double lw = label->width(), lh = label->height();
  // Worked example: on a 375 × 667 screen with an 80 × 19 label, the box is 100 × 39 at x = (375 −
  // 100) / 2 = 137.5 and y = 2 × (667 − 19 − 20) / 3 ≈ 418.7.
  const Rect expected((game->width() - lw - 20) * 0.5, 2 * (game->height() - lh - 20) / 3, lw + 20, lh + 20);
  EXPECT_EQ(box->frame(), expected);
  driver::screenshot("toast");
}

TEST_F(Toast, LongTextWrapsAtViewWidthLessForty) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "账号或密码错误，请重新输入";
  auto view = std::make_shared<View>(Rect(0, 0, 300, 600));
  game->addSubview(view);
  // A 300-wide view is passed in, so the wrap limit is 300 − 40 = 260 points and the box goes on
  // that view, not on the game window.
  PyxMessage::showMessage(text, view);
  auto label = std::dynamic_pointer_cast<Label>(driver::findByText(text));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(boxOf(label)->superview(), view);
  EXPECT_EQ(label->numberOfLines(), 0);
  EXPECT_LE(label->width(), 260);
  // Twelve repeats cannot fit on one line, so the label fills most of the 260 points; the lower
  // bound of 200 rules out a much narrower layout.
  EXPECT_GT(label->width(), 200);
  EXPECT_GT(label->height(), 3 * Font::boldSystem(16).lineHeight());
  EXPECT_EQ(boxOf(label)->frame().width(), label->width() + 20);
}

TEST_F(Toast, FadesAfterADelayAndIsRemovedWhenTheFadeEnds) {
  PyxMessage::showMessage(std::string("支付成功"));
  auto box = boxOf(driver::findByText("支付成功"));
  ASSERT_NE(box, nullptr);
  // Timeline: at 0.29 s the box is untouched, by 0.31 s the fade has begun, and the box is removed
  // between 2.29 s and 2.31 s, so the fade itself runs about 2 s.
  driver::advance(0.29);
  EXPECT_EQ(box->alpha(), 1);
  EXPECT_NE(driver::findByText("支付成功"), nullptr);

  driver::advance(0.02);  // the fade has begun: going to 0, drawn near 1
  // The model alpha is already at its target of 0 while the drawn alpha still starts near 1, so
  // presentationAlpha is what tracks the fade.
  EXPECT_EQ(box->alpha(), 0);
  EXPECT_GT(box->presentationAlpha(), 0.9);
  EXPECT_EQ(box->superview(), game);
  driver::advance(1.0);
  EXPECT_GT(box->presentationAlpha(), 0.0);
  EXPECT_LT(box->presentationAlpha(), 1.0);
  EXPECT_EQ(box->superview(), game);

  driver::advance(0.98);  // 2.29 s after showing
  // The box stays attached for the whole fade and leaves only when the fade completes.
  EXPECT_EQ(box->superview(), game);
  driver::advance(0.02);
  EXPECT_EQ(box->superview(), nullptr);
}

TEST_F(Toast, HugeServerMessageIsCutBeforeItIsLaidOut) {
  const std::string huge(40000, 'x');
  PyxMessage::showMessage(huge);
  // The search uses a fragment because the shown text is no longer the full string.
  auto label = std::dynamic_pointer_cast<Label>(driver::findContainingText("xxxxxxxx"));
  ASSERT_NE(label, nullptr);
  // The label holds exactly what boundedText makes of the input, which ends in an ellipsis, and
  // its width still keeps the 40-point margin.
  EXPECT_EQ(label->text(), boundedText(huge));
  EXPECT_EQ(label->text().substr(label->text().size() - std::string("…").size()), "…");
  EXPECT_LE(label->width(), game->width() - 40);
  // The box still fits the screen.
  EXPECT_LE(boxOf(label)->height(), game->height());
}

TEST_F(Toast, GoesOnTheOpenSdkWindowElseOnTheGame) {
  PyxMessage::showMessage(std::string("一"));
  EXPECT_EQ(boxOf(driver::findByText("一"))->superview(), game);

  auto sdk = Window::create();
  // The SDK window counts only once markInterfaceWindow has tagged it; after it is hidden, the
  // toast falls back to the game window.
  PyxWindowManager::markInterfaceWindow(*sdk);
  sdk->makeKeyAndVisible();
  PyxMessage::showMessage(std::string("二"));
  EXPECT_EQ(boxOf(driver::findByText("二"))->superview(), sdk);

  sdk->setHidden(true);
  PyxMessage::showMessage(std::string("三"));
  EXPECT_EQ(boxOf(driver::findByText("三"))->superview(), game);
}

TEST(ToastWidth, MeasuresOneLineInTheSystemFont) {
  // The width of one 无 at size 13 is the reference that every case is compared with, within 1
  // point.
  const double base = PyxMessage::getWidthWithText(std::string("无"), 20, 13);
  EXPECT_GT(base, 10);
  struct Case {
    const char* name;
    std::optional<std::string> text;
    double height;
    double size;
    double expected;
  };
  // Absent or empty text measures as 无, a size of 0 or below uses 13, a negative height counts as
  // 0, a height of 1 does not narrow the result, and size 26 doubles the width.
  const std::vector<Case> cases = {
      {"absent text counts as 无", std::nullopt, 20, 13, base},
      {"empty text counts as 无", std::string(), 20, 13, base},
      {"size 0 falls back to 13", std::string("无"), 20, 0, base},
      {"negative size falls back to 13", std::string("无"), 20, -4, base},
      {"negative height counts as 0", std::string("无"), -50, 13, base},
      {"the height does not limit the width", std::string("无"), 1, 13, base},
      {"size scales the width", std::string("无"), 20, 26, 2 * base},
  };
  for (const auto& c : cases) EXPECT_NEAR(PyxMessage::getWidthWithText(c.text, c.height, c.size), c.expected, 1.0) << c.name;
  // Unlimited width: a long text stays on one line.
  const std::string longText(200, 'a');
  // 200 letters measure the same as one line in system font 13, so the width is never capped to
  // make the text wrap.
  EXPECT_NEAR(PyxMessage::getWidthWithText(longText, 20, 13), text::measure(longText, Font::system(13)).width, 1.0);
}

}  // namespace
}  // namespace zentu
