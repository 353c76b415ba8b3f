/*
 * Drives screens through the real event paths. Finders walk App's windows from the front-most,
 * take each window's views depth first and return the first match. Taps and drags check that the
 * view and every ancestor take touches, then call Window::sendTouch with that view forced for
 * Began, so a covering view cannot take the touch. Later phases go to the active touch. Typing
 * goes through a text field's focus and insert calls. Scroll helpers work out the drag distance
 * from the scroll view's offsets and rubber-band factor, then advance the manual clock so the
 * bounce settles.
 */
#include "platform/ui/driver/TestDriver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/MainQueue.h"
#include "platform/ui/App.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace zentu::ui::driver {

namespace {
void collect(const std::shared_ptr<View>& v, bool visibleOnly, std::vector<std::shared_ptr<View>>& out) {
  // A hidden or nearly transparent view (alpha at most 0.01) is pruned together with everything
  // inside it; otherwise a parent comes before its children.
  if (visibleOnly && (v->isHidden() || v->alpha() <= 0.01)) return;
  out.push_back(v);
  auto children = v->subviews();
  for (auto& c : children) collect(c, visibleOnly, out);
}

bool hasText(const View& v, const std::string& text, bool exact) {
  for (const auto& t : v.searchableTexts()) {
    // Containment ignores empty texts; an empty part would otherwise match every view with any
    // text.
    if (exact ? t == text : (!t.empty() && t.find(text) != std::string::npos)) return true;
  }
  return false;
}

// The view must be on screen, and user interaction must be enabled on it and on every ancestor up
// to the root.
bool takesTouches(const View& v) {
  if (!v.isVisibleOnScreen()) return false;
  for (const View* p = &v; p; p = p->superview().get()) {
    if (!p->isUserInteractionEnabled()) return false;
  }
  return true;
}
}  // namespace

std::vector<std::shared_ptr<View>> descendants(const std::shared_ptr<View>& root, bool visibleOnly) {
  std::vector<std::shared_ptr<View>> out;
  if (root) collect(root, visibleOnly, out);
  return out;
}

std::vector<std::shared_ptr<View>> allViews(bool visibleOnly) {
  std::vector<std::shared_ptr<View>> out;
  auto windows = App::shared().windows();
  // Walks App's list from its end so the front-most window's views come first.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->isHidden() && visibleOnly) continue;
    collect(*it, visibleOnly, out);
  }
  return out;
}

std::shared_ptr<View> findByTag(long tag) {
  // The first match wins: the front-most window first, and within it parents before children and
  // earlier subviews before later ones.
  for (auto& v : allViews()) {
    if (v->tag() == tag) return v;
  }
  return nullptr;
}

std::shared_ptr<View> findByTag(const std::shared_ptr<View>& root, long tag) {
  for (auto& v : descendants(root)) {
    if (v->tag() == tag) return v;
  }
  return nullptr;
}

std::shared_ptr<View> findByText(const std::string& text) {
  for (auto& v : allViews()) {
    if (hasText(*v, text, true)) return v;
  }
  return nullptr;
}

std::shared_ptr<View> findByText(const std::shared_ptr<View>& root, const std::string& text) {
  for (auto& v : descendants(root)) {
    if (hasText(*v, text, true)) return v;
  }
  return nullptr;
}

std::shared_ptr<View> findContainingText(const std::string& part) {
  for (auto& v : allViews()) {
    if (hasText(*v, part, false)) return v;
  }
  return nullptr;
}

std::shared_ptr<View> findByClassName(const std::string& name) {
  for (auto& v : allViews()) {
    // The class name must match exactly.
    if (v->className() == name) return v;
  }
  return nullptr;
}

std::vector<std::string> visibleTexts() {
  std::vector<std::string> out;
  for (auto& v : allViews()) {
    for (auto& t : v->searchableTexts()) {
      // Order follows allViews; empty texts are left out.
      if (!t.empty()) out.push_back(t);
    }
  }
  return out;
}

namespace {
// A touch down and up on `target` at the centre of `at` (the target or a view inside it).
bool touchAtCentre(const std::shared_ptr<View>& target, const std::shared_ptr<View>& at) {
  if (!target || !takesTouches(*target)) return false;
  auto window = target->windowPtr();
  if (!window) return false;
  // Layout runs first so the centre is computed from current frames.
  window->layoutIfNeeded();
  Point centre = at->convertPointToView(Point{at->width() / 2, at->height() / 2}, nullptr);
  // Began is forced onto the target, and Ended goes to the active touch at the same point without
  // hit testing.
  window->sendTouch(TouchPhase::Began, centre, target);
  window->sendTouch(TouchPhase::Ended, centre);
  return true;
}
}  // namespace

