/*
 * Shows the sub-account picker in the login card and provides the name alert that both sub-account
 * screens use. loadData fills the header and the table from the list request. Choosing a row
 * stores its nickname and checks the login with the server, which either hands the model to
 * loginBlock_ or shows an alert that ends in doLogout. The view presents alerts through the
 * controller held weakly in myVC_; without one, adding does nothing and a refused login logs out
 * at once.
 */
#include "channel/account/QNSubView.h"

#include "channel/account/QNAccountKit.h"
#include "channel/core/PyxSdpNetTool.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNRequest.h"
#include "channel/core/QNServerConfig.h"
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
constexpr const char* kPlaceholderAvatar = "qn_noPic.png";
constexpr const char* kCellId = "QNSubViewCell";

}  // namespace

// Builds an alert with one text field. "确认" passes the text to send when it is 1 to 8 UTF-16 units
// long and calls refused otherwise; "取消" has no handler.
std::shared_ptr<ui::AlertController> QNSubNameAlert(const std::string& title, std::function<void(const std::string&)> send,
                                               std::function<void()> refused) {
  auto alert = ui::AlertController::make(title, "");
  alert->addTextField([](ui::TextField& f) { f.setPlaceholder("名称不能超过8个字符"); });
  // The confirm action holds the alert weakly, so the action does not keep alive the alert it is
  // added to.
  std::weak_ptr<ui::AlertController> weak = alert;
  alert->addAction(ui::AlertAction::make("取消", ui::AlertActionStyle::Destructive));
  alert->addAction(ui::AlertAction::make("确认", ui::AlertActionStyle::Default, [weak, send, refused](ui::AlertAction&) {
    auto a = weak.lock();
    if (!a || a->textFields().empty()) return;
    auto field = a->textFields().front();
    field->endEditing(true);
    const std::string name = field->text();
    if (QNValidSubName(name)) send(name);
    else refused();
  }));
  return alert;
}

std::shared_ptr<QNSubView> QNSubView::create(ui::Rect frame) {
  auto view = std::make_shared<QNSubView>();
  view->setFrame(frame);
  view->build();
  return view;
}

std::weak_ptr<QNSubView> QNSubView::weakSelf() { return std::static_pointer_cast<QNSubView>(shared_from_this()); }

void QNSubView::build() {
  const double w = bounds().size.width, h = bounds().size.height;
  setBackgroundColor(ui::Color::white(1));
  avatar_ = std::make_shared<ui::ImageView>(ui::Rect{{15, 12}, {40, 40}});
  avatar_->setCornerRadius(20);
  avatar_->setClipsToBounds(true);
  avatar_->setImage(sdkImageNamed(kPlaceholderAvatar));
  nameL_ = QNMakeLabel({{65, 12}, {w - 80, 20}}, "", 15);
  auto hint = QNMakeLabel({{65, 32}, {w - 80, 20}}, "请选择要进入游戏的小号", 12);
  hint->setTextColor(ui::Color::hex("#999999"));
  // The table sits under the 62-high header and leaves 56 at the bottom for the add button at h -
  // 50.
  table_ = std::make_shared<ui::TableView>(ui::Rect{{0, 62}, {w, h - 62 - 56}});
  table_->setRowHeight(kRowHeight);
  table_->registerClass<ui::TableViewCell>(kCellId);
  auto self = std::static_pointer_cast<QNSubView>(shared_from_this());
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  auto add = QNMakeButton({{30, h - 50}, {w - 60, 40}}, "添加小号");
  for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{avatar_, nameL_, hint, table_, add}) addSubview(v);
  auto weak = weakSelf();
  QNOnTap(add, [weak] {
    if (auto me = weak.lock()) me->addSub();
  });
}

void QNSubView::setAvatar(const std::string& url) {
  if (url.empty()) avatar_->setImage(sdkImageNamed(kPlaceholderAvatar));
  else avatar_->setImageWithURL(url, sdkImageNamed(kPlaceholderAvatar));
}

void QNSubView::toast(const std::string& text) { PyxMessage::showMessage(text, shared_from_this()); }

void QNSubView::loadData() {
  nameL_->setText("账号：" + ShareVale::sharedInstance().userName().value_or(""));
  Value params = QNSubAccountParams();
  params["t"] = "ios";
  auto weak = weakSelf();
  NetWorkManager::sharedInstance().PostCouponURL(
      GetSubNameListURL, params,
      [weak](const std::optional<Value>& reply) {
        auto me = weak.lock();
        if (!me) return;
        const Value* data = reply ? find(*reply, "data") : nullptr;
        // Only a non-empty "data" array replaces the rows and shows "headimage". A missing reply,
        // an empty list or other data resets the avatar, shows "msg" and leaves dataSource_ as it
        // was.
        if (data && data->is_array() && !data->empty()) {
          me->setAvatar(QNText(reply, "headimage"));
          me->dataSource_ = QNSubViewModel::listFrom(*data);
          me->table_->reloadData();
        } else {
          me->setAvatar("");
          me->toast(QNText(reply, "msg"));
        }
      },
      [](const QNNetError&) {});
}

