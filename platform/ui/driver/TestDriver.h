// Driving screens as a player would, for tests: find views by tag, text or
// class among the visible windows (front-most window first), tap them
// (touches go through the window, gesture recognisers and controls as on the
// phone), type into fields, press Return, swipe scroll views, pick table rows
// and alert actions, and move the manual clock. Main-queue only.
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
// A touch through hit testing at a point of a window (by default the front-most
// visible window that has a view taking touches there).
bool tapAt(Point windowPoint, const std::shared_ptr<Window>& window = nullptr);
// A finger put down on the view, moved through the points (window coordinates) and lifted.
bool drag(const std::shared_ptr<View>& view, const std::vector<Point>& path);
// Focuses the field (as a tap would) and types the text at its end.
bool typeText(const std::shared_ptr<TextField>& field, const std::string& text);
void pressReturn(const std::shared_ptr<TextField>& field);
// A finger swipe by (dx, dy) on a scroll view; settle: also run the deceleration to its end.
void swipe(const std::shared_ptr<ScrollView>& scrollView, Point translation, bool settle = true);
bool tapRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
// The alert shown on top of any window, or nullptr.
std::shared_ptr<AlertController> presentedAlert();
bool chooseAlertAction(const std::string& title);
// Moves the manual clock, running what falls due.
void advance(double seconds);
// Writes the screen to "<$ZENTU_SCREENSHOT_DIR>/<name>.png" when that variable is set;
// returns the path written, or "".
std::string screenshot(const std::string& name);

}  // namespace zentu::ui::driver
