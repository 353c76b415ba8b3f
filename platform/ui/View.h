// View: the node of the retained view tree. Owned by std::shared_ptr (a view
// owns its subviews; a subview knows its superview weakly). Geometry is in
// points: frame in the superview's coordinates, bounds in the view's own
// (a scroll view's bounds origin is its content offset).
//
// Property changes made inside View::animate take their final value at once;
// the renderer draws the in-between (presentation) values by the clock, and
// the completion runs on the main queue when the duration has passed, so
// tests advance the manual clock instead of waiting. Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace zentu::ui {

class Window;
class View;
class ViewController;
class GestureRecognizer;
class DrawContext;

enum class ContentMode {
  ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
  TopLeft, TopRight, BottomLeft, BottomRight
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
  Point windowLocation;
  Point previousWindowLocation;
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
  std::weak_ptr<View> view;      // the view the touch started in
  std::weak_ptr<Window> window;
  // The location in a view's coordinates (nullptr: the window's).
  Point locationInView(const View* v) const;
  Point previousLocationInView(const View* v) const;
};
using Touches = std::vector<Touch>;

// Animation options (a bit set, as the platform's).
enum AnimationOption : unsigned {
  kAnimationOptionNone = 0,
  kAnimationOptionAllowUserInteraction = 1u << 1,
  kAnimationOptionBeginFromCurrentState = 1u << 2,
  kAnimationOptionRepeat = 1u << 3,
  kAnimationOptionAutoreverse = 1u << 4,
  kAnimationOptionCurveEaseInOut = 0u << 16,
  kAnimationOptionCurveEaseIn = 1u << 16,
  kAnimationOptionCurveEaseOut = 2u << 16,
  kAnimationOptionCurveLinear = 3u << 16,
  kAnimationOptionTransitionCrossDissolve = 5u << 20,
};
using AnimationOptions = unsigned;

struct Shadow {
  Color color = Color::black();
  double opacity = 0;  // 0: no shadow
  double radius = 3;
  Size offset{0, -3};
};

