/*
 * Turns JSON text received over the C interface into the settings, init config, role and pay-order
 * records, refusing anything else. Each public reader first runs the text through readObject,
 * which bounds its length, parses it and requires an object. It then walks the keys, sending each
 * known key to a typed reader that fills a fresh local record. The first unknown key or bad value
 * returns a ZENTU_E code, with a message in `why` when `why` is non-null. `out` is assigned only
 * after every key has passed, so a refused call leaves it as it was. Tables of member pointers let
 * one loop serve many text fields.
 */
#include "capi/RecordReader.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "common/BoundedJson.h"
#include "common/ValueHelpers.h"
#include "zentu/zentu.h"

namespace zentu::capi {

namespace {

using Text = std::optional<std::string>;

// Stores the message only when the caller passed somewhere to put it, and hands back the code so
// callers can refuse and return in one statement.
int refuse(int code, std::string* why, std::string message) {
  if (why) *why = std::move(message);
  return code;
}

// Text fields take text or a number (its "%@" text); null leaves the field out.
int readText(const std::string& key, const Value& v, Text& out, std::string* why) {
  // Null empties the optional; booleans, arrays and objects fall through to the refusal below.
  if (v.is_null()) {
    out.reset();
  } else if (v.is_string() || v.is_number()) {
    out = valueText(v);
  } else {
    return refuse(ZENTU_E_BAD_VALUE, why, "\"" + key + "\" must be text or a number");
  }
  return ZENTU_OK;
}

// A key of `what` that none of the readers took.
int unknownKey(const char* what, const std::string& key, std::string* why) {
  return refuse(ZENTU_E_BAD_VALUE, why, std::string(what) + ": unknown key \"" + key + "\"");
}

int readNumber(const std::string& key, const Value& v, float& out, std::string* why) {
  if (!v.is_number()) return refuse(ZENTU_E_BAD_VALUE, why, "\"" + key + "\" must be a number");
  const double d = v.get<double>();
  // Rejects NaN, infinities and magnitudes above the largest float, such as 1e39, which the cast
  // below could not represent; values within range are only rounded.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
    return refuse(ZENTU_E_BAD_VALUE, why, "\"" + key + "\" is out of range");
  }
  out = static_cast<float>(d);
  return ZENTU_OK;
}

struct RoleField {
  const char* key;
  Text ZentuSDKGameRoleInfo::*field;
};
constexpr RoleField kRoleFields[] = {
    {"serverId", &ZentuSDKGameRoleInfo::serverId},
    {"serverName", &ZentuSDKGameRoleInfo::serverName},
    {"gameRoleName", &ZentuSDKGameRoleInfo::gameRoleName},
    {"gameRoleID", &ZentuSDKGameRoleInfo::gameRoleID},
    {"gameRoleGender", &ZentuSDKGameRoleInfo::gameRoleGender},
    {"gameUserBalance", &ZentuSDKGameRoleInfo::gameUserBalance},
    {"vipLevel", &ZentuSDKGameRoleInfo::vipLevel},
    {"gameUserLevel", &ZentuSDKGameRoleInfo::gameUserLevel},
    {"partyName", &ZentuSDKGameRoleInfo::partyName},
    {"partyId", &ZentuSDKGameRoleInfo::partyId},
    {"creatTime", &ZentuSDKGameRoleInfo::creatTime},
    {"fightPower", &ZentuSDKGameRoleInfo::fightPower},
    {"professionId", &ZentuSDKGameRoleInfo::professionId},
    {"profession", &ZentuSDKGameRoleInfo::profession},
    {"friendlist", &ZentuSDKGameRoleInfo::friendlist},
    {"partyRoleId", &ZentuSDKGameRoleInfo::partyRoleId},
    {"partyRoleName", &ZentuSDKGameRoleInfo::partyRoleName},
};

struct OrderField {
  const char* key;
  Text ZentuSDKPayOrderInfo::*field;
};
constexpr OrderField kOrderTextFields[] = {
    {"goodsID", &ZentuSDKPayOrderInfo::goodsID},
    {"productName", &ZentuSDKPayOrderInfo::productName},
    {"cpOrderID", &ZentuSDKPayOrderInfo::cpOrderID},
    {"extrasParams", &ZentuSDKPayOrderInfo::extrasParams},
    {"productDesc", &ZentuSDKPayOrderInfo::productDesc},
    {"quantifier", &ZentuSDKPayOrderInfo::quantifier},
};

struct SettingField {
  const char* key;
  Text CreateSettings::*field;
  bool address;
};
constexpr SettingField kSettingFields[] = {
    {"dataFolder", &CreateSettings::dataFolder, false},
    {"bundlePath", &CreateSettings::bundlePath, false},
    {"resourceBundle", &CreateSettings::resourceBundle, false},
    {"publisherURL", &CreateSettings::publisherURL, true},
    {"channelURL", &CreateSettings::channelURL, true},
    {"probeHost", &CreateSettings::probeHost, false},
};

// rfind at position 0 only matches the string's start, so this is a prefix test.
bool isAddress(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

int readSetting(const std::string& key, const Value& v, Text& out, bool address, std::string* why) {
  // Unlike readText, settings accept only strings, and the empty string counts as missing.
  if (!v.is_string() || v.get<std::string>().empty()) {
    return refuse(ZENTU_E_BAD_VALUE, why, "settings: \"" + key + "\" must be non-empty text");
  }
  if (address && !isAddress(v.get<std::string>())) {
    return refuse(ZENTU_E_BAD_VALUE, why, "settings: \"" + key + "\" must start with http:// or https://");
  }
  out = v.get<std::string>();
  return ZENTU_OK;
}

}  // namespace

int readObject(const char* text, const char* what, Value& out, std::string* why) {
  if (!text) return refuse(ZENTU_E_INVALID_ARGUMENT, why, std::string(what) + ": NULL text");
  // strnlen stops after kMaxJsonBytes + 1 bytes, so an oversized text is not scanned to its end,
  // and that one extra byte separates a text exactly at the limit from a longer one.
  const std::size_t length = strnlen(text, kMaxJsonBytes + 1);
  if (length > kMaxJsonBytes) return refuse(ZENTU_E_BAD_JSON, why, std::string(what) + ": longer than 1 MiB");
  std::string error;
  auto parsed = parseReplyJson(std::string_view(text, length), &error);
  if (!parsed) return refuse(ZENTU_E_BAD_JSON, why, std::string(what) + ": not JSON (" + error + ")");
  if (!parsed->is_object()) return refuse(ZENTU_E_BAD_JSON, why, std::string(what) + ": not a JSON object");
  out = std::move(*parsed);
  return ZENTU_OK;
}

int readSettings(const char* text, CreateSettings& out, std::string* why) {
  Value obj;
  if (int rc = readObject(text, "settings", obj, why)) return rc;
  CreateSettings settings;
  std::optional<std::string> server;
  for (const auto& [key, v] : obj.items()) {
    int rc = ZENTU_OK;
    bool known = false;
    // serverURL has no field of its own; it is kept aside and used after the loop only to fill
    // addresses left unset.
    if (key == "serverURL") {
      known = true;
      rc = readSetting(key, v, server, true, why);
    }
    for (const auto& f : kSettingFields) {
      if (key != f.key) continue;
      known = true;
      rc = readSetting(key, v, settings.*(f.field), f.address, why);
    }
    if (!known) return unknownKey("settings", key, why);
    if (rc) return rc;
  }
  if (server) {
    std::string base = *server;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (!settings.publisherURL) settings.publisherURL = base;
    if (!settings.channelURL) settings.channelURL = base + "/sdkapiv3/";
  }
  out = std::move(settings);
  return ZENTU_OK;
}

int readConfig(const char* text, ZentuSDKInitConfig& out, std::string* why) {
  Value obj;
  if (int rc = readObject(text, "config", obj, why)) return rc;
  ZentuSDKInitConfig config;
  for (const auto& [key, v] : obj.items()) {
    // gameid is the only key a config may hold; any other key refuses the whole object.
    if (key != "gameid") return unknownKey("config", key, why);
    if (int rc = readText(key, v, config.gameid, why)) return rc;
  }
  out = std::move(config);
  return ZENTU_OK;
}

int readRole(const char* text, ZentuSDKGameRoleInfo& out, std::string* why) {
  Value obj;
  if (int rc = readObject(text, "role", obj, why)) return rc;
  ZentuSDKGameRoleInfo role;
  for (const auto& [key, v] : obj.items()) {
    const RoleField* field = nullptr;
    // A plain linear scan with no break; the table's keys are distinct, so at most one entry
    // matches.
    for (const auto& f : kRoleFields)
      if (key == f.key) field = &f;
    if (!field) return unknownKey("role", key, why);
    if (int rc = readText(key, v, role.*(field->field), why)) return rc;
  }
  out = std::move(role);
  return ZENTU_OK;
}

int readOrder(const char* text, ZentuSDKPayOrderInfo& out, std::string* why) {
  Value obj;
  if (int rc = readObject(text, "order", obj, why)) return rc;
  ZentuSDKPayOrderInfo order;
  for (const auto& [key, v] : obj.items()) {
    int rc = ZENTU_OK;
    if (key == "count") {
      // Fractional numbers such as 2.5 and floats such as 2.0 fail the integer test. Unsigned
      // integers pass directly, and signed ones pass only when non-negative, so -1 is refused
      // before the unsigned conversion below.
      if (!v.is_number_integer() || (!v.is_number_unsigned() && v.get<long long>() < 0)) {
        return refuse(ZENTU_E_BAD_VALUE, why, "\"count\" must be a whole number, 0 or more");
      }
      order.count = v.get<std::uint64_t>();
    } else if (key == "amount") {
      rc = readNumber(key, v, order.amount, why);
    } else if (key == "price") {
      rc = readNumber(key, v, order.price, why);
    } else {
      const OrderField* field = nullptr;
      for (const auto& f : kOrderTextFields)
        if (key == f.key) field = &f;
      if (!field) return unknownKey("order", key, why);
      rc = readText(key, v, order.*(field->field), why);
    }
    // rc carries the result of the amount, price or text reader; the first failure stops the walk
    // with `out` untouched.
    if (rc) return rc;
  }
  out = std::move(order);
  return ZENTU_OK;
}

}  // namespace zentu::capi
