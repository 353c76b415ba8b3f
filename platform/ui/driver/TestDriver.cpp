#include "platform/ui/driver/TestDriver.h"

#include <cstdlib>
#include <filesystem>

#include "platform/MainQueue.h"
#include "platform/ui/App.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace zentu::ui::driver {

namespace {
void collect(const std::shared_ptr<View>& v, bool visibleOnly, std::vector<std::shared_ptr<View>>& out) {
  if (visibleOnly && (v->isHidden() || v->alpha() <= 0.01)) return;
  out.push_back(v);
  auto children = v->subviews();
  for (auto& c : children) collect(c, visibleOnly, out);
}

bool hasText(const View& v, const std::string& text, bool exact) {
  for (const auto& t : v.searchableTexts()) {
    if (exact ? t == text : (!t.empty() && t.find(text) != std::string::npos)) return true;
  }
  return false;
}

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
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->isHidden() && visibleOnly) continue;
    collect(*it, visibleOnly, out);
  }
  return out;
}

std::shared_ptr<View> findByTag(long tag) {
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
    if (v->className() == name) return v;
  }
  return nullptr;
}

std::vector<std::string> visibleTexts() {
  std::vector<std::string> out;
  for (auto& v : allViews()) {
    for (auto& t : v->searchableTexts()) {
      if (!t.empty()) out.push_back(t);
    }
  }
  return out;
}

bool tap(const std::shared_ptr<View>& view) {
  if (!view || !takesTouches(*view)) return false;
  auto window = view->windowPtr();
  if (!window) return false;
  Point centre = view->convertPointToView(Point{view->width() / 2, view->height() / 2}, nullptr);
  window->sendTouch(TouchPhase::Began, centre, view);
  window->sendTouch(TouchPhase::Ended, centre);
  return true;
}

bool tapText(const std::string& text) {
  // The touch lands on the nearest view that takes touches (a label does not,
  // so its row or button gets it), preferring a control around it.
  for (auto& v : allViews()) {
    if (!hasText(*v, text, true)) continue;
    auto p = v;
    while (p && !p->isUserInteractionEnabled()) p = p->superview();
    if (!p || !takesTouches(*p)) continue;
    for (auto c = p; c; c = c->superview()) {
      if (dynamic_cast<Control*>(c.get())) return tap(c);
    }
    return tap(p);
  }
  return false;
}

bool tapAt(Point p, const std::shared_ptr<Window>& w) {
  // Without a window, the front-most visible window with something at that point takes it.
  auto window = w;
  if (!window) {
    auto windows = App::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend() && !window; ++it) {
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
  window->sendTouch(TouchPhase::Began, path.front(), view);
  for (std::size_t i = 1; i < path.size(); ++i) window->sendTouch(TouchPhase::Moved, path[i]);
  window->sendTouch(TouchPhase::Ended, path.back());
  return true;
}

bool typeText(const std::shared_ptr<TextField>& field, const std::string& text) {
  if (!field || !field->isEnabled()) return false;
  if (!field->isFirstResponder() && !field->becomeFirstResponder()) return false;
  return field->insertText(text);
}

void pressReturn(const std::shared_ptr<TextField>& field) {
  if (field) field->pressReturn();
}

void swipe(const std::shared_ptr<ScrollView>& scrollView, Point translation, bool settle) {
  if (!scrollView) return;
  scrollView->swipe(translation);
  if (settle) advance(ScrollView::kDecelerationDuration);
}

bool tapRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
  if (!table || !table->cellForRow(indexPath)) return false;
  auto cell = table->cellForRow(indexPath);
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

std::string screenshot(const std::string& name) {
  const char* dir = std::getenv("ZENTU_SCREENSHOT_DIR");
  if (!dir || !*dir) return "";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string path = std::string(dir) + "/" + name + ".png";
  return writeScreenshot(path) ? path : "";
}

}  // namespace zentu::ui::driver
