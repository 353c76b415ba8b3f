/*
 * Builds QNPingModel records from one row object and answers the badge and header-height questions
 * that the rows ask. responseWithDic returns a blank record for anything that is not an object.
 * paypic keeps whatever the row sent, and showsPaypic and paypicURL read it only when it is an
 * array.
 */
#include "channel/center/QNPingModel.h"

#include "channel/core/QNBaseResponse.h"
#include "common/ValueHelpers.h"
#include "platform/ui/App.h"
#include "platform/ui/Font.h"

namespace zentu {

std::shared_ptr<QNPingModel> QNPingModel::responseWithDic(const Value& dic) {
  auto m = std::make_shared<QNPingModel>();
  if (!dic.is_object()) return m;
  QNMapText(*m, dic,
            {{"id", &QNPingModel::Id},
             {"full_name", &QNPingModel::full_name},
             {"avatar", &QNPingModel::avatar},
             {"content", &QNPingModel::content},
             {"createtime", &QNPingModel::createtime},
             {"plpic", &QNPingModel::plpic},
             {"goldcoin", &QNPingModel::goldcoin},
             {"vippic", &QNPingModel::vippic}});
  m->number_reply = valueInt(dic, "number_reply");
  m->good = valueInt(dic, "good");
  m->isgood = valueInt(dic, "isgood");
  m->level = valueInt(dic, "level");
  // A missing paypic leaves the default empty array; a paypic sent as null is stored as null,
  // which counts as no badge.
  if (const Value* pay = find(dic, "paypic")) m->paypic = *pay;
  return m;
}

bool QNPingModel::showsPaypic() const { return paypic.is_array() && !paypic.empty(); }

std::string QNPingModel::paypicURL() const {
  if (!paypic.is_array()) return {};
  for (const auto& item : paypic)
    if (item.is_string()) return item.get<std::string>();
  return {};
}

double QNPingModel::headH() {
  // Zero marks the height as not yet measured; setHeadH(0) makes the next read measure again.
  if (headH_ == 0) {
    // The width comes from the screen, not from any view.
    const double width = ui::Screen::bounds().size.width - 32;
    headH_ = ui::text::measure(content, ui::Font::system(13), width).height + 147.5;
  }
  return headH_;
}

}  // namespace zentu