void QNSubView::addSub() {
  auto vc = myVC_.lock();
  if (!vc) return;
  vc->presentViewController(
      QNSubNameAlertFor<QNSubView>("添加新小号", weakSelf(),
                                   [](QNSubView& me, const std::string& name) { me.addSubNameWithName(name); }),
      true);
}

void QNSubView::addSubNameWithName(const std::string& name) {
  Value params = QNSubAccountParams();
  params["x"] = name;
  params["t"] = "ios";
  auto weak = weakSelf();
  QNPostWithProgress(AddSubNameURL, params, shared_from_this(), [weak](const std::optional<Value>& reply) {
        auto me = weak.lock();
        if (!me) return;
        // Here success is status 1 under "code", and the reply's "data" holds the whole new list,
        // so the table is replaced without a second fetch. A failure shows "msg" without an anchor
        // view.
        if (QNStatus(reply, "code") == 1) {
          const Value* data = find(*reply, "data");
          me->dataSource_ = QNSubViewModel::listFrom(data ? *data : Value());
          me->table_->reloadData();
        } else {
          PyxMessage::showMessage(QNText(reply, "msg"));
        }
      });
}

void QNSubView::checkLoginDataWithModel(const QNSubViewModel& model) {
  auto& sv = ShareVale::sharedInstance();
  Value params = Value::object();
  QNPut(params, "username", sv.userName());
  QNPut(params, "cpsId", sv.chanelid());
  QNPut(params, "gid", sv.gameID());
  QNPut(params, "xh", model.username);
  QNPut(params, "login_device", sv.phoneType());
  QNPut(params, "version", std::string(QNSdkVersion));
  QNPut(params, "imeil", QNAdvertisingId());
  // The HUD is shown before the post and hidden again in both the reply callback and the failure
  // callback.
  QNProgressHUD::show(shared_from_this());
  auto weak = weakSelf();
  PyxSdpNetTool::sharedTool().PostWithURLString(
      LoginLastCheckURL, params,
      [weak, model](const Value& reply) {
        auto me = weak.lock();
        if (!me) return;
        QNProgressHUD::hide(me);
        // Any status of 1 or more under "a" counts as accepted, so 2 also logs in; 0 or below
        // shows "b" in an alert.
        if (QNStatus(reply, "a") >= 1) {
          if (me->loginBlock_) me->loginBlock_(model);
        } else {
          me->showAlterWithTitle(QNText(reply, "b"));
        }
      },
      [weak](const QNNetError&) {
        auto me = weak.lock();
        if (!me) return;
        QNProgressHUD::hide(me);
        me->toast(kQNServerError);
      });
}

void QNSubView::showAlterWithTitle(const std::string& text) {
  auto vc = myVC_.lock();
  // With no controller to present on, a refused login goes straight to doLogout instead of showing
  // an alert.
  if (!vc) return doLogout();
  auto alert = ui::AlertController::make("提示", text);
  auto weak = weakSelf();
  alert->addAction(ui::AlertAction::make("确定", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
    if (auto me = weak.lock()) me->doLogout();
  }));
  vc->presentViewController(alert, true);
}

void QNSubView::doLogout() {
  // keep guards against removeFromSuperview dropping the last owner while the method still runs.
  // The rows are cleared first, so a reused view starts out empty.
  auto keep = shared_from_this();
  dataSource_.clear();
  table_->reloadData();
  removeFromSuperview();
}

long QNSubView::numberOfRows(ui::TableView&, long) { return static_cast<long>(dataSource_.size()); }

std::shared_ptr<ui::TableViewCell> QNSubView::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(kCellId, indexPath);
  if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource_.size())) return cell;
  const auto& row = dataSource_[static_cast<std::size_t>(indexPath.row)];
  cell->textLabel()->setText(row.nickname);
  cell->textLabel()->setFont(ui::Font::system(15));
  // The mark of the sub-account used last, left of the disclosure arrow.
  constexpr long kMarkTag = 55;
  // The mark is found by its tag, so a reused cell holds a single mark, created on first use and
  // afterwards only shown or hidden for each row.
  auto mark = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kMarkTag));
  if (!mark) {
    // Placed from the picker's width and centred vertically in kRowHeight; for a view 300 wide it
    // starts at x = 190.
    mark = QNMakeLabel({{bounds().size.width - 110, (kRowHeight - 20) / 2}, {70, 20}}, "上次登录", 12);
    mark->setTextColor(ui::Color::hex(kQNAccentHex));
    mark->setTextAlignment(ui::TextAlignment::Right);
    mark->setTag(kMarkTag);
    cell->contentView()->addSubview(mark);
  }
  mark->setHidden(!row.lasttime);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  return cell;
}

void QNSubView::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource_.size())) return;
  // The row is copied because checkLoginDataWithModel keeps it past any later change to
  // dataSource_. The nickname is stored before the check, so it is set even when the server
  // refuses.
  const auto model = dataSource_[static_cast<std::size_t>(indexPath.row)];
  ShareVale::sharedInstance().setXiaohao_nickName(model.nickname);
  checkLoginDataWithModel(model);
}

}  // namespace zentu