bool tap(const std::shared_ptr<View>& view) { return touchAtCentre(view, view); }

bool tapText(const std::string& text) {
  // The touch lands on the nearest view that takes touches (a label does not,
  // so its row or button gets it), preferring a control around it.
  for (auto& v : allViews()) {
    if (!hasText(*v, text, true)) continue;
    // Climbs to the nearest ancestor with interaction enabled; when it or an ancestor refuses
    // touches, later matches are tried.
    auto p = v;
    while (p && !p->isUserInteractionEnabled()) p = p->superview();
    if (!p || !takesTouches(*p)) continue;
    // The finger lands on the text itself (a segment's title picks that segment).
    for (auto c = p; c; c = c->superview()) {
      // Example: a segment title's label inside a segmented control. The control gets the touch,
      // placed at the label's centre, so that segment is picked.
      if (dynamic_cast<Control*>(c.get())) return touchAtCentre(c, v);
    }
    return tap(p);
  }
  return false;
}

bool tapTag(long tag) { return tap(findByTag(tag)); }

bool tapAt(Point p, const std::shared_ptr<Window>& w) {
  // Without a window, the front-most visible window with something at that point takes it.
  auto window = w;
  if (!window) {
    auto windows = App::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend() && !window; ++it) {
      // Only a visible window whose hit test finds a view at the point is chosen; the touch itself
      // is not forced onto any view.
      if (!(*it)->isHidden() && (*it)->hitTest(p)) window = *it;
    }
  }
  if (!window) return false;
  window->sendTouch(TouchPhase::Began, p);
  window->sendTouch(TouchPhase::Ended, p);
  return true;
}

bool drag(const std::shared_ptr<View>& view, const std::vector<Point>& path) {
  if (!view || path.empty() || !takesTouches(*view)) return false;
  auto window = view->windowPtr();
  if (!window) return false;
  // A one-point path gives Began and Ended at the same spot with no Moved.
  window->sendTouch(TouchPhase::Began, path.front(), view);
  for (std::size_t i = 1; i < path.size(); ++i) window->sendTouch(TouchPhase::Moved, path[i]);
  window->sendTouch(TouchPhase::Ended, path.back());
  return true;
}

namespace {
// Where a finger left down by dragBy is.
Point heldAt;
}  // namespace

bool dragBy(const std::shared_ptr<View>& view, Point translation, int steps, bool lift) {
  if (!view || !takesTouches(*view)) return false;
  auto window = view->windowPtr();
  if (!window) return false;
  // Steps are at least 1, so the division below is never by zero. Example: translation (0, 80)
  // with 8 steps moves to 10, 20, … 80 below the centre, and the last move lands exactly on start
  // plus translation.
  steps = std::max(1, steps);
  Point start = view->convertPointToView(Point{view->width() / 2, view->height() / 2}, nullptr);
  window->sendTouch(TouchPhase::Began, start, view);
  Point at = start;
  for (int i = 1; i <= steps; ++i) {
    at = Point{start.x + translation.x * i / steps, start.y + translation.y * i / steps};
    window->sendTouch(TouchPhase::Moved, at);
  }
  // Only one held finger is remembered; a second dragBy overwrites it.
  heldAt = at;
  if (lift) window->sendTouch(TouchPhase::Ended, at);
  return true;
}

void release(const std::shared_ptr<View>& view) {
  // Ends whatever touch is active in the view's window; a null or windowless view sends nothing.
  if (auto window = view ? view->windowPtr() : nullptr) window->sendTouch(TouchPhase::Ended, heldAt);
}

bool typeText(const std::shared_ptr<TextField>& field, const std::string& text) {
  if (!field || !field->isEnabled()) return false;
  // Focus is requested only when the field lacks it; a refused focus returns false and types
  // nothing.
  if (!field->isFirstResponder() && !field->becomeFirstResponder()) return false;
  return field->insertText(text);
}

void pressReturn(const std::shared_ptr<TextField>& field) {
  if (field) field->pressReturn();
}

