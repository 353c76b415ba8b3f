// QNCenterReply: reading the "a"/"b"/"c" replies of the user-centre pages.
// QNCenterData gives the data object "c" of a reply whose "a" reads 1 (an
// empty object when "c" is missing or not an object); otherwise it shows the
// toast the pages show, "服务器错误" for a transport failure (no reply) or
// the server's "b", over `view`, and gives nothing. Main-queue only.
#pragma once

#include <memory>
#include <optional>

#include "platform/Value.h"

namespace zentu {
namespace ui {
class View;
}

std::optional<Value> QNCenterData(const std::optional<Value>& reply, const std::shared_ptr<ui::View>& view);

}  // namespace zentu
