/*
 * Keeps one map per attribute keyed by control-state bits and resolves the current state through
 * lookup, which falls back from the exact state to selected and then to normal. displayState folds
 * the state first, so disabled hides highlighted. Every setter and state change calls refresh,
 * which pushes the resolved title, colour and image into the label and image view and lays them
 * out at once. sizeThatFits and layoutSubviews place the image and then the title side by side
 * inside the content insets, following the control's horizontal and vertical alignment.
 */
#include "platform/ui/Button.h"

#include <cmath>

#include "platform/ui/DrawContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zentu::ui {

Button::Button(ButtonType type) : Button(type, Rect()) {}

Button::Button(ButtonType type, Rect frame) : Control(frame), type_(type) {
  setOpaque(false);
  titleLabel_ = std::make_shared<Label>();
  // System buttons start at 15 points, custom ones at 18.
  titleLabel_->setFont(Font::system(type == ButtonType::System ? 15 : 18));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
  imageView_ = std::make_shared<ImageView>();
  imageView_->setContentMode(ContentMode::Center);
  addSubview(imageView_);
  addSubview(titleLabel_);
  // Applies the empty initial state now, so the title label and image view start hidden.
  refresh();
}

std::shared_ptr<Button> Button::make(ButtonType type, Rect frame) { return std::make_shared<Button>(type, frame); }

template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
  // Example: highlighted|selected with values only for selected and normal returns the selected
  // one; highlighted alone with no value of its own falls straight to normal.
  auto it = m.find(state);
  if (it != m.end()) return it->second;
  // Selected and highlighted together fall back to selected, then normal.
  if (state & kControlStateSelected) {
    it = m.find(kControlStateSelected);
    if (it != m.end()) return it->second;
  }
  it = m.find(kControlStateNormal);
  if (it != m.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
  if (title) {
    titles_[state] = *title;
  } else {
    // A null clears the state's own value, so that state falls back again.
    titles_.erase(state);
  }
  refresh();
}

std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(titles_, state); }

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
  if (title) {
    attributedTitles_[state] = *title;
  } else {
    attributedTitles_.erase(state);
  }
  refresh();
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
  if (color) {
    titleColors_[state] = *color;
  } else {
    titleColors_.erase(state);
  }
  refresh();
}

std::optional<Color> Button::titleColorForState(unsigned state) const { return lookup(titleColors_, state); }

void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
  if (image) {
    images_[state] = std::move(image);
  } else {
    images_.erase(state);
  }
  refresh();
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
  if (image) {
    backgrounds_[state] = std::move(image);
  } else {
    backgrounds_.erase(state);
  }
  refresh();
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
  return lookup(backgrounds_, state).value_or(nullptr);
}

namespace {
// Example: disabled|highlighted shows as disabled, and disabled|selected|highlighted shows as
// disabled|selected.
unsigned displayState(unsigned s) {
  // Disabled wins over the rest.
  if (s & kControlStateDisabled) return kControlStateDisabled | (s & kControlStateSelected);
  return s;
}
}  // namespace

std::string Button::currentTitle() const {
  unsigned s = displayState(state());
  // An attributed title for the state takes precedence over the plain one.
  if (auto a = lookup(attributedTitles_, s)) return a->string();
  return lookup(titles_, s).value_or(lookup(titles_, s & ~kControlStateDisabled).value_or(""));
}

Color Button::currentTitleColor() const {
  unsigned s = displayState(state());
  if (auto c = lookup(titleColors_, s)) {
    // A System button that only inherits its colour while disabled shows that colour at 35% alpha:
    // a red normal colour with no disabled colour gives red at 0.35.
    if (s & kControlStateDisabled && !titleColors_.count(s) && type_ == ButtonType::System) return c->withAlpha(0.35);
    return *c;
  }
  if (type_ == ButtonType::System) {
    Color tint = tintColor().value_or(Color::systemBlue());
    // With no colour set at all, System buttons use the tint (system blue when unset) and gray
    // when disabled, and custom buttons use white.
    return (s & kControlStateDisabled) ? Color::gray() : tint;
  }
  return Color::whiteColor();
}

std::shared_ptr<Image> Button::currentImage() const { return imageForState(displayState(state())); }

std::shared_ptr<Image> Button::currentBackgroundImage() const { return backgroundImageForState(displayState(state())); }

void Button::setEnabled(bool on) {
  Control::setEnabled(on);
  refresh();
}
void Button::setSelected(bool on) {
  Control::setSelected(on);
  refresh();
}
void Button::setHighlighted(bool on) {
  Control::setHighlighted(on);
  refresh();
}

