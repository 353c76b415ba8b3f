// Button: title, title colour, image and background image per control state
// (a state without its own value falls back to normal), with edge insets for
// the content, the image and the title. Touch-up inside and touch-down reach
// the actions registered with addTarget. Main-queue only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

namespace zentu::ui {

class Image;
class ImageView;
class Label;

enum class ButtonType { Custom, System };

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom);
  Button(ButtonType type, Rect frame);
  static std::shared_ptr<Button> make(ButtonType type = ButtonType::Custom, Rect frame = {});

  ButtonType buttonType() const { return type_; }
  void setTitle(std::optional<std::string> title, unsigned state = kControlStateNormal);
  std::optional<std::string> titleForState(unsigned state) const;
  void setAttributedTitle(std::optional<AttributedString> title, unsigned state = kControlStateNormal);
  void setTitleColor(std::optional<Color> color, unsigned state = kControlStateNormal);
  std::optional<Color> titleColorForState(unsigned state) const;
  void setImage(std::shared_ptr<Image> image, unsigned state = kControlStateNormal);
  std::shared_ptr<Image> imageForState(unsigned state) const;
  void setBackgroundImage(std::shared_ptr<Image> image, unsigned state = kControlStateNormal);
  std::shared_ptr<Image> backgroundImageForState(unsigned state) const;

  // What the current state shows.
  std::string currentTitle() const;
  Color currentTitleColor() const;
  std::shared_ptr<Image> currentImage() const;
  std::shared_ptr<Image> currentBackgroundImage() const;

  // The label that shows the title (font, line breaking, lines) and the image's view.
  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ImageView> imageView() const { return imageView_; }

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets e) { contentInsets_ = e; setNeedsLayout(); }
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets e) { titleInsets_ = e; setNeedsLayout(); }
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets e) { imageInsets_ = e; setNeedsLayout(); }

  void setEnabled(bool on) override;
  void setSelected(bool on) override;
  void setHighlighted(bool on) override;

  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override { return sizeThatFits(Size{}); }
  void draw(DrawContext& context) const override;
  std::vector<std::string> searchableTexts() const override { return {currentTitle()}; }

 private:
  template <class T>
  static std::optional<T> lookup(const std::map<unsigned, T>& m, unsigned state);
  void refresh();

  ButtonType type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, AttributedString> attributedTitles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, std::shared_ptr<Image>> images_;
  std::map<unsigned, std::shared_ptr<Image>> backgrounds_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_, titleInsets_, imageInsets_;
};

}  // namespace zentu::ui
