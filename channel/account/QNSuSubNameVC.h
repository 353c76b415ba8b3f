// QNSuSubNameVC: the sub-account management page of the user centre ("小号管理"):
// the account's avatar and name, its sub-accounts with their last role, adding
// ("添加小号") and renaming (tap a row) with names of 1 to 8 characters, and
// "退出登录", which calls logoutBlock so the player can sign in again and pick
// another sub-account. Main-queue only; owned by its navigation controller.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/account/QNSubAccountModels.h"
#include "channel/ui/QNBaseVC.h"
#include "platform/ui/TableView.h"

namespace zentu {
namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QNSuSubNameVC : public QNBaseVC, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static std::shared_ptr<QNSuSubNameVC> make(std::string iconUrl = "", std::function<void()> logoutBlock = {});

  void setIconUrl(std::string url) { iconUrl_ = std::move(url); }
  void setLogoutBlock(std::function<void()> block) { logoutBlock_ = std::move(block); }
  const std::vector<QNSuSubNameModel>& dataSource() const { return dataSource_; }

  void viewDidLoad() override;
  void loadData();
  void addSubName();
  void addSubNameWithName(const std::string& name);
  void showEditSubnameAlterWithModel(const QNSuSubNameModel& model);
  void doEditSubNameWithModel(const QNSuSubNameModel& model, const std::string& nickname);
  void doLogout();

  std::shared_ptr<ui::TableView> tableView() const { return table_; }
  // A toast over the page.
  void toast(const std::string& text);

  long numberOfRows(ui::TableView& table, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
  double heightForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  std::weak_ptr<QNSuSubNameVC> weakSelf();
  Value listParams() const;

  std::string iconUrl_;
  std::function<void()> logoutBlock_;
  std::vector<QNSuSubNameModel> dataSource_;
  std::shared_ptr<ui::TableView> table_;
};

}  // namespace zentu