void Button::refresh() {
  unsigned s = displayState(state());
  if (auto a = lookup(attributedTitles_, s)) {
    titleLabel_->setAttributedText(*a);
  } else {
    titleLabel_->setText(currentTitle());
  }
  titleLabel_->setTextColor(currentTitleColor());
  imageView_->setImage(currentImage());
  // Parts with nothing to show are hidden.
  imageView_->setHidden(!imageView_->image());
  titleLabel_->setHidden(titleLabel_->displayText().empty());
  setNeedsLayout();
  // Lays out at once, so the frames match the new content before the call returns.
  layoutIfNeeded();
}

Size Button::sizeThatFits(Size) const {
  Size img = imageView_->image() ? imageView_->image()->size() : Size{};
  Size title = titleLabel_->displayText().empty() ? Size{} : titleLabel_->sizeThatFits(Size{});
  double w = img.width + title.width + contentInsets_.left + contentInsets_.right;
  double h = std::max(img.height, title.height) + contentInsets_.top + contentInsets_.bottom;
  // Title and image insets do not count toward the size. Example: a 20×20 image and a 43.2×18
  // title with zero content insets give 63.2 by 20; a System button raises the height to 30, and
  // rounding up gives 64×30.
  if (type_ == ButtonType::System && !titleLabel_->displayText().empty()) h = std::max(h, 30.0);
  return Size{std::ceil(w), std::ceil(h)};
}

void Button::layoutSubviews() {
  Rect content = Rect(0, 0, width(), height()).inset(contentInsets_);
  Size img = imageView_->image() ? imageView_->image()->size() : Size{};
  bool hasTitle = !titleLabel_->displayText().empty();
  Size title{};
  if (hasTitle) {
    // The title gets whatever the image and the title's own insets leave of the content width.
    double avail = std::max(0.0, content.width() - img.width - titleInsets_.left - titleInsets_.right);
    // A multi-line label is measured against that width; a single-line one is measured
    // unconstrained and then clipped to it.
    title = titleLabel_->sizeThatFits(Size{titleLabel_->numberOfLines() != 1 ? avail : 0, 0});
    title.width = std::min(title.width, avail);
    double availH = std::max(0.0, content.height() - titleInsets_.top - titleInsets_.bottom);
    title.height = std::min(title.height, std::max(availH, title.height));
  }
  double total = img.width + title.width;
  double x0 = content.minX();
  switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left: break;
    // Right alignment puts the pair's right edge at the content's right edge; any alignment other
    // than left or right centres it.
    case ContentHorizontalAlignment::Right: x0 = content.maxX() - total; break;
    default: x0 = content.minX() + (content.width() - total) / 2; break;
  }
  // vpos places each part at the top, bottom or centre of the content rect shrunk by that part's
  // own insets.
  auto vpos = [&](double h, const EdgeInsets& e) {
    Rect area = content.inset(e);
    switch (contentVerticalAlignment()) {
      case ContentVerticalAlignment::Top: return area.minY();
      case ContentVerticalAlignment::Bottom: return area.maxY() - h;
      default: return area.minY() + (area.height() - h) / 2;
    }
  };
  // Insets move each part by half their difference (and shrink the room it is centred in).
  double ix = x0 + (imageInsets_.left - imageInsets_.right) / (contentHorizontalAlignment() == ContentHorizontalAlignment::Center ? 2 : 1);
  // The same divisor applies to both parts, and under Right alignment it is 1, so the whole inset
  // difference applies. Example: centred with title insets of 10 left and 0 right, the title moves
  // 5 points right.
  double tx = x0 + img.width + (titleInsets_.left - titleInsets_.right) / (contentHorizontalAlignment() == ContentHorizontalAlignment::Center ? 2 : 1);
  // Left alignment ignores the right insets and shifts each part by its left inset alone.
  if (contentHorizontalAlignment() == ContentHorizontalAlignment::Left) {
    ix = x0 + imageInsets_.left;
    tx = x0 + img.width + titleInsets_.left;
  }
  imageView_->setFrame(Rect(ix, vpos(img.height, imageInsets_), img.width, img.height));
  titleLabel_->setFrame(Rect(tx, vpos(title.height, titleInsets_), title.width, title.height));
}

void Button::draw(DrawContext& context) const {
  // Only the background image is drawn here, scaled to fill the bounds; the title and image draw
  // as subviews.
  if (auto bg = currentBackgroundImage()) context.drawImage(*bg, Rect(0, 0, width(), height()), ContentMode::ScaleToFill);
}

}  // namespace zentu::ui
