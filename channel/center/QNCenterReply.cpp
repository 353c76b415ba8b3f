/*
 * Turns a user-centre reply into its "c" object, or an empty object when "c" is missing, or into a
 * toast over view when the reply is absent or "a" is not 1.
 */
#include "channel/center/QNCenterReply.h"

#include "channel/core/QNRequest.h"
#include "channel/ui/PyxMessage.h"
#include "common/ValueHelpers.h"

namespace zentu {

std::optional<Value> QNCenterData(const std::optional<Value>& reply, const std::shared_ptr<ui::View>& view) {
  if (!reply) {
    PyxMessage::showMessage(std::string(kQNServerError), view);
    return std::nullopt;
  }
  if (QNStatus(reply, "a") != 1) {
    PyxMessage::showMessage(QNText(reply, "b"), view);
    return std::nullopt;
  }
  const Value* c = find(*reply, "c");
  return c && c->is_object() ? *c : Value::object();
}

}  // namespace zentu
