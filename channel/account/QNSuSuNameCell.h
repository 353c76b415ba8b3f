// QNSuSuNameCell: a row of the sub-account management page: nickname, the
// "上次登录" mark on the sub-account used last, and, when expanded, the last
// role ("角色名：%@", "等级：%@", "区服：%@"). The expand button toggles the
// row and asks the page to reload it. Main-queue only.
#pragma once

#include <functional>
#include <memory>

#include "channel/account/QNSubAccountModels.h"
#include "platform/ui/TableView.h"

namespace zentu {
namespace ui {
class Button;
class Label;
}  // namespace ui

class QNSuSuNameCell : public ui::TableViewCell {
 public:
  explicit QNSuSuNameCell(std::string reuseIdentifier);

  // The row's model (its isShow is written back on toggling) and index.
  void setModel(QNSuSubNameModel* model, long row);
  void setRefresh(std::function<void(long row)> refresh) { refresh_ = std::move(refresh); }
  void doBtnClick();

  std::shared_ptr<ui::Button> expandBtn() const { return expandBtn_; }
  void layoutSubviews() override;

 private:
  QNSuSubNameModel* model_ = nullptr;
  long row_ = 0;
  std::function<void(long)> refresh_;
  std::shared_ptr<ui::Label> nameL_, lastL_, roleL_, levelL_, zoneL_;
  std::shared_ptr<ui::Button> expandBtn_;
};

}  // namespace zentu
