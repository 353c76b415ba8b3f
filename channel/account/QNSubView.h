// QNSubView: the sub-account chooser inside the login card. loadData() shows
// the account name and asks for the account's sub-accounts of this game; a
// tap on a row sends the login check and, when the server accepts it, hands
// the row to loginBlock (the login card completes the login with it). "添加小号"
// opens an alert for a new name (1 to 8 characters, else "请输入有效字符").
// A refused login check shows an alert whose "确定" closes the chooser.
//
// Owned by its superview (the login card); myVC, the controller that presents
// its alerts, is held weakly. Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/account/QNSubAccountModels.h"
#include "platform/ui/TableView.h"

namespace zentu {
namespace ui {
class Button;
class ImageView;
class Label;
class ViewController;
class AlertController;
}  // namespace ui

// The name alert of both sub-account screens (title "添加新小号" or
// "修改小号昵称"): a field (placeholder "名称不能超过8个字符"), "取消" and
// "确认"; "确认" ends editing and sends a name of 1 to 8 characters, else
// calls refused.
std::shared_ptr<ui::AlertController> QNSubNameAlert(const std::string& title,
                                                    std::function<void(const std::string&)> send,
                                                    std::function<void()> refused);
// The same for a screen held weakly: send(screen, name), or the screen's toast
// "请输入有效字符" for a refused name.
template <class Owner>
std::shared_ptr<ui::AlertController> QNSubNameAlertFor(const std::string& title, std::weak_ptr<Owner> weak,
                                                       std::function<void(Owner&, const std::string&)> send) {
  return QNSubNameAlert(
      title,
      [weak, send](const std::string& name) {
        if (auto me = weak.lock()) send(*me, name);
      },
      [weak] {
        if (auto me = weak.lock()) me->toast("请输入有效字符");
      });
}

class QNSubView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 55;
  static std::shared_ptr<QNSubView> create(ui::Rect frame = {{0, 0}, {300, 314}});

  void setMyVC(const std::shared_ptr<ui::ViewController>& vc) { myVC_ = vc; }
  void setLoginBlock(std::function<void(const QNSubViewModel&)> block) { loginBlock_ = std::move(block); }
  const std::vector<QNSubViewModel>& dataSource() const { return dataSource_; }

  void loadData();
  void addSub();
  void addSubNameWithName(const std::string& name);
  void checkLoginDataWithModel(const QNSubViewModel& model);
  void showAlterWithTitle(const std::string& text);
  void doLogout();

  std::shared_ptr<ui::TableView> tableView() const { return table_; }
  std::shared_ptr<ui::Label> nameL() const { return nameL_; }
  // A toast over the chooser.
  void toast(const std::string& text);

  // ---- table ----
  long numberOfRows(ui::TableView& table, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
  double heightForRow(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  void build();
  void setAvatar(const std::string& url);
  std::weak_ptr<QNSubView> weakSelf();

  std::vector<QNSubViewModel> dataSource_;
  std::weak_ptr<ui::ViewController> myVC_;
  std::function<void(const QNSubViewModel&)> loginBlock_;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<ui::Label> nameL_;
  std::shared_ptr<ui::ImageView> avatar_;
};

}  // namespace zentu
