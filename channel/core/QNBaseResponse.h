// Reply models of the channel server: plain records built from a decoded
// reply dictionary by responseWithDic(). Text fields read a key with the
// "%@" rules and become "" when the key is absent or null; a reply that is
// not a dictionary gives an empty record. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/Value.h"

namespace zentu {

struct QNBaseResponse {
  std::string code;
  std::string mesage;

  // The base ignores the dictionary: an empty record.
  static QNBaseResponse responseWithDic(const Value& dic);
};

// The normalised text of dic[key] ("" when absent or null).
std::string QNReplyText(const Value& dic, std::string_view key);

}  // namespace zentu
