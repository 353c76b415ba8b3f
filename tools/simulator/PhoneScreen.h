// PhoneScreen: the simulated phone's screen as the page sees and touches it.
// It draws every visible window with the toolkit's renderer, a few times a
// second while a page watches (once a second otherwise), and publishes a frame
// to the EventHub only when the picture changed. It turns the page's pointer
// events into touches and its key presses into typing (through the same paths
// the UI test driver uses), and describes the view tree as JSON.
//
// Main-queue only: the page server hands work to the main queue and never
// calls it from its own threads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Geometry.h"

namespace zentu {
class Timer;
}
namespace zentu::ui {
class Window;
}

namespace zentu::simulator {

class EventHub;

enum class Finger { Tap, Down, Move, Up };

// What became of a touch or a key press.
struct InputResult {
  bool ok = true;
  std::string error;     // why it was refused (ok false)
  bool handled = false;  // something on the phone took it
};

class PhoneScreen {
 public:
  // Caps of the view tree description.
  static constexpr std::size_t kMaxViews = 4000;
  static constexpr int kMaxDepth = 64;
  static constexpr std::size_t kMaxTextCharacters = 500;

  // scale: pixels per point of the frames; framesPerSecond: how often the
  // screen is looked at while a page watches.
  PhoneScreen(EventHub& hub, double scale, double framesPerSecond);
  ~PhoneScreen();
  PhoneScreen(const PhoneScreen&) = delete;
  PhoneScreen& operator=(const PhoneScreen&) = delete;

  void start();
  void stop();
  // Draws the screen and publishes it when it differs from the last frame
  // (always when force is set or there is none yet).
  void refresh(bool force = false);

  // A touch at a point of the screen (points, origin top left). A tap is a
  // finger put down and lifted at once; Down, Move and Up carry a drag.
  // Down lands in the front-most visible window that has a view taking
  // touches there; Move and Up go to the window the finger went down in
  // and may leave the screen. Refused: a point off the screen for Tap or
  // Down, Move or Up with no finger down.
  InputResult touch(Finger finger, ui::Point screenPoint);
  // Typing into the focused text field or editable text view.
  InputResult type(const std::string& text);
  InputResult backspace();
  InputResult pressReturn();

  // {"screen": {"width", "height"}, "windows": [window nodes, front-most first]};
  // each node {"class", "frame": {"x","y","width","height"} in screen points,
  // "tag", "text" (secure fields show bullets), "placeholder" (text fields),
  // "enabled", "hidden", "focused" (only when true), "children"}. At most
  // kMaxViews nodes and kMaxDepth levels; "truncated": true when cut.
  Value views() const;

 private:
  void tick();
  std::shared_ptr<ui::Window> windowAt(ui::Point screenPoint, ui::Point* local) const;

  EventHub& hub_;
  double scale_;
  double interval_;
  std::shared_ptr<Timer> timer_;
  std::vector<unsigned char> lastPixels_;
  int idleTicks_ = 0;
  std::weak_ptr<ui::Window> touchWindow_;  // the window a finger is down in
  ui::Point touchOrigin_;                  // that window's origin on the screen
  bool fingerDown_ = false;
};

}  // namespace zentu::simulator
