// Switches: make the next N calls of a path (or of every path, "*") refuse,
// wait, answer an undecodable body or drop the connection. Set from the
// configuration at start-up and through the admin endpoint or the console.
// Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace zentu::sandbox {

enum class SwitchAction { Refuse, Delay, Undecodable, Drop };

const char* switchActionName(SwitchAction a);
std::optional<SwitchAction> switchActionFromName(std::string_view name);

struct Switch {
  std::string path;  // whole URL path, or "*" for every switchable path
  SwitchAction action = SwitchAction::Refuse;
  int remaining = 1;  // calls still affected; -1 = until cleared
  double seconds = 0;  // Delay: how long to wait before answering
  std::string message;  // Refuse: the message of the refusal

  Value toValue() const;
  // From {"path","action","count","seconds","message"}; nothing and a reason when invalid.
  static std::optional<Switch> fromValue(const Value& v, std::string* error);
  // From "PATH:ACTION[:COUNT[:SECONDS-or-MESSAGE]]" (the command line form).
  static std::optional<Switch> parse(std::string_view text, std::string* error);
};

class Switches {
 public:
  void add(Switch s);
  // Removes the switches of a path ("" = all). Returns how many were removed.
  int clear(std::string_view path = {});
  // The first switch matching the path, counted as used; nothing when none applies.
  std::optional<Switch> take(std::string_view path);
  std::vector<Switch> list() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Switch> switches_;
};

}  // namespace zentu::sandbox
