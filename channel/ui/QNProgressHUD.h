// QNProgressHUD: the progress overlay a channel screen puts over a view while a
// request runs: it covers the view (taking its touches, so nothing under it can
// be tapped twice) and shows a spinner in a dark rounded box, with an optional
// line of text under it. show() over a view that already has one reuses it (the
// text changes), so one hide() always clears the view.
//
// Class operations for the screens; the overlay is owned by the view it covers.
// Main-queue only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class ActivityIndicatorView;
class Label;
}  // namespace ui

class QNProgressHUD : public ui::View {
 public:
  static constexpr long kTag = 20211;
  static constexpr double kBoxSide = 100;

  // Shows the overlay over the view (nullptr: nothing) and returns it.
  static std::shared_ptr<QNProgressHUD> show(const std::shared_ptr<ui::View>& view,
                                             const std::optional<std::string>& text = std::nullopt);
  // Removes the view's overlay; false when it had none.
  static bool hide(const std::shared_ptr<ui::View>& view);
  // The overlay over the view, or nullptr.
  static std::shared_ptr<QNProgressHUD> forView(const std::shared_ptr<ui::View>& view);

  QNProgressHUD();
  void setText(const std::optional<std::string>& text);
  std::string text() const;
  std::shared_ptr<ui::View> box() const { return box_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::View> box_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
  std::shared_ptr<ui::Label> label_;
};

}  // namespace zentu
