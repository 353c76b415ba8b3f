// The request layer every channel call is built on: the callback shapes, the
// helpers that build parameter dictionaries and read replies, and the
// "status 1 → model, else failure" post. A screen that needs a call the APIs
// lack builds it from these, so the rules live in one place:
//  - an absent value leaves its key out (QNPut);
//  - a status reads "1" and 1 alike (QNStatus); reply texts follow "%@" (QNText);
//  - a transport failure is the message "服务器错误" (kQNServerError).
// Failure callbacks take the message first, then (where there is one) the
// code text. Main-queue only; callbacks run on the main queue.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "channel/core/NetWorkManager.h"
#include "platform/Value.h"

namespace zentu {

using QNOptString = std::optional<std::string>;
// (message, code): the code as the reply sent it ("%@" text), or "501" for a transport failure.
using QNFailed = std::function<void(const std::string& message, const std::string& code)>;
// (message)
using QNFailedMsg = std::function<void(const std::string& message)>;

inline constexpr const char* kQNServerError = "服务器错误";

// Sets params[key] = value unless the value is absent.
void QNPut(Value& params, const char* key, const QNOptString& value);
// A reply status read as an integer ("1" and 1 count; absent or not numeric read 0).
long long QNStatus(const std::optional<Value>& reply, const char* key);
// The "%@" text of reply[key]; "" when absent, null or no reply.
std::string QNText(const std::optional<Value>& reply, const char* key);
// The platform's advertising identifier, read afresh.
std::string QNAdvertisingId();
// The device part every login request carries, in this order: "c" phone type,
// "d" game id, "e" advertising identifier, "f" channel id, "x" app id.
void QNPutLoginDevice(Value& params);

// Posts coded params to the channel path; reply[statusKey] == 1 builds Model
// (Model::responseWithDic) for success, anything else fails with reply[messageKey];
// a transport failure fails with kQNServerError.
template <class Model>
void QNPostModel(const std::string& path, const Value& params, const char* statusKey, const char* messageKey,
                 std::function<void(const Model&)> success, QNFailedMsg failed) {
  NetWorkManager::sharedInstance().PostCouponURL(
      path, params,
      [statusKey, messageKey, success, failed](const std::optional<Value>& reply) {
        if (QNStatus(reply, statusKey) == 1) {
          if (success) success(Model::responseWithDic(*reply));
        } else if (failed) {
          failed(QNText(reply, messageKey));
        }
      },
      [failed](const QNNetError&) {
        if (failed) failed(kQNServerError);
      });
}

// The same for calls whose reply has no model: success gets the reply dictionary.
void QNPostReply(const std::string& path, const Value& params, const char* statusKey, const char* messageKey,
                 std::function<void(const Value& reply)> success, QNFailedMsg failed);

}  // namespace zentu
