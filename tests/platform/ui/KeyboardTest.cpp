// The keyboard's show and hide notifications as focus moves between fields,
// and screens moving the focus on Return.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/ui/App.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/driver/TestDriver.h"
#include "tests/platform/ui/PageFixture.h"

using namespace zentu;
using namespace zentu::ui;

namespace {
// Records the keyboard notifications with the end frame of the will-notes.
struct KeyboardLog {
  // Event names with the 10-character "UIKeyboard" prefix cut off, in the order posted.
  std::vector<std::string> events;
  // End frames from the will-show and will-hide notes only; did-notes add nothing here.
  std::vector<Rect> endFrames;
  // Keeps the observers alive in the log, so notes are recorded for as long as the log exists.
  std::vector<ScopedObserver> observers;
  KeyboardLog() {
    for (const char* name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                             kKeyboardDidHideNotification}) {
      observers.emplace_back(name, [this](const Notification& n) {
        // substr assumes each observed name starts with that prefix;
        // "UIKeyboardWillShowNotification" becomes "WillShowNotification".
        events.push_back(n.name.substr(std::string("UIKeyboard").size()));
        if (n.name == kKeyboardWillShowNotification || n.name == kKeyboardWillHideNotification) {
          // A note whose user info has no readable end frame records an empty Rect, so the frame
          // list still matches the will-notes.
          endFrames.push_back(Keyboard::frameFromUserInfo(n.userInfo, kKeyboardFrameEndUserInfoKey).value_or(Rect()));
        }
      });
    }
  }
  using Events = std::vector<std::string>;
};

// A login form: account, password (Return moves on, the last one resigns).
struct Form : ShownPage {
  // The fields are built with the form; the constructor puts them on its page.
  std::shared_ptr<TextField> account = std::make_shared<TextField>(Rect(20, 40, 200, 40));
  std::shared_ptr<TextField> password = std::make_shared<TextField>(Rect(20, 90, 200, 40));
  KeyboardLog log;
  Form() {
    page()->addSubview(account);
    page()->addSubview(password);
    account->setReturnKeyType(ReturnKeyType::Next);
    password->setReturnKeyType(ReturnKeyType::Done);
    // The account field's target holds the password field only weakly, so the handler does nothing
    // once that field is gone.
    std::weak_ptr<TextField> next = password;
    account->addTarget([next](Control&) { if (auto p = next.lock()) p->becomeFirstResponder(); },
                       kControlEventEditingDidEndOnExit);
    // Return on the last field resigns it, which is what hides the keyboard.
    password->addTarget([](Control& c) { c.resignFirstResponder(); }, kControlEventEditingDidEndOnExit);
  }
};

struct Focusable : View {
  using View::View;
  // A plain view that can take the focus but offers no text input.
  bool canBecomeFirstResponder() const override { return true; }
};

struct RefusingToEnd : TextFieldDelegate {
  // Refuses every attempt to end editing, so focus cannot be taken from the field.
  bool textFieldShouldEndEditing(TextField&) override { return false; }
};
}  // namespace

// Joins the gtest fixture and the form, so each test gets a fresh form and log.
struct KeyboardNotes : ::testing::Test, Form {};

TEST_F(KeyboardNotes, FocusShowsTheKeyboardReturnMovesOnAndTheLastFieldHidesIt) {
  const Rect screen = Screen::bounds();
  // The shown keyboard covers the bottom 40% of the screen; on an 844-point-high screen that is y
  // 506.4, height 337.6.
  const Rect shown(0, screen.height() * 0.6, screen.width(), screen.height() * 0.4);
  EXPECT_FALSE(Keyboard::shared().isVisible());
  // Focusing the first field posts will-show at once with the final frame; did-show waits for the
  // clock.
  ASSERT_TRUE(driver::typeText(account, "player01"));
  EXPECT_EQ(log.events, KeyboardLog::Events{"WillShowNotification"});
  ASSERT_EQ(log.endFrames.size(), 1u);
  EXPECT_EQ(log.endFrames[0], shown);
  EXPECT_EQ(Keyboard::shared().frame(), shown);
  driver::advance(Keyboard::kAnimationDuration);
  EXPECT_EQ(log.events.back(), "DidShowNotification");

  // Return on the account field moves the focus: the keyboard stays up, nothing is posted.
  log.events.clear();
  // With no argument, pressReturn acts on the focused field.
  ASSERT_TRUE(driver::pressReturn());
  EXPECT_EQ(driver::focusedView(), password);
  ASSERT_TRUE(driver::typeIntoFocused("secret"));
  EXPECT_EQ(password->text(), "secret");
  // Focus moving between fields posts no keyboard notes.
  EXPECT_TRUE(log.events.empty());

  // Return on the last field resigns it: will-hide at once, did-hide on the clock.
  ASSERT_TRUE(driver::pressReturn());
  EXPECT_EQ(log.events, KeyboardLog::Events{"WillHideNotification"});
  // The hide end frame starts at the bottom edge of the screen.
  EXPECT_EQ(log.endFrames.back().minY(), screen.height());
  EXPECT_FALSE(Keyboard::shared().isVisible());
  driver::advance(Keyboard::kAnimationDuration);
  EXPECT_EQ(log.events.back(), "DidHideNotification");
  EXPECT_EQ(driver::focusedView(), nullptr);
  // With nothing focused, typing and Return both report false.
  EXPECT_FALSE(driver::typeIntoFocused("x"));
  EXPECT_FALSE(driver::pressReturn());
}