std::shared_ptr<View> focusedView() {
  auto responderOf = [](const std::shared_ptr<Window>& w) -> std::shared_ptr<View> {
    View* r = w && !w->isHidden() ? w->firstResponder() : nullptr;
    return r ? r->shared_from_this() : nullptr;
  };
  // The key window wins even when it is not front-most; hidden windows are ignored.
  if (auto v = responderOf(App::shared().keyWindow())) return v;
  auto windows = App::shared().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (auto v = responderOf(*it)) return v;
  }
  return nullptr;
}

bool typeIntoFocused(const std::string& text) {
  auto field = std::dynamic_pointer_cast<TextField>(focusedView());
  return field && field->insertText(text);
}

bool pressReturn() {
  auto field = std::dynamic_pointer_cast<TextField>(focusedView());
  if (!field) return false;
  field->pressReturn();
  return true;
}

void swipe(const std::shared_ptr<ScrollView>& scrollView, Point translation, bool settle) {
  if (!scrollView) return;
  scrollView->swipe(translation);
  // With settle, the clock moves by one full deceleration duration.
  if (settle) advance(ScrollView::kDecelerationDuration);
}

namespace {
// Finger travel past an edge that moves the content `distance` beyond it.
double travelPast(double distance) { return distance / ScrollView::kRubberBand; }
}  // namespace

bool pullToRefresh(const std::shared_ptr<ScrollView>& scrollView) {
  if (!scrollView) return false;
  auto header = scrollView->refreshHeader();
  double threshold = header ? header->height() : RefreshHeader::kHeight;
  // Distance from the current offset up to the top, never negative.
  double toTop = std::max(0.0, scrollView->contentOffset().y - scrollView->minContentOffset().y);
  // A positive y drags the content down: first to the top, then past it by the finger travel that
  // moves content 10 beyond the threshold. Example: offset 120, top 0, header 60 gives 120 plus 70
  // divided by kRubberBand.
  if (!dragBy(scrollView, Point{0, toTop + travelPast(threshold + 10)})) return false;
  advance(ScrollView::kDecelerationDuration);
  return true;
}

bool scrollToBottom(const std::shared_ptr<ScrollView>& scrollView) {
  if (!scrollView) return false;
  double toBottom = std::max(0.0, scrollView->maxContentOffset().y - scrollView->contentOffset().y);
  // A negative y pushes the content up to its bottom edge, then on by the finger travel that moves
  // it 20 past.
  if (!dragBy(scrollView, Point{0, -(toBottom + travelPast(20))})) return false;
  advance(ScrollView::kDecelerationDuration);
  return true;
}

bool tapRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
  if (!table || !table->cellForRow(indexPath)) return false;
  auto cell = table->cellForRow(indexPath);
  // An off-screen cell is tapped through the table itself, without a touch, and still counts as
  // success.
  if (!cell->isVisibleOnScreen()) {
    table->tapRow(indexPath);
    return true;
  }
  return tap(cell);
}

std::shared_ptr<AlertController> presentedAlert() {
  auto windows = App::shared().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->isHidden()) continue;
    // Walks each window's chain from the root upward, so the alert nearest the root in the
    // front-most visible window is returned.
    for (auto c = (*it)->rootViewController(); c; c = c->presentedViewController()) {
      if (auto a = std::dynamic_pointer_cast<AlertController>(c)) return a;
    }
  }
  return nullptr;
}

bool chooseAlertAction(const std::string& title) {
  auto alert = presentedAlert();
  return alert && alert->chooseAction(title);
}

void advance(double seconds) { MainQueue::main().advance(seconds); }

std::string screenshotDirectory() {
  const char* dir = std::getenv("ZENTU_SCREENSHOT_DIR");
  // An empty variable counts as unset; the fallback is the compile-time default.
  return dir && *dir ? std::string(dir) : std::string(ZENTU_DEFAULT_SCREENSHOT_DIR);
}

std::string screenshot(const std::string& name) {
  // Example: "Login screen/1" becomes "Login_screen_1"; an empty name becomes "screen".
  std::string file = name.empty() ? "screen" : name;
  for (char& c : file) {
    bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  std::string dir = screenshotDirectory();
  std::error_code ec;
  // A failure to create the folder is ignored here; the write's result alone decides whether the
  // path or "" is returned.
  std::filesystem::create_directories(dir, ec);
  std::string path = dir + "/" + file + ".png";
  return writeScreenshot(path) ? path : "";
}

}  // namespace zentu::ui::driver
