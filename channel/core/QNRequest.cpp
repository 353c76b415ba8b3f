/*
 * Implements the request helpers that the channel calls share. They put optional values into
 * parameter dictionaries, read status and text from replies that may be missing, and add the login
 * device fields from ShareVale. The untemplated post also lives here and hands the raw reply to
 * success.
 */
#include "channel/core/QNRequest.h"

#include "channel/core/QNBaseResponse.h"
#include "channel/core/ShareVale.h"
#include "common/ValueHelpers.h"
#include "platform/Device.h"

namespace zentu {

void QNPut(Value& params, const char* key, const QNOptString& value) {
  if (value) params[key] = *value;
}

long long QNStatus(const std::optional<Value>& reply, const char* key) {
  // A missing reply, or one that is not a dictionary, counts as status 0, which the post helpers
  // treat as failure.
  if (!reply || !reply->is_object()) return 0;
  return valueInt(*reply, key);
}

std::string QNText(const std::optional<Value>& reply, const char* key) {
  if (!reply) return {};
  return QNReplyText(*reply, key);
}

std::string QNAdvertisingId() { return Device::current().advertisingIdentifier(); }

void QNPutLoginDevice(Value& params) {
  ShareVale& sv = ShareVale::sharedInstance();
  QNPut(params, "c", sv.phoneType());
  QNPut(params, "d", sv.gameID());
  QNPut(params, "e", QNAdvertisingId());
  QNPut(params, "f", sv.chanelid());
  QNPut(params, "x", sv.appID());
}

void QNPostReply(const std::string& path, const Value& params, const char* statusKey, const char* messageKey,
                 std::function<void(const Value& reply)> success, QNFailedMsg failed) {
  NetWorkManager::sharedInstance().PostCouponURL(
      path, params,
      [statusKey, messageKey, success, failed](const std::optional<Value>& reply) {
        // Only status 1 is success. The reply is sure to be present here, because QNStatus returns
        // 0 when there is no reply.
        if (QNStatus(reply, statusKey) == 1) {
          if (success) success(*reply);
        } else if (failed) {
          failed(QNText(reply, messageKey));
        }
      },
      [failed](const QNNetError&) {
        // A transport error drops its detail and reports the fixed server-error text.
        if (failed) failed(kQNServerError);
      });
}

}  // namespace zentu
