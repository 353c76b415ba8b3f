/*
 * Builds the parameter objects for the publisher and mini server paths and posts them through
 * ZentuNetTool. A process-wide PublisherSession singleton holds the publisher user id, the
 * publisher token and the mini session. post sends the mini session on paths beginning with
 * "/sdkmini/" and the token on every other path. ZT_chanelLogin is the only place that stores the
 * mini session, and it does so only from a successful reply, so mini calls made before that send
 * an empty session. The builders read the game id, channel, UUID and sdk uid from
 * ZentuSDKGameConfig each time they run.
 */
#include "host/ZentuApi.h"

#include <cstdlib>
#include <string_view>

#include "common/ValueHelpers.h"
#include "host/HostLog.h"
#include "host/ZentuDataFunc.h"
#include "platform/Singleton.h"
#include "host/ZentuSDKGameConfig.h"

namespace zentu {
namespace {

// An absent value leaves the key out of the request entirely rather than sending an empty string;
// "username" is left out this way before any publisher login.
void put(Value& params, const char* key, const std::optional<std::string>& value) {
  if (value) params[key] = *value;
}

// Always writes the key, even for an empty string, which is how "age" goes out as "".
void put(Value& params, const char* key, const std::string& value) { params[key] = value; }

struct PublisherSession {
  // Set by setPublisherUserId; an empty id counts as not signed in.
  std::string userId;
  std::string token;        // the publisher login's token, sent on publisher paths
  std::string miniSession;  // the mini login's "d", sent on mini paths
};

// The publisher user id; absent until a publisher login stored one.
std::optional<std::string> signedInUserId() {
  const std::string& uid = ZentuApi::publisherUserId();
  // Empty maps to absent, so callers drop the key instead of sending "username" as "".
  if (uid.empty()) return std::nullopt;
  return uid;
}

void post(const char* path, const Value& params, ZentuNetBlock block) {
  const PublisherSession& session = Singleton<PublisherSession>::instance();
  // rfind with start 0 is a prefix test: it is true only when the path itself begins with
  // "/sdkmini/".
  bool mini = std::string_view(path).rfind("/sdkmini/", 0) == 0;
  // The session value is picked when post runs, not when the reply arrives, so a login completing
  // meanwhile does not change what this request carries.
  ZentuNetTool::ZT_netPostWithUrl(ZentuApi::urlForPath(path), params,
                                  [block = std::move(block)](const std::optional<Value>& reply,
                                                             const std::optional<ZentuNetError>& error) {
                                    // A null block is allowed; the reply is then dropped.
                                    if (block) block(reply, error);
                                  },
                                  mini ? session.miniSession : session.token);
}

}  // namespace

// No check on the id: setting it to "" effectively signs the publisher user out for
// signedInUserId.
void ZentuApi::setPublisherUserId(const std::string& uid) { Singleton<PublisherSession>::instance().userId = uid; }

const std::string& ZentuApi::publisherUserId() { return Singleton<PublisherSession>::instance().userId; }

void ZentuApi::setPublisherToken(const std::string& token) { Singleton<PublisherSession>::instance().token = token; }

// The path is appended to the base URL with nothing inserted between them, so the separator has to
// come from one of the two.
std::string ZentuApi::urlForPath(const char* path) { return ZentuSDKGameConfig::publisherBaseURL() + path; }

// floatText gives the float's shortest text, such as "0.99" for 0.99f, rather than its full binary
// expansion.
std::string ZentuApi::amountText(float amount) { return floatText(amount); }

Value ZentuApi::gameLoginParameters(const std::string& username, const Value& extDic) {
  Value params = Value::object();
  put(params, "username", username);
  put(params, "imeil", ZentuSDKGameConfig::getUUID());
  put(params, "gameid", ZentuSDKGameConfig::getGameId());
  // The extra dictionary goes out as JSON text inside a string; hostlog::text masks secrets within
  // such text when logging.
  put(params, "extrasparams", ZentuDataFunc::dicToJson(extDic));
  put(params, "age", std::string());
  put(params, "channelname", ZentuSDKGameConfig::getChannel());
  put(params, "os", std::string("ios"));
  return params;
}

// "username" appears only after a publisher login; every other key is always written, empty
// strings included.
Value ZentuApi::updateRoleParameters(const ZentuSDKGameRoleInfo& role) {
  Value params = Value::object();
  put(params, "username", signedInUserId());
  put(params, "gameid", ZentuSDKGameConfig::getGameId());
  put(params, "channelname", ZentuSDKGameConfig::getChannel());
  put(params, "roleid", role.gameRoleID);
  put(params, "serverid", role.serverId);
  put(params, "servername", role.serverName);
  put(params, "rolename", role.gameRoleName);
  put(params, "rolelevel", role.gameUserLevel);
  put(params, "viplevel", role.vipLevel);
  put(params, "partyid", role.partyId);
  put(params, "partyname", role.partyName);
  put(params, "rolegender", role.gameRoleGender);
  put(params, "rolebalance", role.gameUserBalance);
  put(params, "rolepower", role.fightPower);
  put(params, "professionid", role.professionId);
  put(params, "profession", role.profession);
  put(params, "friendlist", role.friendlist);
  put(params, "partyroleid", role.partyRoleId);
  put(params, "partyrolename", role.partyRoleName);
  put(params, "rolecdt", role.creatTime);
  put(params, "imeil", ZentuSDKGameConfig::getUUID());
  return params;
}

Value ZentuApi::payOrderParameters(const ZentuSDKPayOrderInfo& order, const ZentuSDKGameRoleInfo& role) {
  Value params = Value::object();
  put(params, "roleid", role.gameRoleID);
  put(params, "serverid", role.serverId);
  put(params, "servername", role.serverName);
  put(params, "rolename", role.gameRoleName);
  put(params, "rolelevel", role.gameUserLevel);
  put(params, "viplevel", role.vipLevel);
  put(params, "partyname", role.partyName);
  put(params, "cporderid", order.cpOrderID);
  put(params, "amount", amountText(order.amount));
  // The count is sent as decimal text, for example 3 becomes "3".
  put(params, "count", std::to_string(order.count));
  put(params, "imeil", ZentuSDKGameConfig::getUUID());
  put(params, "rolebalance", role.gameUserBalance);
  put(params, "extrasparams", order.extrasParams);
  put(params, "goodsid", order.goodsID);
  put(params, "goodsname", order.productName);
  put(params, "os", std::string("ios"));
  put(params, "username", signedInUserId());
  put(params, "gameid", ZentuSDKGameConfig::getGameId());
  put(params, "channelname", ZentuSDKGameConfig::getChannel());
  return params;
}

Value ZentuApi::accountParameters(const std::string& username, const std::string& pwd) {
  Value params = Value::object();
  // The game id is sent twice, under "d" and under "x".
  auto gameId = ZentuSDKGameConfig::getGameId();
  put(params, "z", username);
  put(params, "b", pwd);
  put(params, "c", std::string("3"));
  put(params, "d", gameId);
  put(params, "e", ZentuSDKGameConfig::getUUID());
  put(params, "f", ZentuSDKGameConfig::getChannel());
  put(params, "x", gameId);
  return params;
}

Value ZentuApi::realNameParameters(const std::string& name, const std::string& id_card) {
  Value params = Value::object();
  put(params, "i", ZentuSDKGameConfig::getSdkUid());
  put(params, "g", ZentuSDKGameConfig::getGameId());
  // The identity number travels under "id", one of the keys the host log masks.
  put(params, "id", id_card);
  put(params, "r", name);
  return params;
}

Value ZentuApi::miniRoleParameters(const ZentuSDKGameRoleInfo& role) {
  Value params = Value::object();
  auto gameId = ZentuSDKGameConfig::getGameId();
  put(params, "z", ZentuSDKGameConfig::getSdkUid());
  put(params, "b", gameId);
  put(params, "c", role.gameRoleID);
  put(params, "d", role.gameRoleName);
  put(params, "e", role.gameUserLevel);
  put(params, "f", role.serverId);
  put(params, "x", role.serverName);
  // A fixed text under "h", identical for every role.
  put(params, "h", std::string("扩展参数"));
  put(params, "i", gameId);
  return params;
}

Value ZentuApi::miniPayParameters(const ZentuSDKPayOrderInfo& order, const ZentuSDKGameRoleInfo& role,
                                  const std::string& myOrderId, bool wx) {
  Value params = Value::object();
  auto gameId = ZentuSDKGameConfig::getGameId();
  std::string amount = amountText(order.amount);
  // "z" names the payment kind: "wx" for WeChat pay, "ZTb" for the coin pay.
  put(params, "z", std::string(wx ? "wx" : "ZTb"));
  if (wx) {
    // The amount as a JSON number with the float's shortest text ("0.99", not 0.9900000095...).
    double number = std::strtod(amount.c_str(), nullptr);
    params["p"] = number;
    params["b"] = number;
  } else {
    put(params, "p", amount);
    put(params, "b", amount);
  }
  put(params, "xx", std::string("1"));
  put(params, "c", ZentuSDKGameConfig::getUUID());
  put(params, "d", gameId);
  put(params, "e", ZentuSDKGameConfig::getChannel());
  put(params, "f", ZentuSDKGameConfig::getSdkUid());
  put(params, "x", role.gameRoleID);
  put(params, "y", myOrderId);
  put(params, "j", gameId);
  put(params, "k", order.productName);
  put(params, "h", role.serverId);
  put(params, "l", order.productDesc);
  put(params, "os", std::string("ios"));
  return params;
}

Value ZentuApi::balanceParameters() {
  Value params = Value::object();
  auto gameId = ZentuSDKGameConfig::getGameId();
  // The sdk uid goes under "zz", and the game id appears under both "z" and "b".
  put(params, "zz", ZentuSDKGameConfig::getSdkUid());
  put(params, "z", gameId);
  put(params, "b", gameId);
  put(params, "bb", ZentuSDKGameConfig::getChannel());
  return params;
}

void ZentuApi::ZT_gameLogin(const std::string& username, const Value& extDic, ZentuNetBlock block) {
  Value params = gameLoginParameters(username, extDic);
  // The parameters are logged through hostlog::text, which masks secrets, before the request is
  // sent.
  hostlog::line("聚合登录参数 = " + hostlog::text(params));
  post(kGameLoginPath, params, std::move(block));
}

void ZentuApi::ZT_updateRoleInfo(const ZentuSDKGameRoleInfo& role, ZentuNetBlock block) {
  post(kRolePath, updateRoleParameters(role), std::move(block));
}

void ZentuApi::ZT_payOrderInfo(const ZentuSDKPayOrderInfo& order, const ZentuSDKGameRoleInfo& role,
                               ZentuNetBlock block) {
  post(kPayPath, payOrderParameters(order, role), std::move(block));
}

void ZentuApi::ZT_chanelLogin(const std::string& username, const std::string& pwd, ZentuNetBlock block) {
  post(kMiniLoginPath, accountParameters(username, pwd),
       [block = std::move(block)](const std::optional<Value>& reply, const std::optional<ZentuNetError>& error) {
         // The login's "d" is the session the mini paths carry from now on.
         if (reply && reply->is_object() && valueInt(*reply, "z") == 1) {
           Singleton<PublisherSession>::instance().miniSession = normalized(*reply, "d");
         }
         // The block runs after the session is stored, so mini calls it starts already carry the
         // new session.
         if (block) block(reply, error);
       });
}

void ZentuApi::ZT_channelRegiser(const std::string& username, const std::string& pwd, ZentuNetBlock block) {
  post(kMiniRegisterPath, accountParameters(username, pwd), std::move(block));
}

void ZentuApi::ZT_channelReal(const std::string& name, const std::string& id_card, ZentuNetBlock block) {
  post(kMiniIdCheckPath, realNameParameters(name, id_card), std::move(block));
}

void ZentuApi::ZT_channelUpdateRoleInfo(const ZentuSDKGameRoleInfo& role, ZentuNetBlock block) {
  post(kMiniRolePath, miniRoleParameters(role),
       [block = std::move(block)](const std::optional<Value>& reply, const std::optional<ZentuNetError>& error) {
         // The masked reply is logged, or "(null)" when none came back, before the caller's block
         // runs.
         hostlog::line("结果 = " + (reply ? hostlog::text(*reply) : std::string("(null)")));
         if (block) block(reply, error);
       });
}

void ZentuApi::ZT_channelPayOrderInfo(const ZentuSDKPayOrderInfo& order, const ZentuSDKGameRoleInfo& role,
                                      const std::string& myOrderId, ZentuNetBlock block) {
  // Passing false makes miniPayParameters send the amount as text under "z" = "ZTb".
  post(kMiniCoinPayPath, miniPayParameters(order, role, myOrderId, false), std::move(block));
}

void ZentuApi::ZT_channelWxPayWithPayOrderInfo(const ZentuSDKPayOrderInfo& order, const ZentuSDKGameRoleInfo& role,
                                               const std::string& myOrderId, ZentuNetBlock block) {
  // Passing true makes miniPayParameters send the amount as JSON numbers under "z" = "wx".
  post(kMiniWxPayPath, miniPayParameters(order, role, myOrderId, true), std::move(block));
}

void ZentuApi::ZT_channelCheckMoneyBlock(ZentuNetBlock block) {
  post(kMiniBalancePath, balanceParameters(), std::move(block));
}

}  // namespace zentu
