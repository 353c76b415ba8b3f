// QNWelfareVC: the first page of the "福利" tab ("Sdkdetail/fuli"). From the
// reply's data "c":
//   - the rebate text "fanli", with a button (doFanliBtnClick) that switches
//     the user centre to its fifth tab ("客服");
//   - the VIP table: a header row {"等级", "充值"} and the rows of "vipList",
//     44 points each. Fewer than 4 rows show whole without the expand button;
//     with 4 or more the table starts expanded with the button selected, and
//     doVipBtnClick toggles between every row and the first four (176 points);
//   - the welfare text "box_content", trimmed of white space and line breaks,
//     laid out 64 points narrower than the page: fewer than 4 lines show whole
//     without the expand button, otherwise 3 lines show (3 line heights, up to
//     the next whole point) and showFuliOrClose toggles the whole text.
// A refused reply shows its "b" as a toast, a transport failure "服务器错误".
//
// Main-queue only; owned by its container (QNSuWelfareVC).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "channel/ui/QNBaseVC.h"
#include "platform/Value.h"
#include "platform/ui/TableView.h"

namespace zentu {
namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui

class QNWelfareVC : public QNBaseVC, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr double kVipRowHeight = 44;
  static constexpr std::size_t kFoldedVipRows = 4;
  static constexpr int kFoldedTextLines = 3;
  static constexpr double kTextInset = 32;  // each side: the text is 64 points narrower than the page
  static constexpr std::size_t kServiceTab = 4;

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  void loadData();
  // Shows the data object "c" of a good reply.
  void setData(const Value& c);
  void doVipBtnClick(ui::Button& button);
  void showFuliOrClose(ui::Button& button);
  void doFanliBtnClick();

  // ---- for the player's eye and the tests ----
  const std::vector<Value>& vipRows() const { return vipRows_; }
  std::shared_ptr<ui::TableView> vipTable() const { return vipTable_; }
  std::shared_ptr<ui::Button> vipBtn() const { return vipBtn_; }
  std::shared_ptr<ui::Button> fuliBtn() const { return fuliBtn_; }
  std::shared_ptr<ui::Label> fanliL() const { return fanliL_; }
  std::shared_ptr<ui::Label> fuliL() const { return fuliL_; }
  // The height the VIP table and the welfare text take now.
  double vipTableHeight() const;
  double fuliTextHeight();
  // Lines the whole welfare text takes at the page's text width.
  int fuliLineCount();

  long numberOfRows(ui::TableView& table, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
  double heightForRow(ui::TableView&, const ui::IndexPath&) override { return kVipRowHeight; }

 private:
  double textWidth();
  void layoutContent();
  std::shared_ptr<ui::Label> sectionTitle(const std::string& title);

  std::vector<Value> vipRows_;
  std::string fuliText_;
  bool loaded_ = false;
  std::shared_ptr<ui::ScrollView> scroll_;
  std::shared_ptr<ui::Label> fanliTitle_, vipTitle_, fuliTitle_;
  std::shared_ptr<ui::Label> fanliL_, fuliL_;
  std::shared_ptr<ui::Button> fanliBtn_, vipBtn_, fuliBtn_;
  std::shared_ptr<ui::TableView> vipTable_;
};

}  // namespace zentu
