/*
 * Draws one comment in two styles. Row, for list cells, puts the text right of the avatar; Head,
 * for the opened comment, puts it under the avatar across the width and adds a line and a "全部回复"
 * title. make sets the frame and then build creates the subviews once. setModel fills them from a
 * shared QNPingModel, layoutSubviews places them, and heightFor gives the same height from the
 * model alone, so a table can size rows before any view exists. The badge strip opens the level
 * page on the screen's navigation.
 */
#include "channel/center/QNPingRow.h"

#include <algorithm>

#include "channel/center/QNPingModel.h"
#include "channel/core/QNCenterAPI.h"
#include "channel/core/QNRequest.h"
#include "channel/core/QNServerConfig.h"
#include "channel/ui/QNImage.h"
#include "channel/ui/QNSuWebVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace zentu {

namespace {

constexpr double kFontSize = 13;
constexpr double kBadgeHeight = 16;
constexpr double kBadgeWidth = 52;
constexpr double kLevelWidth = 40;
constexpr double kBottomHeight = 24;
// Row: text starts right of the avatar; head: under it, across the width.
constexpr double kRowTextLeft = 62, kRowTextTop = 58;
constexpr double kHeadTextLeft = 16, kHeadTextTop = 68;
constexpr double kSectionHeight = 38.5;

const char* levelColour(long long level) {
  static const char* colours[] = {"#4A90E2", "#2BB673", "#F5A623", "#E8552F", "#B620E0"};
  // Levels are clamped to 1..5 before indexing, so level 0 picks the first colour and level 9 the
  // last.
  return colours[std::clamp<long long>(level, 1, 5) - 1];
}

double textLeft(QNPingRow::Style s) { return s == QNPingRow::Style::Head ? kHeadTextLeft : kRowTextLeft; }
double textTop(QNPingRow::Style s) { return s == QNPingRow::Style::Head ? kHeadTextTop : kRowTextTop; }
double textWidth(QNPingRow::Style s, double width) {
  // The right margin is 16 for Head and 12 for Row: at 375 points a Row's text is 375 - 62 - 12 =
  // 301 wide and a Head's 343.
  return std::max(0.0, width - textLeft(s) - (s == QNPingRow::Style::Head ? 16 : 12));
}
double textHeight(const std::string& text, double width) {
  // Empty text takes no height, so a row without content still keeps its bottom strip.
  return text.empty() ? 0 : ui::text::measure(text, ui::Font::system(kFontSize), width).height;
}

std::shared_ptr<ui::Label> label(double size, const char* colour) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::system(size));
  l->setTextColor(ui::Color::hex(colour));
  return l;
}

}  // namespace

QNPingRow::QNPingRow(Style style, bool likes) : style_(style), likes_(likes) {}

std::shared_ptr<QNPingRow> QNPingRow::make(Style style, bool likes, ui::Rect frame) {
  auto row = std::make_shared<QNPingRow>(style, likes);
  row->setFrame(frame);
  row->build();
  return row;
}

double QNPingRow::heightFor(Style style, const QNPingModel& model, double width) {
  const double h = textHeight(model.content, textWidth(style, width));
  // Mirrors layoutSubviews: text top, text height, 8, the 24-point bottom strip and 8 more. A Head
  // adds the 1-point line and the 38.5-point section. E.g. text measuring 36 gives a Row 58 + 36 +
  // 40 = 134 and a Head 183.5.
  const double bottom = textTop(style) + h + 8 + kBottomHeight + 8;
  return style == Style::Head ? bottom + 1 + kSectionHeight : bottom;
}

