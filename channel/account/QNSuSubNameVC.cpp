/*
 * Builds the sub-account management screen: a header with the avatar and account name, a table
 * backed by dataSource_, and the add and logout buttons. loadData fetches the list and reloads the
 * table. Adding and renaming each present a name alert and call loadData again on success, so the
 * rows only change through a fresh fetch. The controller is its own table data source and
 * delegate, and its network and alert callbacks hold it weakly.
 */
#include "channel/account/QNSuSubNameVC.h"

#include "channel/account/QNAccountKit.h"
#include "channel/account/QNSuSuNameCell.h"
#include "channel/account/QNSubView.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNRequest.h"
#include "channel/core/ShareVale.h"
#include "channel/ui/PyxMessage.h"
#include "channel/ui/QNImage.h"
#include "channel/ui/QNProgressHUD.h"
#include "common/ValueHelpers.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zentu {

namespace {
// The same identifier registers and dequeues QNSuSuNameCell; cellForRow casts each dequeued cell
// to that class.
constexpr const char* kCellId = "QNSuSuNameCell";
}

std::shared_ptr<QNSuSubNameVC> QNSuSubNameVC::make(std::string iconUrl, std::function<void()> logoutBlock) {
  auto vc = std::make_shared<QNSuSubNameVC>();
  vc->iconUrl_ = std::move(iconUrl);
  vc->logoutBlock_ = std::move(logoutBlock);
  return vc;
}

// Valid only once the controller is owned by a shared_ptr, as make ensures.
std::weak_ptr<QNSuSubNameVC> QNSuSubNameVC::weakSelf() {
  return std::static_pointer_cast<QNSuSubNameVC>(shared_from_this());
}

void QNSuSubNameVC::viewDidLoad() {
  QNBaseVC::viewDidLoad();
  setTitle("小号管理");
  auto root = view();
  root->setBackgroundColor(ui::Color::hex("#F5F5F5"));
  const double w = root->bounds().size.width, h = root->bounds().size.height, top = contentTop();
  auto header = std::make_shared<ui::View>(ui::Rect{{0, top}, {w, 70}});
  header->setBackgroundColor(ui::Color::white(1));
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect{{15, 12}, {46, 46}});
  avatar->setCornerRadius(23);
  avatar->setClipsToBounds(true);
  avatar->setImageWithURL(iconUrl_, sdkImageNamed("qn_noPic.png"));
  header->addSubview(avatar);
  header->addSubview(QNMakeLabel({{72, 24}, {w - 90, 22}}, ShareVale::sharedInstance().userName().value_or(""), 16));
  root->addSubview(header);

  // The table starts 80 below the content top (the 70 header plus a 10 gap) and leaves 120 at the
  // bottom for the two buttons placed at h - 110 and h - 60.
  table_ = std::make_shared<ui::TableView>(ui::Rect{{0, top + 80}, {w, h - top - 80 - 120}});
  table_->registerClass<QNSuSuNameCell>(kCellId);
  auto self = std::static_pointer_cast<QNSuSubNameVC>(shared_from_this());
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  root->addSubview(table_);

  auto add = QNMakeButton({{30, h - 110}, {w - 60, 40}}, "添加小号");
  auto logout = QNMakeTextButton({{30, h - 60}, {w - 60, 36}}, "退出登录", 15);
  root->addSubview(add);
  root->addSubview(logout);
  auto weak = weakSelf();
  QNOnTap(add, [weak] {
    if (auto me = weak.lock()) me->addSubName();
  });
  QNOnTap(logout, [weak] {
    if (auto me = weak.lock()) me->doLogout();
  });
  loadData();
}

void QNSuSubNameVC::toast(const std::string& text) { PyxMessage::showMessage(text, view()); }

// username and gid are shared by the list request and the rename request; each adds its own
// further keys on top.
Value QNSuSubNameVC::listParams() const {
  auto& sv = ShareVale::sharedInstance();
  Value params = Value::object();
  QNPut(params, "username", sv.userName());
  QNPut(params, "gid", sv.gameID());
  return params;
}

