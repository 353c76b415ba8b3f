/*
 * Converts Switch rules between their Value and command-line forms and keeps the live list behind
 * a mutex. parse splits the text into fields and hands them to fromValue, which does all the
 * checking, so both forms share one set of rules. take walks the rules in insertion order and uses
 * the first whose path equals the request path or is "*". It counts that rule down and removes it
 * when its count reaches zero; a count of -1 is never counted down.
 */
#include "server/Switches.h"

#include <charconv>

#include "common/ValueHelpers.h"

namespace zentu::sandbox {

const char* switchActionName(SwitchAction a) {
  switch (a) {
    case SwitchAction::Refuse: return "refuse";
    case SwitchAction::Delay: return "delay";
    case SwitchAction::Undecodable: return "undecodable";
    case SwitchAction::Drop: return "drop";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

std::optional<SwitchAction> switchActionFromName(std::string_view name) {
  if (name == "refuse") return SwitchAction::Refuse;
  if (name == "delay") return SwitchAction::Delay;
  if (name == "undecodable") return SwitchAction::Undecodable;
  if (name == "drop") return SwitchAction::Drop;
  return std::nullopt;
}

Value Switch::toValue() const {
  Value v = Value::object();
  v["path"] = path;
  v["action"] = switchActionName(action);
  v["count"] = remaining;
  if (action == SwitchAction::Delay) v["seconds"] = seconds;
  if (action == SwitchAction::Refuse && !message.empty()) v["message"] = message;
  return v;
}

namespace {
bool validPath(std::string_view p) { return p == "*" || (!p.empty() && p.front() == '/' && p.size() < 512); }
}  // namespace

std::optional<Switch> Switch::fromValue(const Value& v, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Switch> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!v.is_object()) return fail("a switch is an object");
  Switch s;
  s.path = normalized(v, "path");
  if (!validPath(s.path)) return fail("path must start with \"/\" or be \"*\"");
  auto action = switchActionFromName(normalized(v, "action"));
  if (!action) return fail("action must be refuse, delay, undecodable or drop");
  s.action = *action;
  // A missing or empty count keeps the default of 1. Zero, anything below -1 and anything above a
  // million are refused.
  if (zentu::find(v, "count") && !normalized(v, "count").empty()) {
    long long n = valueInt(v, "count");
    if (n == 0 || n < -1 || n > 1000000) return fail("count must be 1 to 1000000, or -1 for until cleared");
    s.remaining = static_cast<int>(n);
  }
  // seconds is read for every action but checked only for Delay. A delay of 0 is refused, while
  // refuse with 0 keeps 0.
  s.seconds = valueDouble(v, "seconds");
  if (s.action == SwitchAction::Delay && (s.seconds <= 0 || s.seconds > 600)) {
    return fail("a delay needs seconds between 0 and 600");
  }
  s.message = normalized(v, "message");
  return s;
}

std::optional<Switch> Switch::parse(std::string_view text, std::string* error) {
  // The path may itself hold no ':'; split from the left.
  std::vector<std::string> parts;
  std::size_t start = 0;
  // At most three colons split, so the fourth field keeps any later colons: "/pay:refuse:2:try:
  // later" gives /pay, refuse, 2 and "try: later".
  while (parts.size() < 3) {
    std::size_t colon = text.find(':', start);
    if (colon == std::string_view::npos) break;
    parts.emplace_back(text.substr(start, colon - start));
    start = colon + 1;
  }
  parts.emplace_back(text.substr(start));
  if (parts.size() < 2) {
    if (error) *error = "expected PATH:ACTION[:COUNT[:SECONDS or MESSAGE]]";
    return std::nullopt;
  }
  Value v = {{"path", parts[0]}, {"action", parts[1]}};
  if (parts.size() > 2) v["count"] = parts[2];
  if (parts.size() > 3) {
    // The fourth field means seconds only for delay; for every other action it is the message.
    if (parts[1] == "delay") v["seconds"] = parts[3];
    else v["message"] = parts[3];
  }
  return fromValue(v, error);
}

void Switches::add(Switch s) {
  std::lock_guard<std::mutex> lock(mutex_);
  switches_.push_back(std::move(s));
}

int Switches::clear(std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t before = switches_.size();
  // An empty path removes every switch, while "*" removes only switches stored as "*".
  std::erase_if(switches_, [&](const Switch& s) { return path.empty() || s.path == path; });
  return static_cast<int>(before - switches_.size());
}

std::optional<Switch> Switches::take(std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = switches_.begin(); it != switches_.end(); ++it) {
    if (it->path != path && it->path != "*") continue;
    // The returned copy still shows the count from before this use.
    Switch used = *it;
    // Only positive counts go down: a count of 1 is erased by its first use, and -1 stays until
    // cleared.
    if (it->remaining > 0 && --it->remaining == 0) switches_.erase(it);
    return used;
  }
  return std::nullopt;
}

std::vector<Switch> Switches::list() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return switches_;
}

}  // namespace zentu::sandbox