void QNPingRow::build() {
  // The guard lets both make and setModel call build, so subviews and targets are made only once.
  // build calls shared_from_this, so the row must already be held by a shared_ptr.
  if (built_) return;
  built_ = true;
  setBackgroundColor(ui::Color::whiteColor());
  avatar_ = std::make_shared<ui::ImageView>();
  avatar_->setImage(sdkImageNamed("qn_noPic"));
  avatar_->setCornerRadius(20);
  avatar_->setClipsToBounds(true);
  nameL_ = label(14, "#333333");
  timeL_ = label(11, "#999999");
  timeL_->setTextAlignment(ui::TextAlignment::Right);
  levelBadge_ = std::make_shared<ui::ImageView>();
  goldL_ = label(10, "#FFFFFF");
  goldL_->setTextAlignment(ui::TextAlignment::Center);  // right of the coin
  levelBadge_->addSubview(goldL_);
  vipBadge_ = std::make_shared<ui::ImageView>();
  payBadge_ = std::make_shared<ui::ImageView>();
  // All three badges scale to fit inside their fixed 16-point-high frames.
  for (auto& badge : {levelBadge_, vipBadge_, payBadge_}) badge->setContentMode(ui::ContentMode::ScaleAspectFit);
  badgeBtn_ = ui::Button::make(ui::ButtonType::Custom);
  contentL_ = label(kFontSize, "#333333");
  contentL_->setNumberOfLines(0);
  replyL_ = label(12, "#999999");
  goodBtn_ = ui::Button::make(ui::ButtonType::Custom);
  goodIcon_ = std::make_shared<ui::ImageView>(ui::Rect(0, 4, 16, 16));
  // The icon and the count pass touches through to the like button they sit in.
  goodIcon_->setUserInteractionEnabled(false);
  goodL_ = label(12, "#999999");
  goodL_->setUserInteractionEnabled(false);
  goodBtn_->addSubview(goodIcon_);
  goodBtn_->addSubview(goodL_);
  for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{avatar_, nameL_, timeL_, levelBadge_, vipBadge_, payBadge_,
                                                                  badgeBtn_, contentL_, replyL_, goodBtn_})
    addSubview(v);
  if (style_ == Style::Head) {
    line_ = std::make_shared<ui::View>();
    line_->setBackgroundColor(ui::Color::hex("#EEEEEE"));
    sectionL_ = label(14, "#333333");
    sectionL_->setText("全部回复");
    addSubview(line_);
    addSubview(sectionL_);
  }
  // Targets hold the row weakly, so a button does not keep its row alive.
  std::weak_ptr<QNPingRow> weak = std::static_pointer_cast<QNPingRow>(shared_from_this());
  badgeBtn_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->goToWebVc();
      },
      ui::kControlEventTouchUpInside);
  if (likes_) {
    goodBtn_->addTarget(
        [weak](ui::Control&) {
          if (auto self = weak.lock()) self->doGoodBtnClick();
        },
        ui::kControlEventTouchUpInside);
  } else {
    // With likes off, the button still shows the count and icon but takes no touches;
    // doGoodBtnClick checks likes_ as well.
    goodBtn_->setUserInteractionEnabled(false);
  }
}

void QNPingRow::setModel(std::shared_ptr<QNPingModel> model) {
  build();
  model_ = std::move(model);
  // A null model clears model_ but leaves the previous texts on screen.
  if (!model_) return;
  const QNPingModel& m = *model_;
  avatar_->setImageWithURL(m.avatar, sdkImageNamed("qn_noPic"));
  nameL_->setText(m.full_name);
  timeL_->setText(m.createtime);
  contentL_->setText(m.content);
  // A Head always shows the count, as in "回复 0"; a Row shows only the bare word until there is a
  // reply.
  replyL_->setText(style_ == Style::Head || m.number_reply > 0 ? "回复 " + std::to_string(m.number_reply) : "回复");
  levelBadge_->setHidden(m.level < 1);
  if (m.level >= 1) {
    // Level images stop at 5, so level 7 loads the gold5 image, and its colour is clamped the same
    // way.
    levelBadge_->setImage(sdkImageNamed("qn_tab_ping_gold" + std::to_string(std::min<long long>(m.level, 5))));
    goldL_->setText(m.goldcoin);
    goldL_->setTextColor(ui::Color::hex(levelColour(m.level)));
  }
  vipBadge_->setHidden(m.vippic.empty());
  // The VIP and payment badges load with no placeholder and hide when there is nothing to show.
  if (!m.vippic.empty()) vipBadge_->setImageWithURL(m.vippic, nullptr);
  payBadge_->setHidden(!m.showsPaypic());
  if (m.showsPaypic()) payBadge_->setImageWithURL(m.paypicURL(), nullptr);
  showGood();
  setNeedsLayout();
}

