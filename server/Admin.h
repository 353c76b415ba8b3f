// The sandbox's controls, shared by the JSON admin endpoint
// ("/sandbox/admin/...") and the web console ("/"): switches, notice,
// update address, account flags, reset, and the state they show.
#pragma once

#include <string>
#include <string_view>

#include "platform/HttpTransport.h"
#include "platform/Value.h"

namespace zentu::sandbox {

class Sandbox;

struct AdminResult {
  bool ok = true;
  std::string error;
  Value data = Value::object();
};

// Actions: "switch", "switch/clear", "notice", "update", "flag", "reset".
AdminResult runAdminAction(Sandbox& sandbox, std::string_view action, const Value& params);
// Everything the console shows: switches, notice, update address, accounts,
// recent SMS codes and recent requests (newest first, at most `limit`).
Value adminState(Sandbox& sandbox, std::size_t limit);
// Reads and changes are accepted only from a loopback Host and, when the
// browser sends an Origin, from the same loopback origin (no cross-site form
// posts, no "null" origins, no pages reached through a rebound host name).
bool adminRequestAllowed(const HttpRequest& request, std::string* why);

}  // namespace zentu::sandbox
