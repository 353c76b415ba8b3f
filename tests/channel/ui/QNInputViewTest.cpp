// The input bar: plain text with emoji as typed, send and clear, a height that
// grows with the lines up to its maximum.
#include <gtest/gtest.h>

#include "channel/ui/QNInputView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"

using namespace zentu;
using namespace zentu::ui;

namespace {

// The comment board's part: read the text, clear the bar, keep what was posted.
struct Board : QNInputViewDelegate {
  std::vector<std::string> posted;
  std::vector<double> heights;
  void inputViewDidClickSendButton(QNInputView& bar) override {
    posted.push_back(bar.plainText());
    bar.clearText();
  }
  void inputViewDidChangeHeight(QNInputView&, double h) override { heights.push_back(h); }
};

struct InputBar : ::testing::Test {
  std::shared_ptr<Window> window = Window::create();
  std::shared_ptr<QNInputView> bar;
  std::shared_ptr<Board> board = std::make_shared<Board>();
  void SetUp() override {
    window->setBackgroundColor(Color::whiteColor());
    bar = QNInputView::make(Rect(0, 0, window->width(), 0));
    bar->setDelegate(board);
    place();
    window->addSubview(bar);
    window->makeKeyAndVisible();
  }
  // As the board lays it out: at the bottom with the height it asks for.
  void place() {
    double h = bar->heightThatFits();
    bar->setFrame(Rect(0, window->height() - h, window->width(), h));
    bar->layoutIfNeeded();
  }
  // Taps the text area and types, as a player would.
  void type(const std::string& text) {
    ASSERT_TRUE(driver::tap(bar->textView()));
    ASSERT_TRUE(bar->textView()->isFirstResponder());
    bar->insertText(text);
    place();
  }
};

}  // namespace

TEST_F(InputBar, SendHandsOverThePlainTextWithEmojiAndTheOwnerClearsIt) {
  EXPECT_TRUE(driver::findByText(QNInputView::kPlaceholder));
  type("好游戏😀👍🏻");
  EXPECT_EQ(bar->plainText(), "好游戏😀👍🏻");
  EXPECT_FALSE(driver::findByText(QNInputView::kPlaceholder));
  ASSERT_TRUE(driver::tap(bar->sendButton()));
  EXPECT_EQ(board->posted, std::vector<std::string>{"好游戏😀👍🏻"});
  EXPECT_EQ(bar->plainText(), "");
  EXPECT_TRUE(driver::findByText(QNInputView::kPlaceholder));
}

TEST_F(InputBar, BlankTextIsNotSent) {
  for (const char* blank : {"", " ", "\n\n", " \t \r\n"}) {
    SCOPED_TRACE(testing::PrintToString(blank));
    bar->setText(blank);
    ASSERT_TRUE(driver::tap(bar->sendButton()));
    EXPECT_TRUE(board->posted.empty());
  }
}

TEST_F(InputBar, HeightGrowsWithTheLinesUpToTheMaximumAndShrinksWhenCleared) {
  double one = bar->heightThatFits();
  type("第一行");
  EXPECT_EQ(bar->heightThatFits(), one);
  type("\n第二行");
  double two = bar->heightThatFits();
  EXPECT_GT(two, one);
  type("\n第三行\n第四行");
  double four = bar->heightThatFits();
  EXPECT_GT(four, two);
  type("\n第五行\n第六行");
  EXPECT_EQ(bar->heightThatFits(), four) << "four lines at most by default";
  // A long line wraps and counts as lines too.
  bar->clearText();
  EXPECT_EQ(bar->heightThatFits(), one);
  bar->setText(std::string(200, 'w'));
  EXPECT_EQ(bar->heightThatFits(), four);
  bar->setMaxLines(2);
  EXPECT_EQ(bar->heightThatFits(), two);
  // The owner heard every change of height, in order, and only changes.
  ASSERT_GE(board->heights.size(), 4u);
  for (std::size_t i = 1; i < board->heights.size(); ++i) EXPECT_NE(board->heights[i], board->heights[i - 1]);
  EXPECT_EQ(board->heights.back(), two);
}

TEST_F(InputBar, InputIsBoundedWithoutSplittingACharacterAndDeletingTakesWholeCharacters) {
  std::string emoji = "😀";
  std::string many;
  for (std::size_t i = 0; i < QNInputView::kMaxCharacters + 20; ++i) many += emoji;
  bar->setText(many);
  EXPECT_EQ(bar->plainText().size(), QNInputView::kMaxCharacters * emoji.size());
  EXPECT_FALSE(bar->insertText("a")) << "full";
  EXPECT_TRUE(bar->deleteBackward());
  EXPECT_EQ(bar->plainText().size(), (QNInputView::kMaxCharacters - 1) * emoji.size());
  EXPECT_TRUE(bar->insertText("好"));
  bar->clearText();
  EXPECT_FALSE(bar->deleteBackward());
}

TEST_F(InputBar, Screenshot) {
  type("这个版本的活动很不错😀\n期待下次更新");
  driver::screenshot("channel_ui_input_bar");
}
