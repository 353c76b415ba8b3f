/*
 * Fills each user-centre request from ShareVale and routes it to one of two clients: postCoded
 * uses NetWorkManager's scrambled gzip body, and postPlain uses PyxSdpNetTool's form body. Both
 * adapters reduce the client's two callbacks to one Done call. std::nullopt means only that the
 * client reported failure, so a page must inspect the value to tell an empty reply from a useful
 * one. playerAndGame and putSubAccount supply the keys many requests share. The two URL builders
 * return addresses instead of sending anything.
 */
#include "channel/core/QNCenterAPI.h"

#include "channel/core/NetWorkManager.h"
#include "channel/core/PyxSdpNetTool.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNRequest.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "common/FormEncoding.h"

namespace zentu {

namespace {

ShareVale& vale() { return ShareVale::sharedInstance(); }

// The sub-account key is left out while ShareVale holds null, rather than being sent as null.
void putSubAccount(Value& params) {
  const Value& id = vale().xiaohao_id();
  if (!id.is_null()) params["xiaohao_id"] = id;
}

void postCoded(const char* path, const Value& params, QNCenterAPI::Done done) {
  NetWorkManager::sharedInstance().PostCouponURL(
      path, params, [done](const std::optional<Value>& reply) { done(reply ? *reply : Value::object()); },
      [done](const QNNetError&) { done(std::nullopt); });
}

void postPlain(const std::string& path, const Value& params, QNCenterAPI::Done done) {
  // Every accepted plain reply passes through as is, including the null that a blank body gives.
  // Every error the plain client reports, including a bad status, content type or JSON, becomes
  // nullopt.
  PyxSdpNetTool::sharedTool().PostWithURLString(
      path, params, [done](const Value& reply) { done(reply); }, [done](const QNNetError&) { done(std::nullopt); });
}

// "username", "gid", "cpsId", "appid": the player and the game.
Value playerAndGame() {
  Value params = Value::object();
  QNPut(params, "username", vale().userName());
  QNPut(params, "gid", vale().gameID());
  QNPut(params, "cpsId", vale().chanelid());
  QNPut(params, "appid", vale().appID());
  return params;
}

}  // namespace

void QNCenterAPI::homeIndex(Done done) {
  Value params = playerAndGame();
  putSubAccount(params);
  // Goes through the coded client with the sub-account added to the shared four keys; the other
  // coded calls are the gift and coupon claims.
  postCoded(SuUserHomeURL, params, std::move(done));
}

void QNCenterAPI::messages(int pagecode, Done done) {
  Value params = Value::object();
  QNPut(params, "username", vale().userName());
  QNPut(params, "channel", vale().chanelid());
  params["pagecode"] = pagecode;
  postPlain(SuUserMsgURL, params, std::move(done));
}

void QNCenterAPI::readMessage(const std::string& msgId, Done done) {
  Value params = Value::object();
  params["id"] = msgId;
  QNPut(params, "username", vale().userName());
  postPlain(SuUserReadNewsURL, params, std::move(done));
}

void QNCenterAPI::gifts(int lx, Done done) {
  Value params = Value::object();
  QNPut(params, "appid", vale().appID());
  QNPut(params, "gid", vale().gameID());
  QNPut(params, "username", vale().userName());
  putSubAccount(params);
  params["lx"] = lx;
  postPlain(SuGiftURL, params, std::move(done));
}

void QNCenterAPI::claimGift(const std::string& cardId, Done done) {
  Value params = Value::object();
  params["cardid"] = cardId;
  QNPut(params, "username", vale().userName());
  putSubAccount(params);
  postCoded(SuGiftGetCodeURL, params, std::move(done));
}

void QNCenterAPI::articles(const std::string& path, int pagecode, Done done) {
  Value params = playerAndGame();
  // "type" is fixed to "ios" here and in the coupon centre and booking lists.
  params["type"] = "ios";
  params["pagecode"] = pagecode;
  postPlain(path, params, std::move(done));
}

// Sends only the shared four keys, with no sub-account.
void QNCenterAPI::welfare(Done done) { postPlain(SuWelfareURL, playerAndGame(), std::move(done)); }

void QNCenterAPI::servers(int pagecode, Done done) {
  Value params = Value::object();
  QNPut(params, "gid", vale().gameID());
  params["pagecode"] = pagecode;
  postPlain(SuServerURL, params, std::move(done));
}

void QNCenterAPI::comments(int px, int pagecode, Done done) {
  Value params = playerAndGame();
  params["px"] = px;
  params["pagecode"] = pagecode;
  postPlain(SuPingOneURL, params, std::move(done));
}

void QNCenterAPI::commentReplies(const std::string& commentId, int pagecode, Done done) {
  Value params = playerAndGame();
  params["comments_id"] = commentId;
  params["pagecode"] = pagecode;
  postPlain(SuPingTwoURL, params, std::move(done));
}

void QNCenterAPI::commitComment(const std::string& content, const std::string& pid, Done done) {
  Value params = playerAndGame();
  params["content"] = content;
  // An empty pid posts a top-level comment; any other value makes the post a reply under that
  // comment.
  if (!pid.empty()) params["pid"] = pid;
  postPlain(SuPingCommitURL, params, std::move(done));
}

void QNCenterAPI::likeComment(const std::string& commentId, Done done) {
  Value params = Value::object();
  QNPut(params, "username", vale().userName());
  QNPut(params, "appid", vale().appID());
  params["comments_id"] = commentId;
  postPlain(SuPingGoodURL, params, std::move(done));
}

void QNCenterAPI::couponCentre(Done done) {
  Value params = Value::object();
  QNPut(params, "username", vale().userName());
  params["type"] = "ios";
  QNPut(params, "cpsId", vale().chanelid());
  QNPut(params, "gid", vale().gameID());
  putSubAccount(params);
  postPlain(SuUserCouponURL, params, std::move(done));
}

void QNCenterAPI::claimCoupon(const std::string& cid, Done done) {
  Value params = Value::object();
  params["cid"] = cid;
  QNPut(params, "username", vale().userName());
  putSubAccount(params);
  postCoded(SuUserCouponGetOneURL, params, std::move(done));
}

void QNCenterAPI::claimAllCoupons(Done done) {
  Value params = Value::object();
  QNPut(params, "gid", vale().gameID());
  QNPut(params, "username", vale().userName());
  putSubAccount(params);
  postCoded(SuUserCouponGetAllURL, params, std::move(done));
}

void QNCenterAPI::myCoupons(const std::string& status, int pagecode, Done done) {
  Value params = playerAndGame();
  params["status"] = status;
  putSubAccount(params);
  params["pagecode"] = pagecode;
  postPlain(SuUserCouponMyURL, params, std::move(done));
}

void QNCenterAPI::bookings(const std::string& path, int pagecode, Done done) {
  Value params = Value::object();
  QNPut(params, "username", vale().userName());
  params["type"] = "ios";
  QNPut(params, "cpsId", vale().chanelid());
  params["pagecode"] = pagecode;
  postPlain(path, params, std::move(done));
}

std::string QNCenterAPI::taskPageURL() {
  // An absent user name is signed and sent as the empty string, giving "username=" in the address.
  const std::string user = vale().userName().value_or("");
  // QNSignPage receives the unescaped name, while the address carries the escaped one. loginTime
  // and sign are appended without escaping.
  QNSignedPage signedPage = QNSignPage(user);
  // Each value taken from the player or the device is percent-escaped, so a name containing '&' or
  // a space cannot split the query.
  return SerVerURL() + "Agreement/rw?username=" + percentEscape(user) + "&device=ios&imel=" +
         percentEscape(QNAdvertisingId()) + "&gameid=" + percentEscape(vale().gameID().value_or("")) +
         "&logintime=" + signedPage.loginTime + "&sign=" + signedPage.sign;
}

std::string QNCenterAPI::customerServiceURL() {
  // The three values are escaped, and absent ones become empty; with no channel id, for example,
  // the address contains "&cpsId=&appid=".
  return SerVerURL() + "sdkservicesdk/sdk_kefu_index?username=" + percentEscape(vale().userName().value_or("")) +
         "&type=ios&cpsId=" + percentEscape(vale().chanelid().value_or("")) +
         "&appid=" + percentEscape(vale().appID().value_or(""));
}

}  // namespace zentu
