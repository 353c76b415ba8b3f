/*
 * Builds a CommandLine from the program's arguments: parseCommandLine walks them in order, setting
 * cl.port or fields of cl.options, and stops at the first bad one with cl.error set. --config
 * loads a JSON file through applyConfig, which sets the same options by key at that point in the
 * walk, so a later flag or file key replaces an earlier value, while switches from either add up.
 * The whole-number access limits share one table, kLimitSettings, which both the flag loop and the
 * file loader check through applyLimit. usageText gives the help text for these options.
 */
#include "server/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "common/ValueHelpers.h"

namespace zentu::sandbox {

// Of the defaults named here, parseCommandLine itself sets only the database path; keep this text
// in step with the option values whenever either changes.
std::string usageText() {
  return R"(usage: zentu-sandbox [options]

  --port N              port on 127.0.0.1 (default 8600; 0 picks a free one and prints it)
  --db PATH             SQLite database file (default zentu-sandbox.db); --memory keeps it in memory
  --seed / --no-seed    create the published test accounts (default on)
  --seed-password P     password of the seeded accounts (default sandbox123)
  --sms-code CODE       every SMS code is CODE (default: random six digits, printed in the log)
  --log-level L         error, warn, info (default) or debug
  --switch RULE         PATH:ACTION[:COUNT[:SECONDS or MESSAGE]], ACTION one of refuse, delay,
                        undecodable, drop; PATH "*" means every path; COUNT -1 until cleared
  --notice-status N     login notice status (1: shown on every login)
  --notice-id N         login notice id
  --notice-content T    login notice text
  --no-notice           answer the notice request with "no notice"
  --update-url URL      offer an SDK update at URL at start-up (default: none)
  --play-limit S        daily play seconds of minors and flagged accounts (default 3600)
  --retention S         seconds that SMS codes, login records and logged requests are kept
                        (default 604800, a week; at least 60)
  --hash-cost N         PBKDF2-SHA256 iterations of new password hashes (default 600000)
  --sign-lifetime S     seconds a login's signs and tokens last (default 86400, a day)
  --sms-tries N         wrong tries that burn an SMS code (default 5)
  --sms-per-phone N     SMS codes one phone may be sent per minute (default 5)
  --sms-per-minute N    SMS codes sent to all phones per minute (default 60)
  --login-failures N    failed password tries per account before each try waits (default 5;
                        per client address: --login-failures-per-address N, default 30)
  --config FILE         JSON file with the same settings (port, database, seed, seedPassword, smsCode,
                        logLevel, switches, notice, updateUrl, playLimitSeconds, retentionSeconds,
                        passwordIterations, signLifetimeSeconds, smsCodeTries, smsPerPhonePerMinute,
                        smsPerMinute, loginFreeFailures, loginFreeFailuresPerAddress,
                        loginFailureWindowSeconds, loginDelayMaxSeconds)
  --help                this text
)";
}

