/*
 * Renders the phone's screen into frames for the EventHub, turns the page's touches and key
 * presses into toolkit input, and describes the windows and views as a Value. A repeating Timer
 * drives tick(). When no event stream is open, tick() skips most ticks; otherwise it calls
 * refresh(). refresh() compares the raw pixels with the copy kept in lastPixels_ and publishes a
 * PNG only when they differ or when forced. touch() keeps a drag's state in touchWindow_,
 * touchOrigin_ and fingerDown_, so Move and Up act only after a Down. views() walks the windows
 * front-most first with one TreeWriter, whose node budget all windows share.
 */
#include "tools/simulator/PhoneScreen.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/BoundedText.h"
#include "platform/Timer.h"
#include "platform/ui/App.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"
#include "tools/simulator/EventHub.h"

namespace zentu::simulator {

namespace {

// Without a page watching, the screen is looked at once in this many ticks.
constexpr int kIdleTicksPerFrame = 10;

// Component-wise difference, used to turn a screen point into a window-local one: screen point
// (50,80) minus window origin (0,20) gives (50,60).
ui::Point operator-(ui::Point a, ui::Point b) { return ui::Point{a.x - b.x, a.y - b.y}; }

Value rectValue(const ui::Rect& r) {
  return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

// One view and what lies inside it, as the page's API describes them.
class TreeWriter {
 public:
  // Counts this view before writing it, so count_ is the number of nodes written so far. A window
  // reports its own frame. Any other view converts its bounds into window coordinates with
  // convertRectToView(..., nullptr) and then adds windowOrigin, so every frame ends up in screen
  // points.
  Value node(const std::shared_ptr<ui::View>& view, ui::Point windowOrigin, int depth) {
    ++count_;
    Value out = Value::object();
    out["class"] = view->className();
    ui::Rect r = dynamic_cast<ui::Window*>(view.get())
                     ? view->frame()
                     : view->convertRectToView(view->bounds(), nullptr);
    if (!dynamic_cast<ui::Window*>(view.get())) r.origin = ui::Point{r.x() + windowOrigin.x, r.y() + windowOrigin.y};
    out["frame"] = rectValue(r);
    out["tag"] = view->tag();
    // Text fields report their displayText and placeholder. Other views report only the first
    // non-empty text from searchableTexts(), or no "text" at all.
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(view)) {
      out["text"] = boundedText(field->displayText(), PhoneScreen::kMaxTextCharacters);
      out["placeholder"] = boundedText(field->placeholder(), PhoneScreen::kMaxTextCharacters);
      if (field->isSecureTextEntry()) out["secure"] = true;
    } else {
      for (const auto& t : view->searchableTexts()) {
        if (t.empty()) continue;
        out["text"] = boundedText(t, PhoneScreen::kMaxTextCharacters);
        break;
      }
    }
    auto control = std::dynamic_pointer_cast<ui::Control>(view);
    // Controls report isEnabled; plain views fall back to whether they take user interaction.
    out["enabled"] = control ? control->isEnabled() : view->isUserInteractionEnabled();
    out["hidden"] = view->isHidden();
    if (view->isFirstResponder()) out["focused"] = true;
    Value children = Value::array();
    for (const auto& child : view->subviews()) {
      // The caps are checked before each child. A view at depth kMaxDepth-1 (63) therefore lists
      // no children and sets truncated_ only if it has subviews. Once count_ reaches kMaxViews,
      // every later sibling is cut.
      if (count_ >= PhoneScreen::kMaxViews || depth + 1 >= PhoneScreen::kMaxDepth) {
        truncated_ = true;
        break;
      }
      children.push_back(node(child, windowOrigin, depth + 1));
    }
    out["children"] = std::move(children);
    return out;
  }
  bool truncated() const { return truncated_; }
  // views() uses this to stop adding windows once the shared node budget is spent.
  bool full() const { return count_ >= PhoneScreen::kMaxViews; }

 private:
  std::size_t count_ = 0;
  bool truncated_ = false;
};

}  // namespace

// A non-positive scale falls back to 2. The fps is clamped to 1..30, so interval_ lies between
// 1/30 s and 1 s; for example, 10 fps gives 0.1 s.
PhoneScreen::PhoneScreen(EventHub& hub, double scale, double framesPerSecond)
    : hub_(hub), scale_(scale > 0 ? scale : 2), interval_(1.0 / std::clamp(framesPerSecond, 1.0, 30.0)) {}

PhoneScreen::~PhoneScreen() { stop(); }

// Calling start() again while a timer exists does nothing. The first frame is forced so a page
// gets a picture even before anything changes.
void PhoneScreen::start() {
  if (timer_) return;
  refresh(true);
  timer_ = Timer::scheduled(interval_, true, [this](Timer&) { tick(); });
}

// The timer is invalidated before the pointer is dropped, so the repeating callback, which
// captures this, stops firing; the destructor relies on this.
void PhoneScreen::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

// With streams open, every tick refreshes. With none, idleTicks_ counts up, and only every tenth
// tick refreshes; at 10 fps that is one look a second.
void PhoneScreen::tick() {
  // Nobody watching: look rarely, so a page that connects later still gets a recent frame.
  if (hub_.streams() == 0 && ++idleTicks_ < kIdleTicksPerFrame) return;
  idleTicks_ = 0;
  refresh();
}

void PhoneScreen::refresh(bool force) {
  auto image = ui::renderScreen(scale_);
  // A missing image or surface silently skips this frame.
  if (!image || !image->surface()) return;
  cairo_surface_t* surface = image->surface();
  // Flushes so pending cairo drawing reaches the pixel buffer before it is read.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // Stride includes row padding, so stride times height covers the whole buffer that is compared
  // and copied.
  std::size_t size = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                     static_cast<std::size_t>(cairo_image_surface_get_height(surface));
  if (!data) return;
  // A different buffer size counts as a change; memcmp runs only when the sizes match.
  bool same = lastPixels_.size() == size && std::memcmp(lastPixels_.data(), data, size) == 0;
  if (same && !force) return;
  lastPixels_.assign(data, data + size);
  // Width and height are published in screen points; the PNG itself is scale_ times larger.
  ui::Rect screen = ui::Screen::bounds();
  hub_.publishFrame(image->pngData(), screen.width(), screen.height());
}

// Walks App's window list from its end, treated as front-most, and skips hidden windows.
// layoutIfNeeded runs before hitTest so the test sees current frames. local must be non-null; it
// receives the window-local point.
std::shared_ptr<ui::Window> PhoneScreen::windowAt(ui::Point p, ui::Point* local) const {
  auto windows = ui::App::shared().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    auto& window = *it;
    if (window->isHidden()) continue;
    ui::Point inWindow = p - window->frame().origin;
    window->layoutIfNeeded();
    if (window->hitTest(inWindow)) {
      *local = inWindow;
      return window;
    }
  }
  return nullptr;
}

