/*
 * Lays out a sub-account row whose labels come from a model pointer set by the page. Its expand
 * button flips the model's isShow and reports the row index back, so the page can reload the row
 * at its new height.
 */
#include "channel/account/QNSuSuNameCell.h"

#include "channel/account/QNAccountKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

QNSuSuNameCell::QNSuSuNameCell(std::string reuseIdentifier) : ui::TableViewCell(std::move(reuseIdentifier)) {
  auto content = contentView();
  nameL_ = QNMakeLabel({{15, 10}, {180, 22}}, "", 15);
  lastL_ = QNMakeLabel({{15, 34}, {80, 18}}, "上次登录", 11);
  lastL_->setTextColor(ui::Color::hex(kQNAccentHex));
  roleL_ = QNMakeLabel({{15, 56}, {150, 18}}, "", 12);
  levelL_ = QNMakeLabel({{165, 56}, {80, 18}}, "", 12);
  zoneL_ = QNMakeLabel({{15, 74}, {200, 18}}, "", 12);
  expandBtn_ = QNMakeTextButton({{0, 0}, {60, 22}}, "展开", 12);
  expandBtn_->setTitle("收起", ui::kControlStateSelected);
  for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{nameL_, lastL_, roleL_, levelL_, zoneL_, expandBtn_})
    content->addSubview(v);
  QNOnTap(expandBtn_, [this] { doBtnClick(); });  // the button lives inside the cell
}

void QNSuSuNameCell::setModel(QNSuSubNameModel* model, long row) {
  model_ = model;
  row_ = row;
  if (!model) return;
  nameL_->setText(model->nickname);
  lastL_->setHidden(!model->lasttime);
  roleL_->setText("角色名：" + model->rolename);
  levelL_->setText("等级：" + model->rolelevel);
  zoneL_->setText("区服：" + model->zonename);
  expandBtn_->setSelected(model->isShow);
  for (auto& l : {roleL_, levelL_, zoneL_}) l->setHidden(!model->isShow);
  setNeedsLayout();
}

void QNSuSuNameCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // Expanded rows are 96 high on the page and collapsed rows 66, so the button sits 40 or 10 above
  // the bottom. In a 66-high row it lands at y = 66 - 10 - 22 = 34.
  const double bottom = (model_ && model_->isShow) ? 40 : 10;
  expandBtn_->setFrame({{bounds().size.width - 70, bounds().size.height - bottom - 22}, {60, 22}});
}

void QNSuSuNameCell::doBtnClick() {
  expandBtn_->setSelected(!expandBtn_->isSelected());
  // The model is written before refresh_ is called, so the page's reload, which reads isShow to
  // pick the height, sees the new state.
  if (model_) model_->isShow = expandBtn_->isSelected();
  if (refresh_) refresh_(row_);
}

}  // namespace zentu