class View : public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(Rect frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // ---- geometry ----
  Rect frame() const;
  virtual void setFrame(Rect frame);
  Rect bounds() const { return bounds_; }
  virtual void setBounds(Rect bounds);
  Point center() const { return center_; }
  void setCenter(Point center);
  double width() const { return bounds_.size.width; }
  double height() const { return bounds_.size.height; }

  // ---- appearance ----
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  const std::optional<Color>& backgroundColor() const { return background_; }
  virtual void setBackgroundColor(std::optional<Color> color);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { cornerRadius_ = r; }
  bool clipsToBounds() const { return clips_; }
  void setClipsToBounds(bool clips) { clips_ = clips; }
  // Same flag as clipsToBounds (the layer's name for it).
  void setMasksToBounds(bool clips) { clips_ = clips; }
  const std::optional<Color>& borderColor() const { return borderColor_; }
  void setBorderColor(std::optional<Color> color) { borderColor_ = color; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w) { borderWidth_ = w; }
  const Shadow& shadow() const { return shadow_; }
  void setShadow(Shadow s) { shadow_ = s; }
  void setShadowColor(Color c) { shadow_.color = c; }
  void setShadowOpacity(double o) { shadow_.opacity = o; }
  void setShadowRadius(double r) { shadow_.radius = r; }
  void setShadowOffset(Size s) { shadow_.offset = s; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m) { contentMode_ = m; }
  std::optional<Color> tintColor() const;
  void setTintColor(std::optional<Color> c) { tint_ = c; }
  bool isUserInteractionEnabled() const { return interaction_; }
  void setUserInteractionEnabled(bool on) { interaction_ = on; }

  // ---- hierarchy ----
  std::shared_ptr<View> superview() const { return superview_ ? superview_->weak_from_this().lock() : nullptr; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(const std::shared_ptr<View>& view);
  // Index is clamped to the number of subviews (a huge index puts it in front).
  void insertSubview(const std::shared_ptr<View>& view, long index);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void sendSubviewToBack(const std::shared_ptr<View>& view);
  void removeFromSuperview();
  // This view or the first descendant (depth first, back to front) with the tag.
  std::shared_ptr<View> viewWithTag(long tag);
  bool isDescendantOf(const View* ancestor) const;
  // The window the view is in (nullptr when not in one).
  Window* window() const;
  std::shared_ptr<Window> windowPtr() const;
  // Visible on screen: in a window, and neither it nor an ancestor hidden or fully transparent.
  bool isVisibleOnScreen() const;

  // ---- layout ----
  virtual void layoutSubviews() {}
  void setNeedsLayout() { needsLayout_ = true; }
  void layoutIfNeeded();
  virtual Size sizeThatFits(Size size) const;
  virtual void sizeToFit();
  virtual Size intrinsicContentSize() const { return Size{-1, -1}; }

  // ---- coordinates ----
  Point convertPointToView(Point p, const View* to) const;  // to == nullptr: the window
  Point convertPointFromView(Point p, const View* from) const;
  Rect convertRectToView(Rect r, const View* to) const;
  Point convertToWindow(Point p) const { return convertPointToView(p, nullptr); }

  // ---- events ----
  virtual std::shared_ptr<View> hitTest(Point p);
  virtual bool pointInside(Point p) const;
  virtual void touchesBegan(const Touches& touches);
  virtual void touchesMoved(const Touches& touches);
  virtual void touchesEnded(const Touches& touches);
  virtual void touchesCancelled(const Touches& touches);
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

  // ---- first responder and editing ----
  virtual bool canBecomeFirstResponder() const { return false; }
  // Whether focus on this view brings up the keyboard (text fields, editable text views).
  virtual bool takesKeyboardInput() const { return false; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // Resigns the first responder if it is this view or inside it. Returns whether one resigned.
  bool endEditing(bool force = true);

  // The controller whose root view this is (nullptr for other views).
  ViewController* viewController() const { return controller_; }

  // ---- drawing and lookup ----
  // Draws the view's own content (not its subviews, background or border) in its bounds.
  virtual void draw(DrawContext& context) const;
  // Texts a test can find the view by: a label's text, a button's title, a field's text, ...
  virtual std::vector<std::string> searchableTexts() const { return {}; }
  // The class name without namespaces ("QNPayCell"), for lookups by class.
  std::string className() const;

  // ---- animation ----
  static void animate(double duration, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = {});
  static void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = {});
  static void animate(double duration, double delay, double dampingRatio, double initialVelocity,
                      AnimationOptions options, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = {});
  static void performWithoutAnimation(const std::function<void()>& changes);
  // Number of animations whose completion has not run yet (all views).
  static std::size_t runningAnimationCount();
  // Values as drawn now (between the start and end values while animating).
  double presentationAlpha() const;
  Rect presentationFrame() const;
  std::optional<Color> presentationBackgroundColor() const;
  bool hasRunningAnimations() const;

  // For the toolkit: the controller that owns this root view.
  void setViewController(ViewController* controller) { controller_ = controller; }

 protected:
  // Hooks for subclasses.
  virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}
  // The next responder for unhandled touches: the owning controller's hook, else the superview.
  void forwardTouches(TouchPhase phase, const Touches& touches);

 private:
  friend class Window;
  void notifyMovedToWindow(Window* oldWindow);
  void detachChild(View* child);
  void attach(const std::shared_ptr<View>& view, long index);
  enum class Prop { Alpha, Center, Size, Background };
  void recordAnimation(Prop prop, const std::vector<double>& from, const std::vector<double>& to);

  Rect bounds_;
  Point center_;
  double alpha_ = 1;
  bool hidden_ = false;
  bool opaque_ = true;
  long tag_ = 0;
  std::optional<Color> background_;
  double cornerRadius_ = 0;
  bool clips_ = false;
  std::optional<Color> borderColor_;
  double borderWidth_ = 0;
  Shadow shadow_;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  std::optional<Color> tint_;
  bool interaction_ = true;
  bool needsLayout_ = true;
  View* superview_ = nullptr;  // the superview owns this view and clears this when it goes
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  ViewController* controller_ = nullptr;

  struct PropertyAnimation {
    Prop prop;
    std::vector<double> from, to;
    double begin = 0, duration = 0;
    unsigned curve = 0;
    bool spring = false;
  };
  std::vector<PropertyAnimation> animations_;
  std::vector<double> presentationOf(Prop prop, std::vector<double> model) const;
};

}  // namespace zentu::ui
