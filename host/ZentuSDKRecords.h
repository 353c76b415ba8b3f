// The records the game fills in and hands to ZentuSDK: the start-up
// configuration, the game role and the order to pay.
//
// Plain values owned by whoever creates them; ZentuSDK keeps shared
// references to the configuration and to the role and order of the current
// payment. A field the game leaves unset (std::nullopt) is absent: it is left
// out of every request; an empty string is sent as an empty string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zentu {

// What the game gives ZentuSDK at start-up.
struct ZentuSDKInitConfig {
  // The game id the publisher assigned; the SDK refuses to start without one.
  std::optional<std::string> gameid;
};

// The player's role in the game, as reported to the channel and the publisher.
struct ZentuSDKGameRoleInfo {
  std::optional<std::string> serverId;
  std::optional<std::string> serverName;
  std::optional<std::string> gameRoleName;
  std::optional<std::string> gameRoleID;
  std::optional<std::string> gameRoleGender;
  std::optional<std::string> gameUserBalance;
  std::optional<std::string> vipLevel;
  std::optional<std::string> gameUserLevel;
  std::optional<std::string> partyName;
  std::optional<std::string> partyId;
  std::optional<std::string> creatTime;
  std::optional<std::string> fightPower;
  std::optional<std::string> professionId;
  std::optional<std::string> profession;
  std::optional<std::string> friendlist;
  std::optional<std::string> partyRoleId;
  std::optional<std::string> partyRoleName;
};

// One order the game wants paid.
struct ZentuSDKPayOrderInfo {
  std::optional<std::string> goodsID;
  std::optional<std::string> productName;
  // The game's own order id; echoed back as "cpOrderId" in pay results.
  std::optional<std::string> cpOrderID;
  std::uint64_t count = 0;
  float amount = 0;
  // Opaque text passed through to the publisher.
  std::optional<std::string> extrasParams;
  // Carried, not read by the SDK.
  float price = 0;
  // Filled in by ZentuSDK (count followed by productName) when left empty.
  std::optional<std::string> productDesc;
  // Carried, not read by the SDK.
  std::optional<std::string> quantifier;
};

}  // namespace zentu