namespace {

bool toInt(const std::string& s, long long& out) {
  // The whole string must be a decimal integer: "", "12x", " 5" and "+5" fail, as does any value
  // beyond long long; a leading '-' is accepted.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// The access limits: whole-number settings with a command-line flag (or none) and a JSON key.
struct LimitSetting {
  // Null for settings only a configuration file can set; the flag search skips those entries.
  const char* flag;
  const char* key;
  // min and max are inclusive bounds.
  long long min;
  long long max;
  // Stores the checked value, converted to the option's own type: an int count or a double number
  // of seconds.
  void (*set)(SandboxOptions&, long long);
};

const LimitSetting kLimitSettings[] = {
    {"--hash-cost", "passwordIterations", 1000, 10000000, [](SandboxOptions& o, long long n) { o.passwordIterations = static_cast<int>(n); }},
    {"--sign-lifetime", "signLifetimeSeconds", 60, 31536000, [](SandboxOptions& o, long long n) { o.signLifetime = static_cast<double>(n); }},
    {"--sms-tries", "smsCodeTries", 1, 100, [](SandboxOptions& o, long long n) { o.smsCodeTries = static_cast<int>(n); }},
    {"--sms-per-phone", "smsPerPhonePerMinute", 1, 1000, [](SandboxOptions& o, long long n) { o.smsPerPhonePerMinute = static_cast<int>(n); }},
    {"--sms-per-minute", "smsPerMinute", 1, 100000, [](SandboxOptions& o, long long n) { o.smsPerMinute = static_cast<int>(n); }},
    {"--login-failures", "loginFreeFailures", 0, 1000, [](SandboxOptions& o, long long n) { o.loginFreeFailures = static_cast<int>(n); }},
    {"--login-failures-per-address", "loginFreeFailuresPerAddress", 0, 100000, [](SandboxOptions& o, long long n) { o.loginFreeFailuresPerAddress = static_cast<int>(n); }},
    {nullptr, "loginFailureWindowSeconds", 1, 86400, [](SandboxOptions& o, long long n) { o.loginFailureWindow = static_cast<double>(n); }},
    {nullptr, "loginDelayMaxSeconds", 1, 86400, [](SandboxOptions& o, long long n) { o.loginDelayMax = static_cast<double>(n); }},
};

bool applyLimit(CommandLine& cl, const LimitSetting& s, const std::string& name, long long n, bool isNumber) {
  // A non-number gets the same message as an out-of-range one, and n is ignored then; name is the
  // flag or JSON key the user wrote, so "--sms-tries 0" reports "--sms-tries must be a whole
  // number from 1 to 100".
  if (!isNumber || n < s.min || n > s.max) {
    cl.error = name + " must be a whole number from " + std::to_string(s.min) + " to " + std::to_string(s.max);
    return false;
  }
  s.set(cl.options, n);
  return true;
}

bool setPort(CommandLine& cl, long long p) {
  // 0 is accepted and stored as is.
  if (p < 0 || p > 65535) {
    cl.error = "port must be 0 to 65535";
    return false;
  }
  cl.port = static_cast<int>(p);
  return true;
}

bool setLogLevel(CommandLine& cl, const std::string& name) {
  auto level = logLevelFromName(name);
  // On an unknown name the log level keeps its earlier value.
  if (!level) {
    cl.error = "log level must be error, warn, info or debug";
    return false;
  }
  cl.options.logLevel = *level;
  return true;
}

// Only keys present in the file are applied; absent keys keep the defaults or earlier flags.
bool applyConfig(CommandLine& cl, const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    cl.error = "cannot read configuration file " + file;
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  // With exceptions turned off, malformed text yields a discarded value rather than throwing,
  // which the check below turns into an error.
  Value v = Value::parse(buffer.str(), nullptr, false);
  if (v.is_discarded() || !v.is_object()) {
    cl.error = "configuration file " + file + " is not a JSON object";
    return false;
  }
  SandboxOptions& o = cl.options;
  // The file's port goes through setPort, so file and flag share the 0 to 65535 check.
  if (zentu::find(v, "port") && !setPort(cl, valueInt(v, "port"))) return false;
  if (zentu::find(v, "database")) o.databasePath = normalized(v, "database");
  if (zentu::find(v, "seed")) o.seed = valueBool(v, "seed");
  if (zentu::find(v, "seedPassword")) o.seedPassword = normalized(v, "seedPassword");
  if (zentu::find(v, "smsCode")) o.fixedSmsCode = normalized(v, "smsCode");
  if (zentu::find(v, "logLevel") && !setLogLevel(cl, normalized(v, "logLevel"))) return false;
  if (zentu::find(v, "updateUrl")) o.updateUrl = normalized(v, "updateUrl");
  if (zentu::find(v, "playLimitSeconds")) o.playLimitSeconds = valueDouble(v, "playLimitSeconds");
  // Limit keys must be JSON integers: 5.0 or "5" is passed as 0 with isNumber false and refused
  // like an out-of-range value.
  for (const LimitSetting& s : kLimitSettings) {
    const Value* item = zentu::find(v, s.key);
    if (item && !applyLimit(cl, s, s.key, item->is_number_integer() ? item->get<long long>() : 0,
                            item->is_number_integer())) {
      return false;
    }
  }
  if (zentu::find(v, "retentionSeconds")) {
    o.retentionSeconds = valueDouble(v, "retentionSeconds");
    // Written as a negated comparison so that a NaN also fails.
    if (!(o.retentionSeconds >= kMinRetentionSeconds)) {
      cl.error = "retentionSeconds must be at least " + std::to_string(static_cast<int>(kMinRetentionSeconds));
      return false;
    }
  }
  // A notice value that is not an object is ignored; unlike the notice flags, its status, id or
  // content does not turn the notice on, only an explicit enabled does.
  if (const Value* n = zentu::find(v, "notice"); n && n->is_object()) {
    if (zentu::find(*n, "enabled")) o.notice.enabled = valueBool(*n, "enabled");
    if (zentu::find(*n, "status")) o.notice.status = valueInt(*n, "status");
    if (zentu::find(*n, "id")) o.notice.id = valueInt(*n, "id");
    if (zentu::find(*n, "content")) o.notice.content = normalized(*n, "content");
  }
  if (const Value* list = zentu::find(v, "switches"); list && list->is_array()) {
    for (const Value& item : *list) {
      std::string why;
      // One bad switch entry fails the whole file with the reason from Switch::fromValue.
      auto sw = Switch::fromValue(item, &why);
      if (!sw) {
        cl.error = "configuration file " + file + ": switch refused: " + why;
        return false;
      }
      o.switches.push_back(*sw);
    }
  }
  return true;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  // Set before the loop so that --db, --memory and configuration files can each replace it.
  cl.options.databasePath = "zentu-sandbox.db";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as this option's value and advances i so the loop skips it; a
    // missing value sets an error that names the option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        cl.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    if (a == "--help" || a == "-h") {
      // Only marks help; parsing continues, so later errors are still reported.
      cl.help = true;
    } else if (a == "--port") {
      if (!value(v)) return cl;
      if (!toInt(v, n)) {
        cl.error = "port must be a number";
        return cl;
      }
      if (!setPort(cl, n)) return cl;
    } else if (a == "--db") {
      if (!value(v)) return cl;
      cl.options.databasePath = v;
    } else if (a == "--memory") {
      cl.options.databasePath = ":memory:";
    } else if (a == "--seed") {
      cl.options.seed = true;
    } else if (a == "--no-seed") {
      cl.options.seed = false;
    } else if (a == "--seed-password") {
      if (!value(v)) return cl;
      // size counts bytes, so a password in multibyte characters reaches 6 sooner than its letter
      // count suggests.
      if (v.size() < 6) {
        cl.error = "the seed password needs at least 6 characters";
        return cl;
      }
      cl.options.seedPassword = v;
    } else if (a == "--sms-code") {
      if (!value(v)) return cl;
      // Also counted in bytes: 1 to 12.
      if (v.empty() || v.size() > 12) {
        cl.error = "the SMS code must be 1 to 12 characters";
        return cl;
      }
      cl.options.fixedSmsCode = v;
    } else if (a == "--log-level") {
      if (!value(v) || !setLogLevel(cl, v)) return cl;
    } else if (a == "--switch") {
      if (!value(v)) return cl;
      std::string why;
      auto sw = Switch::parse(v, &why);
      if (!sw) {
        cl.error = "--switch " + v + ": " + why;
        return cl;
      }
      cl.options.switches.push_back(*sw);
    } else if (a == "--notice-status" || a == "--notice-id") {
      if (!value(v)) return cl;
      if (!toInt(v, n)) {
        cl.error = a + " must be a number";
        return cl;
      }
      (a == "--notice-status" ? cl.options.notice.status : cl.options.notice.id) = n;
      // Either notice number turns the notice on, so --no-notice must come after them to keep it
      // off.
      cl.options.notice.enabled = true;
    } else if (a == "--notice-content") {
      if (!value(v)) return cl;
      cl.options.notice.content = v;
      cl.options.notice.enabled = true;
    } else if (a == "--no-notice") {
      cl.options.notice.enabled = false;
    } else if (a == "--update-url") {
      if (!value(v)) return cl;
      cl.options.updateUrl = v;
    } else if (a == "--play-limit") {
      if (!value(v)) return cl;
      // 0 is accepted and no upper bound is applied.
      if (!toInt(v, n) || n < 0) {
        cl.error = "--play-limit must be a number of seconds";
        return cl;
      }
      cl.options.playLimitSeconds = static_cast<double>(n);
    } else if (a == "--retention") {
      if (!value(v)) return cl;
      // Values below kMinRetentionSeconds fail with the same message as non-numbers.
      if (!toInt(v, n) || n < kMinRetentionSeconds) {
        cl.error = "--retention must be a number of seconds, at least " + std::to_string(static_cast<int>(kMinRetentionSeconds));
        return cl;
      }
      cl.options.retentionSeconds = static_cast<double>(n);
    } else if (a == "--config") {
      // The file is applied at this point, so flags after it override its values and flags before
      // it are overridden.
      if (!value(v) || !applyConfig(cl, v)) return cl;
    } else if (auto s = std::find_if(std::begin(kLimitSettings), std::end(kLimitSettings),
                                     [&](const LimitSetting& l) { return l.flag && a == l.flag; });
               s != std::end(kLimitSettings)) {
      // Reached only for a flag in kLimitSettings; null flags never match.
      if (!value(v)) return cl;
      bool isNumber = toInt(v, n);
      // applyLimit ignores n when isNumber is false.
      if (!applyLimit(cl, *s, a, n, isNumber)) return cl;
    } else {
      // Any unrecognised argument, a bare word included, stops parsing with this error.
      cl.error = "unknown option " + a;
      return cl;
    }
  }
  return cl;
}

}  // namespace zentu::sandbox
