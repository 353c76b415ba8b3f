// Password guessing limits: failed password logins are counted per account
// and per client address. Past the free failures (settings), each further
// try must wait twice as long as the one before (one second up to
// SandboxOptions::loginDelayMax) after the last failure; a try inside the wait
// is refused before any password is checked. Counts older than the failure
// window start again. Times are the sandbox's clock. Callers hold the work lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentu::sandbox {

class Sandbox;

namespace loginLimits {

// The keys a password login counts against.
std::string accountKey(std::string_view kind, std::string_view username);
std::string addressKey(std::string_view address);

// The refusal text while one of the keys must wait; nothing when a try may go ahead.
std::optional<std::string> waitReason(Sandbox& sandbox, const std::string& account, const std::string& address);
void recordFailure(Sandbox& sandbox, const std::string& account, const std::string& address);
// A correct password clears the account's count (the address's decays with the window).
void recordSuccess(Sandbox& sandbox, const std::string& account);

}  // namespace loginLimits
}  // namespace zentu::sandbox