void QNPingRow::showGood() {
  // This needs model_ to be set; setModel and the like callback call it only after checking that.
  const QNPingModel& m = *model_;
  goodL_->setText(std::to_string(m.good));
  goodIcon_->setImage(sdkImageNamed("qn_tab_ping_good" + std::to_string(m.isgood ? 1 : 0)));
  // Once a comment is liked the button is disabled, so the same record cannot be liked twice from
  // here.
  goodBtn_->setEnabled(!m.isgood);
}

void QNPingRow::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = width();
  const double left = style_ == Style::Head ? 16 : 12;
  const double top = style_ == Style::Head ? 16 : 12;
  avatar_->setFrame(ui::Rect(left, top, 40, 40));
  const double nameX = left + 50;
  // The name takes the width left after the 132-point time column: a Row at 375 points gets 375 -
  // 62 - 132 = 181.
  nameL_->setFrame(ui::Rect(nameX, top, std::max(0.0, w - nameX - 132), 18));
  timeL_->setFrame(ui::Rect(w - 132, top, 120, 18));
  const double badgeY = top + 22;
  levelBadge_->setFrame(ui::Rect(nameX, badgeY, kLevelWidth, kBadgeHeight));
  goldL_->setFrame(ui::Rect(16, 0, kLevelWidth - 18, kBadgeHeight));
  // The VIP badge's place: after the level badge when that shows.
  const double anchor = levelBadge_->isHidden() ? nameX : nameX + kLevelWidth + 6;
  vipBadge_->setFrame(ui::Rect(anchor, badgeY, kBadgeWidth, kBadgeHeight));
  // The payment badge sits 60 points after the anchor, leaving 8 past the VIP badge, or only 5
  // after the anchor when the VIP badge is hidden.
  payBadge_->setFrame(ui::Rect(anchor + (vipBadge_->isHidden() ? 5 : 60), badgeY, kBadgeWidth, kBadgeHeight));
  // The badge button covers the whole strip up to the end of the payment badge's widest slot,
  // whichever badges show.
  badgeBtn_->setFrame(ui::Rect(nameX, badgeY, anchor + 60 + kBadgeWidth - nameX, kBadgeHeight));

  const double textX = textLeft(style_);
  const double textW = textWidth(style_, w);
  // Without a model the text takes no height, and the bottom strip moves up to 8 below the text
  // top.
  const double textH = model_ ? textHeight(model_->content, textW) : 0;
  contentL_->setFrame(ui::Rect(textX, textTop(style_), textW, textH));
  const double bottomY = textTop(style_) + textH + 8;
  replyL_->setFrame(ui::Rect(textX, bottomY, 120, kBottomHeight));
  goodBtn_->setFrame(ui::Rect(w - 90, bottomY, 78, kBottomHeight));
  goodL_->setFrame(ui::Rect(20, 0, 58, kBottomHeight));
  // Only the Head style has the line and the section title.
  if (line_) {
    line_->setFrame(ui::Rect(0, bottomY + kBottomHeight + 8, w, 1));
    sectionL_->setFrame(ui::Rect(16, bottomY + kBottomHeight + 9, w - 32, kSectionHeight));
  }
}

void QNPingRow::doGoodBtnClick() {
  // The tap is ignored with likes off, with no model, or when already liked. The counts change
  // only once "a" reads 1; any other answer leaves them as they are.
  if (!likes_ || !model_ || model_->isgood) return;
  std::weak_ptr<QNPingRow> weak = std::static_pointer_cast<QNPingRow>(shared_from_this());
  QNCenterAPI::likeComment(model_->Id, [weak](std::optional<Value> reply) {
    auto self = weak.lock();
    if (!self || !self->model_ || QNStatus(reply, "a") != 1) return;
    // The record is shared, so the board row and the reply header both carry the like once they
    // are redrawn.
    self->model_->isgood = 1;
    self->model_->good += 1;
    self->showGood();
  });
}

void QNPingRow::goToWebVc() {
  auto vc = myVC();
  auto* nav = vc ? vc->navigationController() : nullptr;
  if (!nav) return;
  // Opens the level page at the server address plus its path; with no screen or no navigation
  // nothing happens.
  auto web = QNSuWebVC::make(kLevelPageTitle, SerVerURL() + kLevelPagePath);
  web->setIsShowSuperVc(true);
  nav->pushViewController(web, true);
}

}  // namespace zentu
