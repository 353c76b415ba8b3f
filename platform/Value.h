// The one dynamic value type of the SDK: server replies, request parameters,
// notification user-info and result dictionaries. Insertion order is kept so
// logs and expectations are stable. An absent value is a missing key; a null
// from a server is a JSON null.
#pragma once

#include <nlohmann/json.hpp>

namespace zentu {
using Value = nlohmann::ordered_json;
}  // namespace zentu