void QNSuSubNameVC::loadData() {
  auto& sv = ShareVale::sharedInstance();
  Value params = listParams();
  QNPut(params, "cpsId", sv.chanelid());
  QNPut(params, "appid", sv.appID());
  auto weak = weakSelf();
  NetWorkManager::sharedInstance().PostCouponURL(
      GetMySubNameListURL, params,
      [weak](const std::optional<Value>& reply) {
        auto me = weak.lock();
        // Any reply other than status 1 under "a" keeps the current rows; a network failure shows
        // a server-error toast instead.
        if (!me || QNStatus(reply, "a") != 1) return;
        const Value* rows = find(*reply, "c");
        // A missing "c" is passed on as a default-constructed Value, and listFrom yields rows only
        // from an array.
        me->dataSource_ = QNSuSubNameModel::listFrom(rows ? *rows : Value());
        me->table_->reloadData();
      },
      [weak](const QNNetError&) {
        if (auto me = weak.lock()) me->toast(kQNServerError);
      });
}

void QNSuSubNameVC::addSubName() {
  presentViewController(
      QNSubNameAlertFor<QNSuSubNameVC>("添加新小号", weakSelf(),
                                       [](QNSuSubNameVC& me, const std::string& name) { me.addSubNameWithName(name); }),
      true);
}

void QNSuSubNameVC::addSubNameWithName(const std::string& name) {
  Value params = QNSubAccountParams();
  // Adding uses the short-key account params plus "x" for the name. Success here is status 1 under
  // "code", not under "a", and on failure the reply's "msg" is shown after the prefix "小号".
  params["x"] = name;
  auto weak = weakSelf();
  QNPostWithProgress(AddSubNameURL, params, view(), [weak](const std::optional<Value>& reply) {
    auto me = weak.lock();
    if (!me) return;
    if (QNStatus(reply, "code") == 1) me->loadData();
    else me->toast("小号" + QNText(reply, "msg"));
  });
}

void QNSuSubNameVC::showEditSubnameAlterWithModel(const QNSuSubNameModel& model) {
  presentViewController(QNSubNameAlertFor<QNSuSubNameVC>("修改小号昵称", weakSelf(),
                                                         [model](QNSuSubNameVC& me, const std::string& name) {
                                                           me.doEditSubNameWithModel(model, name);
                                                         }),
                        true);
}

void QNSuSubNameVC::doEditSubNameWithModel(const QNSuSubNameModel& model, const std::string& nickname) {
  auto& sv = ShareVale::sharedInstance();
  Value params = listParams();
  QNPut(params, "appid", sv.appID());
  params["xiaohao"] = model.username;
  params["nickname"] = nickname;
  auto weak = weakSelf();
  QNPostWithProgress(
      SuUserEditSubNameURL, params, view(),
      [weak](const std::optional<Value>& reply) {
        auto me = weak.lock();
        if (!me) return;
        if (QNStatus(reply, "a") == 1) me->loadData();
        else me->toast(QNText(reply, "b"));
      },
      [weak] {
        if (auto me = weak.lock()) me->toast(kQNServerError);
      });
}

void QNSuSubNameVC::doLogout() {
  // keep holds the controller while logoutBlock_ runs, in case the block dismisses it and drops
  // its last owner.
  auto keep = shared_from_this();
  if (logoutBlock_) logoutBlock_();
}

long QNSuSubNameVC::numberOfRows(ui::TableView&, long) { return static_cast<long>(dataSource_.size()); }

std::shared_ptr<ui::TableViewCell> QNSuSubNameVC::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<QNSuSuNameCell>(table.dequeueReusableCell(kCellId, indexPath));
  if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource_.size())) return cell;
  // Each dequeue binds the cell to the current row again and replaces its refresh closure, so a
  // reused cell reports the row it now shows.
  cell->setModel(&dataSource_[static_cast<std::size_t>(indexPath.row)], indexPath.row);
  auto weak = weakSelf();
  cell->setRefresh([weak](long row) {
    // Reloading just this row makes the table ask heightForRow again, which now returns 96 or 66
    // from the toggled isShow.
    if (auto me = weak.lock()) me->table_->reloadRows({ui::IndexPath::forRow(row)}, ui::TableViewRowAnimation::None);
  });
  return cell;
}

double QNSuSubNameVC::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
  // Rows out of range fall back to the collapsed height of 66.
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource_.size())) return 66;
  return dataSource_[static_cast<std::size_t>(indexPath.row)].isShow ? 96 : 66;
}

void QNSuSubNameVC::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource_.size())) return;
  showEditSubnameAlterWithModel(dataSource_[static_cast<std::size_t>(indexPath.row)]);
}

}  // namespace zentu
