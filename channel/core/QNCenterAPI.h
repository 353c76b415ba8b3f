// QNCenterAPI: the requests of the user-centre pages. Each call fills its
// parameters from ShareVale (an absent value leaves its key out) and answers
// with the decoded reply, or std::nullopt when the transport failed; reading
// the reply's status and rows is the page's business, since the pages' reply
// shapes differ ("a"/"b"/"c", top-level "lists", a bare row array).
//
// The home data and the gift and coupon claims go through the coded client
// (NetWorkManager); the lists and the message read through the plain client
// (PyxSdpNetTool). Main-queue only; `done` runs on the main queue.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Value.h"

namespace zentu {

class QNCenterAPI {
 public:
  using Done = std::function<void(std::optional<Value> reply)>;

  QNCenterAPI() = delete;

  // The home page's data: "username", "appid", "gid", "xiaohao_id", "cpsId".
  static void homeIndex(Done done);
  // The message centre, one page: "username", "channel", "pagecode".
  static void messages(int pagecode, Done done);
  // Marks one message read: "id", "username".
  static void readMessage(const std::string& msgId, Done done);
  // Gift packs; lx 0 every pack, 1 not yet claimed, 2 claimed.
  static void gifts(int lx, Done done);
  // Claims one gift pack: "cardid", "username", "xiaohao_id".
  static void claimGift(const std::string& cardId, Done done);
  // An article list (activities or guides), one page: "username", "gid", "cpsId", "appid", "type", "pagecode".
  static void articles(const std::string& path, int pagecode, Done done);
  // The welfare page: "username", "gid", "cpsId", "appid".
  static void welfare(Done done);
  // Server openings, one page: "gid", "pagecode".
  static void servers(int pagecode, Done done);
  // The coupon centre's offers: "username", "type", "cpsId", "gid", "xiaohao_id".
  static void couponCentre(Done done);
  // Claims one offer (coded): "cid", "username", "xiaohao_id".
  static void claimCoupon(const std::string& cid, Done done);
  // Claims every offer of the game (coded): "gid", "username", "xiaohao_id".
  static void claimAllCoupons(Done done);
  // The player's coupons of one status ("1" usable, "2" used, "0" unusable), one page:
  // "username", "gid", "cpsId", "appid", "status", "xiaohao_id", "pagecode".
  static void myCoupons(const std::string& status, int pagecode, Done done);
  // A booking list (every game or the player's own), one page: "username", "type", "cpsId", "pagecode".
  static void bookings(const std::string& path, int pagecode, Done done);
  // The game's comment board, one page: "appid", "gid", "username", "cpsId", "px" (0 newest first,
  // 1 most liked first), "pagecode".
  static void comments(int px, int pagecode, Done done);
  // The replies under one comment, one page: as the board, with "comments_id" in place of "px".
  static void commentReplies(const std::string& commentId, int pagecode, Done done);
  // Posts a comment (pid empty) or a reply under the comment pid: "gid", "username", "appid", "content",
  // ["pid"], "cpsId".
  static void commitComment(const std::string& content, const std::string& pid, Done done);
  // Likes a comment or a reply: "username", "appid", "comments_id".
  static void likeComment(const std::string& commentId, Done done);

  // Signed addresses of the task page and the customer-service page.
  static std::string taskPageURL();
  static std::string customerServiceURL();
};

}  // namespace zentu
