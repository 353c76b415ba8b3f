// QNPingModel: one comment of the game's comment board, or one reply under a
// comment, as the board ("Sdkcomments/get") and the reply list
// ("Sdkcomments/listscomments") send their rows: every key by its own name,
// except Id <- "id". Texts follow the reply models' rules ("" when absent or
// null); numbers read as integers (absent or not numeric: 0).
//
// The payment badge "paypic" is kept as sent. The form agreed with the
// server: an array of image addresses, empty when the author has no payment
// badge; the rows show the badge while the array has elements and load its
// first element that is text. Anything else (an object, a bare string, null)
// counts as no badge.
//
// Models are shared: the board's row, the reply page's header and a like on
// either change the same record, so a like shows in both until the list is
// loaded again. Main-queue only.
#pragma once

#include <memory>
#include <string>

#include "platform/Value.h"

namespace zentu {

struct QNPingModel {
  std::string Id;
  std::string full_name;
  std::string avatar;
  std::string content;
  std::string createtime;
  std::string plpic;
  long long number_reply = 0;
  long long good = 0;
  long long isgood = 0;
  long long level = 0;
  std::string goldcoin;
  std::string vippic;
  Value paypic = Value::array();

  static std::shared_ptr<QNPingModel> responseWithDic(const Value& dic);

  // Whether the payment badge shows (paypic holds elements) and the address it loads.
  bool showsPaypic() const;
  std::string paypicURL() const;

  // Height of the opened comment's header: the content laid out in the
  // 13-point system font at the screen's width less 32, plus 147.5;
  // computed on the first read and cached.
  double headH();
  void setHeadH(double height) { headH_ = height; }

 private:
  double headH_ = 0;
};

}  // namespace zentu