InputResult PhoneScreen::touch(Finger finger, ui::Point p) {
  InputResult result;
  if (finger == Finger::Tap || finger == Finger::Down) {
    if (!ui::Screen::bounds().contains(p)) return {false, "the point is off the screen", false};
    if (fingerDown_) {
      // A finger still down (its lift never came): lift it where it is first.
      if (auto window = touchWindow_.lock()) window->sendTouch(ui::TouchPhase::Cancelled, ui::Point{});
      fingerDown_ = false;
    }
    ui::Point local;
    auto window = windowAt(p, &local);
    // A point on the screen that no window takes is ok but unhandled.
    if (!window) return result;
    result.handled = true;
    // A tap goes through the test driver's tapAt and leaves no drag state behind.
    if (finger == Finger::Tap) {
      ui::driver::tapAt(local, window);
      return result;
    }
    window->sendTouch(ui::TouchPhase::Began, local);
    // The window is held weakly, and its origin is saved at Down; Move and Up are translated with
    // that saved origin.
    touchWindow_ = window;
    touchOrigin_ = window->frame().origin;
    fingerDown_ = true;
    return result;
  }
  if (!fingerDown_) return {false, "no finger is down", false};
  auto window = touchWindow_.lock();
  // Up clears fingerDown_ before the window check, so a window that has gone away still ends the
  // drag instead of leaving it stuck.
  if (finger == Finger::Up) fingerDown_ = false;
  if (!window) return result;
  // Move and Up points are not checked against the screen bounds.
  window->sendTouch(finger == Finger::Move ? ui::TouchPhase::Moved : ui::TouchPhase::Ended, p - touchOrigin_);
  result.handled = true;
  return result;
}

// handled is whatever typeIntoFocused or insertText returns.
InputResult PhoneScreen::type(const std::string& text) {
  auto focused = ui::driver::focusedView();
  if (std::dynamic_pointer_cast<ui::TextField>(focused)) {
    return {true, "", ui::driver::typeIntoFocused(text)};
  }
  if (auto view = std::dynamic_pointer_cast<ui::TextView>(focused)) return {true, "", view->insertText(text)};
  return {false, "no text field has the focus", false};
}

InputResult PhoneScreen::backspace() {
  auto focused = ui::driver::focusedView();
  if (auto field = std::dynamic_pointer_cast<ui::TextField>(focused)) return {true, "", field->deleteBackward()};
  // A non-editable text view falls through to the refusal below.
  if (auto view = std::dynamic_pointer_cast<ui::TextView>(focused); view && view->isEditable()) {
    // The text view has no key of its own for this: drop its last character.
    std::string text = view->text();
    if (text.empty()) return {true, "", false};
    // Steps back over UTF-8 continuation bytes so that a whole character is removed. For "aé"
    // (bytes 61 C3 A9), cut starts at 2; A9 is a continuation byte, so cut becomes 1 and the text
    // becomes "a".
    std::size_t cut = text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    view->setText(text);
    view->setNeedsLayout();
    return {true, "", true};
  }
  return {false, "no text field has the focus", false};
}

InputResult PhoneScreen::pressReturn() {
  // The driver's return handling is tried first; only when it declines does a focused text view
  // get a newline.
  if (ui::driver::pressReturn()) return {true, "", true};
  if (auto view = std::dynamic_pointer_cast<ui::TextView>(ui::driver::focusedView())) {
    return {true, "", view->insertText("\n")};
  }
  return {false, "no text field has the focus", false};
}

Value PhoneScreen::views() const {
  ui::Rect screen = ui::Screen::bounds();
  Value out = {{"screen", {{"width", screen.width()}, {"height", screen.height()}}}};
  Value windows = Value::array();
  TreeWriter writer;
  auto all = ui::App::shared().windows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (writer.full()) break;
    // Each window uses its own frame origin as windowOrigin. Only window nodes get "level" and
    // "key".
    Value node = writer.node(*it, (*it)->frame().origin, 0);
    node["level"] = (*it)->windowLevel();
    node["key"] = (*it)->isKeyWindow();
    windows.push_back(std::move(node));
  }
  out["windows"] = std::move(windows);
  out["truncated"] = writer.truncated();
  return out;
}

}  // namespace zentu::simulator
