/*
 * Gives the header titles for idle, pulling and refreshing (no-more-data stays empty) and draws an
 * arrow left of the title while idle or pulling; while refreshing nothing is drawn here.
 */
#include "platform/ui/RefreshHeader.h"

#include "platform/ui/DrawContext.h"

namespace zentu::ui {

RefreshHeader::RefreshHeader() : RefreshControl(kHeight) {
  setTitle("下拉刷新", RefreshState::Idle);
  setTitle("释放刷新", RefreshState::Pulling);
  setTitle("正在刷新...", RefreshState::Refreshing);
}

std::shared_ptr<RefreshHeader> RefreshHeader::create(std::function<void()> onRefresh) {
  auto h = std::make_shared<RefreshHeader>();
  h->addRefreshAction(std::move(onRefresh));
  return h;
}

void RefreshHeader::draw(DrawContext& context) const {
  RefreshState s = refreshState();
  if (s != RefreshState::Idle && s != RefreshState::Pulling) return;
  // An arrow before the title: down while pulling is not yet enough, up once letting go refreshes.
  Rect t = titleFrame();
  // The arrow sits 16 points left of the title's start and spans 16 points, centred on the
  // control's middle.
  double x = t.minX() - 16, mid = height() / 2, half = 8;
  bool up = s == RefreshState::Pulling;
  Color c = Color::white(0.45);
  double tipY = up ? mid - half : mid + half;
  double tailY = up ? mid + half : mid - half;
  // The wings end 5 points back from the tip: pulling with height 54 gives tip 19, tail 35 and
  // wings at 24.
  double wing = up ? tipY + 5 : tipY - 5;
  context.strokeLine(Point{x, tailY}, Point{x, tipY}, 1.5, c);
  context.strokeLine(Point{x - 4, wing}, Point{x, tipY}, 1.5, c);
  context.strokeLine(Point{x + 4, wing}, Point{x, tipY}, 1.5, c);
}

}  // namespace zentu::ui
