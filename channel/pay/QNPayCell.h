// QNPayCell: one pay way of the pay sheet (row layout "QNPayCell", 50 points
// high): icon, name with the balance ("（余额:%@）" when the way has one), the
// price to pay on the right, a round selection mark that follows the row's
// selection, and a separator line (hidden on the last row).
// Main-queue only.
#pragma once

#include <memory>
#include <string>

#include "platform/Value.h"
#include "platform/ui/TableView.h"

namespace zentu {
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QNPayCell : public ui::TableViewCell {
 public:
  static constexpr double kRowHeight = 50;

  explicit QNPayCell(std::string reuseIdentifier = "QNPayCell");

  const Value& dic() const { return dic_; }
  // Fills the row from one pay-way dictionary ("name", "yue", "icon", "amount_str").
  void setDic(const Value& dic);

  std::shared_ptr<ui::View> line() const { return line_; }
  std::shared_ptr<ui::Label> moneyL() const { return moneyL_; }
  std::shared_ptr<ui::ImageView> iconView() const { return iconView_; }
  std::shared_ptr<ui::Label> nameL() const { return nameL_; }
  std::shared_ptr<ui::Button> statusBtn() const { return statusBtn_; }

  void setSelected(bool selected, bool animated) override;
  void layoutSubviews() override;

 private:
  Value dic_ = Value::object();
  std::shared_ptr<ui::View> line_;
  std::shared_ptr<ui::Label> moneyL_;
  std::shared_ptr<ui::ImageView> iconView_;
  std::shared_ptr<ui::Label> nameL_;
  std::shared_ptr<ui::Button> statusBtn_;
};

}  // namespace zentu
