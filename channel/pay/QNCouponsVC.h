// QNCouponsVC: the coupon picker the pay sheet presents over itself (layout
// "QNPayVC" / "QNCouponsVC"). It asks the server which of the player's coupons
// apply to the amount and pay way (CouponsListURL), lists them, and reports the
// chosen one through couponsBlock before it dismisses itself. Which coupons can
// be chosen is the server's decision ("av"). A refused or failed list stays
// empty without a message. Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/pay/QNCouponsModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zentu {
namespace ui {
class Button;
}

class QNCouponsVC : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kCancelTitle = "不使用抵扣券";
  static constexpr const char* kBoxTitle = "去盒子领更多抵扣券";

  void setMoney(std::string money) { money_ = std::move(money); }
  const std::string& money() const { return money_; }
  void setPaytype(std::string paytype) { paytype_ = std::move(paytype); }
  const std::string& paytype() const { return paytype_; }
  void setCouponsBlock(std::function<void(const QNCouponsModel&)> block) { couponsBlock_ = std::move(block); }

  void viewDidLoad() override;
  void loadData();
  void doCancel();
  void goToGameBox();

  const std::vector<QNCouponsModel>& dataSource() const { return dataSource_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ui::View> couponsView() const { return couponsView_; }
  double left() const { return left_; }

  long numberOfRows(ui::TableView& table, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  void choose(const QNCouponsModel& model);

  std::string money_, paytype_;
  std::function<void(const QNCouponsModel&)> couponsBlock_;
  std::shared_ptr<ui::View> couponsView_;
  std::vector<QNCouponsModel> dataSource_;
  std::shared_ptr<ui::TableView> tableView_;
  double left_ = 10;
};

}  // namespace zentu
