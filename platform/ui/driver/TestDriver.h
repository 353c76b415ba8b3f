// Driving screens as a player would, for tests and the simulator (library
// zentu_ui_driver; a game never links it): find views by tag, text or class
// among the visible windows (front-most window first), tap them (touches go
// through the window, gesture recognisers and controls as on the phone), type
// into fields, press Return, drag and swipe, pull lists to refresh or to load
// more, pick table rows and alert actions, move the manual clock and write
// screenshots. Main-queue only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertController.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace zentu::ui {
class TextField;
class ScrollView;
}  // namespace zentu::ui

namespace testing {
class UnitTest;
}  // namespace testing

namespace zentu::ui::driver {

// Views under a root (the root included), depth first, back to front. visibleOnly
// skips hidden or fully transparent views and everything inside them.
std::vector<std::shared_ptr<View>> descendants(const std::shared_ptr<View>& root, bool visibleOnly = true);
// Every view of every visible window, front-most window first.
std::vector<std::shared_ptr<View>> allViews(bool visibleOnly = true);

std::shared_ptr<View> findByTag(long tag);
std::shared_ptr<View> findByTag(const std::shared_ptr<View>& root, long tag);
// A view showing exactly this text (label text, button title, field text or placeholder, ...).
std::shared_ptr<View> findByText(const std::string& text);
std::shared_ptr<View> findByText(const std::shared_ptr<View>& root, const std::string& text);
// A view whose text contains the part.
std::shared_ptr<View> findContainingText(const std::string& part);
// A view whose class name (without namespaces) is this.
std::shared_ptr<View> findByClassName(const std::string& name);
std::vector<std::string> visibleTexts();

template <class T>
std::vector<std::shared_ptr<T>> findAll(const std::shared_ptr<View>& root = nullptr) {
  std::vector<std::shared_ptr<T>> out;
  for (auto& v : root ? descendants(root) : allViews()) {
    if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
  }
  return out;
}
template <class T>
std::shared_ptr<T> find(const std::shared_ptr<View>& root = nullptr) {
  auto all = findAll<T>(root);
  return all.empty() ? nullptr : all.front();
}

// A touch down and up at the view's centre, delivered through its window. False
// (and nothing sent) when the view is not on screen or does not take touches.
bool tap(const std::shared_ptr<View>& view);
// Taps the view showing the text; false when there is none.
bool tapText(const std::string& text);
// Taps the front-most visible view with the tag; false when there is none.
bool tapTag(long tag);
// A touch through hit testing at a point of a window (by default the front-most
// visible window that has a view taking touches there).
bool tapAt(Point windowPoint, const std::shared_ptr<Window>& window = nullptr);
// A finger put down on the view, moved through the points (window coordinates) and lifted.
bool drag(const std::shared_ptr<View>& view, const std::vector<Point>& path);
// A finger put down at the view's centre, moved by the translation in `steps`
// even moves, and lifted (lift = false leaves it down: finish with release()).
bool dragBy(const std::shared_ptr<View>& view, Point translation, int steps = 8, bool lift = true);
// Lifts a finger left down by dragBy(..., lift = false) in its window.
void release(const std::shared_ptr<View>& view);
// Focuses the field (as a tap would) and types the text at its end.
bool typeText(const std::shared_ptr<TextField>& field, const std::string& text);
// The first responder of the key window, else of the front-most visible window that has one.
std::shared_ptr<View> focusedView();
// Types into the focused text field; false when no text field has the focus.
bool typeIntoFocused(const std::string& text);
void pressReturn(const std::shared_ptr<TextField>& field);
// Return in the focused text field; false when there is none.
bool pressReturn();
// A finger swipe by (dx, dy) on a scroll view; settle: also run the deceleration to its end.
void swipe(const std::shared_ptr<ScrollView>& scrollView, Point translation, bool settle = true);
// A finger drag pulling the scroll view down past its refresh header's threshold
// from the top, then lifting; settles the bounce. False when it could not drag.
bool pullToRefresh(const std::shared_ptr<ScrollView>& scrollView);
// A finger drag pushing the content up to its bottom edge and a little past it
// (where the load-more footer fires), then lifting; settles the bounce.
bool scrollToBottom(const std::shared_ptr<ScrollView>& scrollView);
bool tapRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
// The alert shown on top of any window, or nullptr.
std::shared_ptr<AlertController> presentedAlert();
bool chooseAlertAction(const std::string& title);
// Moves the manual clock, running what falls due.
void advance(double seconds);
// The folder screenshots go to: $ZENTU_SCREENSHOT_DIR when set, else "screens"
// in the build folder.
std::string screenshotDirectory();
// Writes the whole screen to "<screenshot folder>/<name>.png"; returns the path
// written, or "" when it could not be written. Characters other than letters,
// digits, '.', '-' and '_' in the name become '_'.
std::string screenshot(const std::string& name);
// Inside a GoogleTest test: the screen as "<Suite>.<Test>[-suffix].png".
// (A template so that only programs using it need GoogleTest.)
template <class UnitTest = ::testing::UnitTest>
std::string screenshotOfTest(const std::string& suffix = "") {
  const auto* info = UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-test";
  return screenshot(suffix.empty() ? name : name + "-" + suffix);
}

}  // namespace zentu::ui::driver