// Each case starts with the keyboard fully up for the account field, acts on the form, then runs
// the clock and checks the notes and visibility.
TEST(KeyboardFocus, TheKeyboardFollowsWhatReallyHasTheFocus) {
  struct Case {
    const char* name;
    std::function<void(Form&)> act;
    // The notes expected after the log has been cleared.
    KeyboardLog::Events expected;  // once the keyboard is up for the account field
    bool visible;
  };
  const std::vector<Case> cases = {
      {"a field refusing to end editing keeps the focus and the keyboard",
       [](Form& f) {
         auto refusing = std::make_shared<RefusingToEnd>();
         f.account->setDelegate(refusing);
         // The refusing delegate blocks the handover, so the password field stays unfocused.
         EXPECT_FALSE(f.password->becomeFirstResponder());
         EXPECT_TRUE(f.account->isFirstResponder());
       },
       {}, true},
      {"a focused field taken off the screen hides it",
       [](Form& f) { f.account->removeFromSuperview(); }, {"WillHideNotification", "DidHideNotification"}, false},
      {"ending editing on the page hides it", [](Form& f) { f.page()->endEditing(true); }, {"WillHideNotification", "DidHideNotification"}, false},
      {"a view taking the focus without typing hides it",
       [](Form& f) {
         auto focusable = std::make_shared<Focusable>(Rect(20, 140, 40, 40));
         f.page()->addSubview(focusable);
         EXPECT_TRUE(focusable->becomeFirstResponder());
       },
       {"WillHideNotification", "DidHideNotification"}, false},
      {"a read-only text view cannot take the focus, an editable one keeps the keyboard up",
       [](Form& f) {
         auto notes = std::make_shared<TextView>(Rect(20, 140, 200, 80));
         f.page()->addSubview(notes);
         notes->setEditable(false);
         // A read-only text view refuses focus, so the keyboard stays up for the account field.
         EXPECT_FALSE(notes->becomeFirstResponder());
         notes->setEditable(true);
         EXPECT_TRUE(notes->becomeFirstResponder());  // typing view: the keyboard stays
       },
       {}, true},
      {"hidden again before it was fully up: no did-show",
       [](Form& f) {
         // Each focus change posts its will-note at once. The will-hide comes before the
         // password's will-show, and the final hide leaves only one did-hide, with no did-show for
         // the interrupted show.
         f.account->resignFirstResponder();
         EXPECT_TRUE(f.password->becomeFirstResponder());
         f.password->resignFirstResponder();
       },
       {"WillHideNotification", "WillShowNotification", "WillHideNotification", "DidHideNotification"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets shared state so each case starts from no focus and a hidden keyboard.
    Runtime::resetForTests();
    Form f;
    ASSERT_TRUE(f.account->becomeFirstResponder());
    // Lets the first show finish so did-show is posted before the log is cleared.
    driver::advance(Keyboard::kAnimationDuration);
    ASSERT_EQ(f.log.events, (KeyboardLog::Events{"WillShowNotification", "DidShowNotification"}));
    f.log.events.clear();
    c.act(f);
    driver::advance(Keyboard::kAnimationDuration);
    EXPECT_EQ(f.log.events, c.expected);
    EXPECT_EQ(Keyboard::shared().isVisible(), c.visible);
  }
}

// A frame is read only when x, y, width and height are all present and numeric, and from an object
// only.
TEST(KeyboardFrames, UserInfoFramesReadBackAndBadOnesAreRefused) {
  Value info = Value::object();
  info["f"] = Value{{"x", 0}, {"y", 400.5}, {"width", 375}, {"height", 266.8}};
  info["text"] = Value{{"x", "0"}, {"y", 1}, {"width", 2}, {"height", 3}};
  info["partial"] = Value{{"x", 0}, {"y", 1}};
  EXPECT_EQ(Keyboard::frameFromUserInfo(info, "f"), Rect(0, 400.5, 375, 266.8));
  // A string x, a missing width and height, and a missing key each give no frame.
  for (const char* key : {"text", "partial", "absent"}) EXPECT_FALSE(Keyboard::frameFromUserInfo(info, key)) << key;
  // An array root has no keys, so no frame is read.
  EXPECT_FALSE(Keyboard::frameFromUserInfo(Value::array(), "f"));
}
