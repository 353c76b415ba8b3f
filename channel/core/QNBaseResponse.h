// Reply models of the channel server: plain records built from a decoded
// reply dictionary by responseWithDic(). Text fields read a key with the
// "%@" rules and become "" when the key is absent or null; a reply that is
// not a dictionary gives an empty record. Any thread.
#pragma once

#include <initializer_list>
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

// One text field of a reply model and the reply key it is read from.
template <class Model>
struct QNTextField {
  const char* key;
  std::string Model::*field;
};

// Reads every listed text field of the model from the dictionary with the rules
// of QNReplyText. Models list their fields once, as a table:
//   QNMapText(r, dic, {{"z", &LoginResult::code}, {"x", &LoginResult::mesage}});
template <class Model>
void QNMapText(Model& model, const Value& dic, std::initializer_list<QNTextField<Model>> fields) {
  for (const auto& f : fields) model.*(f.field) = QNReplyText(dic, f.key);
}

}  // namespace zentu
