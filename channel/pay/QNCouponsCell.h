// QNCouponsCell: one coupon of the picker (row layout "QNCouponsCell", 100
// points high): name, amount "%@元", heading, "有效期:%@", condition, and a
// button that is enabled (blue) only when the coupon is usable (av "1") and
// otherwise grey. Tapping the enabled button calls couponsBlock with the model.
// Main-queue only.
#pragma once

#include <functional>
#include <memory>

#include "channel/pay/QNCouponsModel.h"
#include "platform/ui/TableView.h"

namespace zentu {
namespace ui {
class Button;
class Label;
}  // namespace ui

class QNCouponsCell : public ui::TableViewCell {
 public:
  static constexpr double kRowHeight = 100;
  static constexpr const char* kUseTitle = "立即使用";

  explicit QNCouponsCell(std::string reuseIdentifier = "QNCouponsCell");

  const QNCouponsModel& model() const { return model_; }
  void setModel(const QNCouponsModel& model);
  void setCouponsBlock(std::function<void(const QNCouponsModel&)> block) { couponsBlock_ = std::move(block); }
  void btnClick();

  std::shared_ptr<ui::Label> nameL() const { return nameL_; }
  std::shared_ptr<ui::Label> couponsL() const { return couponsL_; }
  std::shared_ptr<ui::Label> moneyL() const { return moneyL_; }
  std::shared_ptr<ui::Label> timeL() const { return timeL_; }
  std::shared_ptr<ui::Label> showL() const { return showL_; }
  std::shared_ptr<ui::Button> btn() const { return btn_; }
  std::shared_ptr<ui::View> bgView() const { return bgView_; }

  void layoutSubviews() override;

 private:
  QNCouponsModel model_;
  std::function<void(const QNCouponsModel&)> couponsBlock_;
  std::shared_ptr<ui::Label> nameL_, couponsL_, moneyL_, timeL_, showL_;
  std::shared_ptr<ui::Button> btn_;
  std::shared_ptr<ui::View> bgView_;
};

}  // namespace zentu
