// QNSuBillVC: a bill of the home page: platform coins ("平台币明细"),
// vouchers ("代金券明细") or star coins ("星币明细"). Two tabs, income and
// spending, each a paged list (QNRefreshViewController, rows under "c", 45
// points high) of "time", "remark" and "+"/"-" "money". Where the kind and tab
// have categories a dropdown filter sits on the page: the filter ("screen")
// is 0 when the page opens, choosing option i sends i + 1, switching tab sends
// 1; each change reloads from page 1.
//
// Main-queue only; owned by its navigation controller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "channel/ui/QNDropdownMenu.h"
#include "channel/ui/QNRefreshViewController.h"

namespace zentu {
namespace ui {
class Button;
}

class QNSuBillVC : public QNRefreshViewController, public QNDropdownMenuDelegate {
 public:
  enum class Kind { Ptb, Voucher, Stars };
  static constexpr double kTabHeight = 44;

  static std::shared_ptr<QNSuBillVC> make(Kind kind);
  explicit QNSuBillVC(Kind kind);

  Kind kind() const { return kind_; }
  bool isIncome() const { return income_; }
  long screen() const { return screen_; }
  std::shared_ptr<QNDropdownMenu> filter() const { return filter_; }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  double heightForRow(ui::TableView&, const ui::IndexPath&) override { return 45; }

  // Income (true) or spending.
  void selectTab(bool income);
  void dropdownMenu(QNDropdownMenu& menu, long index, const std::string& optionTitle) override;

  // The path and the filter options of a kind and tab.
  static std::string path(Kind kind, bool income);
  static std::vector<std::string> options(Kind kind, bool income);

 private:
  void updateFilter();

  Kind kind_;
  bool income_ = true;
  long screen_ = 0;
  std::shared_ptr<ui::Button> incomeBtn_, payBtn_;
  std::shared_ptr<ui::View> indicator_;
  std::shared_ptr<QNDropdownMenu> filter_;
};

}  // namespace zentu
