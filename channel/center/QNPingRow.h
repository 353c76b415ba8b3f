// QNPingRow: what the comment board's three row views show of a QNPingModel
// (QNPingCell on the board, QNPingTwoHead over the replies, QNPingTwoCell for
// a reply): avatar, name, time, the badges, the text, the reply count and the
// like count with its icon "qn_tab_ping_good%d" (isgood as the number).
//
// Badges: the level badge (image "qn_tab_ping_gold<level>" with the text
// goldcoin in the level's colour) is hidden below level 1; the VIP badge is
// hidden while vippic is empty; the payment badge while paypic holds no
// elements, and it sits 60 points right of the VIP badge's place while that
// shows, 5 while it is hidden. A tap on a badge runs goToWebVc: the title-level
// page "用户头衔等级说明" (SerVerURL + "Agreement/tx") pushed on the navigation of
// myVC.
//
// With likes on (board and header), the like button is enabled only while
// isgood is 0; doGoodBtnClick sends the like and, only when the server says
// "a" = 1, disables the button, sets isgood 1, adds one to good and shows the
// new count with "qn_tab_ping_good1". Anything else changes nothing and shows
// nothing. The request's callback holds the row weakly.
//
// Owned by std::shared_ptr (its superview). Main-queue only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class Button;
class ImageView;
class Label;
class ViewController;
}  // namespace ui
struct QNPingModel;

class QNPingRow : public ui::View {
 public:
  enum class Style {
    // The board and reply rows: text under the name, right of the avatar.
    Row,
    // The opened comment: text across the whole width, "全部回复" under it.
    Head,
  };
  static constexpr const char* kLevelPageTitle = "用户头衔等级说明";
  static constexpr const char* kLevelPagePath = "Agreement/tx";

  QNPingRow(Style style, bool likes);
  static std::shared_ptr<QNPingRow> make(Style style, bool likes, ui::Rect frame = {});

  // Height of a row of this style showing the model at the width.
  static double heightFor(Style style, const QNPingModel& model, double width);

  void setModel(std::shared_ptr<QNPingModel> model);
  const std::shared_ptr<QNPingModel>& model() const { return model_; }
  std::shared_ptr<ui::ViewController> myVC() const { return myVC_.lock(); }
  void setMyVC(const std::shared_ptr<ui::ViewController>& vc) { myVC_ = vc; }

  void doGoodBtnClick();
  void goToWebVc();

  std::shared_ptr<ui::Button> goodBtn() const { return goodBtn_; }
  std::shared_ptr<ui::Label> goodL() const { return goodL_; }
  std::shared_ptr<ui::ImageView> levelBadge() const { return levelBadge_; }
  std::shared_ptr<ui::ImageView> vipBadge() const { return vipBadge_; }
  std::shared_ptr<ui::ImageView> payBadge() const { return payBadge_; }

  void layoutSubviews() override;

 private:
  void build();
  void showGood();

  Style style_;
  bool likes_;
  bool built_ = false;
  std::shared_ptr<QNPingModel> model_;
  std::weak_ptr<ui::ViewController> myVC_;
  std::shared_ptr<ui::ImageView> avatar_, levelBadge_, vipBadge_, payBadge_, goodIcon_;
  std::shared_ptr<ui::Label> nameL_, timeL_, goldL_, contentL_, replyL_, goodL_, sectionL_;
  std::shared_ptr<ui::Button> goodBtn_, badgeBtn_;
  std::shared_ptr<ui::View> line_;
};

}  // namespace zentu
