#include "channel/core/QNPayAPI.h"

#include "channel/core/NetWorkManager.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "common/ValueHelpers.h"

namespace zentu {

namespace {

// Posts params; status 1 builds Model from the reply, anything else fails with reply[failKey].
template <class Model>
void post(const std::string& path, const Value& params, const char* statusKey, const char* failKey,
          std::function<void(const Model&)> success, QNFailedMsg failed) {
  NetWorkManager::sharedInstance().PostCouponURL(
      path, params,
      [statusKey, failKey, success, failed](const std::optional<Value>& reply) {
        if (QNStatus(reply, statusKey) == 1) {
          if (success) success(Model::responseWithDic(*reply));
        } else if (failed) {
          failed(QNText(reply, failKey));
        }
      },
      [failed](const QNNetError&) {
        if (failed) failed(QNPayAPI::kServerError);
      });
}

struct OrderArgs {
  const QNOptString& money;
  const QNOptString& realMoney;
  const QNOptString& cid;
  const QNOptString* sb;
  const QNOptString* orderNumber;
  const QNOptString* discount;
  const QNOptString& roleId;
  const QNOptString& serverId;
  const QNOptString& productName;
  const QNOptString& productDesc;
  const QNOptString& cpExtend;
};

Value orderParams(const QNOptString& payType, const OrderArgs& a) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", payType);
  QNPut(p, "f", sv.userName());
  QNPut(p, "j", sv.gameID());
  QNPut(p, "d", sv.appID());
  QNPut(p, "e", sv.chanelid());
  QNPut(p, "c", sv.idfaStr());
  QNPut(p, "os", std::string("ios"));
  QNPut(p, "tr", sv.subUserName());
  QNPut(p, "p", a.money);
  QNPut(p, "b", a.realMoney);
  QNPut(p, "cid", a.cid);
  if (a.sb) QNPut(p, "sb", *a.sb);
  if (a.orderNumber) QNPut(p, "xx", *a.orderNumber);
  if (a.discount) QNPut(p, "x", *a.discount);
  QNPut(p, "g", a.roleId);
  QNPut(p, "h", a.serverId);
  QNPut(p, "k", a.productName);
  QNPut(p, "l", a.productDesc);
  QNPut(p, a.sb ? "n" : "y", a.cpExtend);
  return p;
}

// The top-up keys: "z" pay type, "b" amount, "c" userName, "os", "h" advertising id, "j" gameID, "k" chanelid.
Value topUpParams(const QNOptString& type, const QNOptString& money) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", type);
  QNPut(p, "b", money);
  QNPut(p, "c", sv.userName());
  QNPut(p, "os", std::string("ios"));
  QNPut(p, "h", QNAdvertisingId());
  QNPut(p, "j", sv.gameID());
  QNPut(p, "k", sv.chanelid());
  return p;
}

}  // namespace

void QNPayAPI::doCommonPayWithMoney(const QNOptString& money, const QNOptString& realMoney,
                                    const QNOptString& payType, const QNOptString& cid,
                                    const QNOptString& orderNumber, const QNOptString& roleId,
                                    const QNOptString& serverId, const QNOptString& productName,
                                    const QNOptString& productDesc, const QNOptString& cpExtend,
                                    const QNOptString& sign, std::function<void(const CommonPayRes&)> success,
                                    QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", payType);
  QNPut(p, "b", realMoney);
  QNPut(p, "f", sv.userName());
  QNPut(p, "x", roleId);
  QNPut(p, "h", serverId);
  QNPut(p, "j", sv.gameID());
  QNPut(p, "os", std::string("ios"));
  QNPut(p, "tr", sv.subUserName());
  QNPut(p, "xx", orderNumber);
  QNPut(p, "c", sv.idfaStr());
  QNPut(p, "d", sv.appID());
  QNPut(p, "e", sv.chanelid());
  QNPut(p, "k", productName);
  QNPut(p, "l", productDesc);
  QNPut(p, "y", cpExtend);
  QNPut(p, "p", money);
  QNPut(p, "cid", cid);
  QNPut(p, "sign", sign);
  NetWorkManager::sharedInstance().PostCouponURL(
      CommonPayURL, p,
      [success, failed](const std::optional<Value>& reply) {
        long long code = QNStatus(reply, "code");
        if (code == 1) {
          if (success) success(CommonPayRes::responseWithDic(*reply));
        } else if (code == 11) {
          if (failed) failed(kSettledCode);
        } else if (failed) {
          failed(QNText(reply, "msg"));
        }
      },
      [failed](const QNNetError&) {
        if (failed) failed(kServerError);
      });
}

void QNPayAPI::doBuyWalletWithMoney(const QNOptString& money, const QNOptString& type,
                                    std::function<void(const AlipayInfo&)> success, QNFailedMsg failed) {
  post<AlipayInfo>(SuUserWalletURL, topUpParams(type, money), "z", "b", std::move(success), std::move(failed));
}

void QNPayAPI::doBuyPtbByAlipayWithMoney(const QNOptString& money, std::function<void(const AlipayInfo&)> success,
                                         QNFailedMsg failed) {
  post<AlipayInfo>(SuUserPtbAlipayURL, topUpParams(std::string("zfb"), money), "z", "b", std::move(success),
                   std::move(failed));
}

void QNPayAPI::doBuyPtbByWxWithMoney(const QNOptString& money, std::function<void(const NotifyServer&)> success,
                                     QNFailedMsg failed) {
  post<NotifyServer>(SuUserPtbWxURL, topUpParams(std::string("wx"), money), "z", "b", std::move(success),
                     std::move(failed));
}

void QNPayAPI::doGetSdkInfo(std::function<void(const Value& data)> success, QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", sv.appID());
  QNPut(p, "x", std::string("ios"));
  QNPut(p, "v", std::string(QNSdkVersion));
  QNPut(p, "g", sv.gameID());
  QNPut(p, "f", sv.chanelid());
  NetWorkManager::sharedInstance().PostCouponURL(
      ServiceQQAndPhoneUrl, p,
      [success](const std::optional<Value>& reply) {
        // Any other code: start-up goes on without the information, silently.
        if (QNStatus(reply, "code") != 1 || !success) return;
        const Value* data = find(*reply, "data");
        success(data ? *data : Value());
      },
      [failed](const QNNetError&) {
        if (failed) failed(kServerError);
      });
}

void QNPayAPI::doWalletPayWithMoney(const QNOptString& money, const QNOptString& realMoney, const QNOptString& cid,
                                    const QNOptString& orderNumber, const QNOptString& discount,
                                    const QNOptString& roleId, const QNOptString& serverId,
                                    const QNOptString& productName, const QNOptString& productDesc,
                                    const QNOptString& cpExtend, std::function<void(const DiscountPayWay&)> success,
                                    QNFailedMsg failed) {
  Value p = orderParams(std::nullopt, {money, realMoney, cid, nullptr, &orderNumber, &discount, roleId, serverId,
                                       productName, productDesc, cpExtend});
  post<DiscountPayWay>(WalletPayURL, p, "z", "c", std::move(success), std::move(failed));
}

void QNPayAPI::doH5PayWithMoney(const QNOptString& money, const QNOptString& realMoney, const QNOptString& cid,
                                const QNOptString& orderNumber, const QNOptString& discount,
                                const QNOptString& payType, const QNOptString& roleId, const QNOptString& serverId,
                                const QNOptString& productName, const QNOptString& productDesc,
                                const QNOptString& cpExtend, std::function<void(const QuickPay&)> success,
                                QNFailedMsg failed) {
  Value p = orderParams(payType, {money, realMoney, cid, nullptr, &orderNumber, &discount, roleId, serverId,
                                  productName, productDesc, cpExtend});
  post<QuickPay>(H5PayURL, p, "code", "msg", std::move(success), std::move(failed));
}

void QNPayAPI::doAlipayAppPayWithMoney(const QNOptString& money, const QNOptString& realMoney,
                                       const QNOptString& cid, const QNOptString& sb,
                                       const QNOptString& orderNumber, const QNOptString& discount,
                                       const QNOptString& roleId, const QNOptString& serverId,
                                       const QNOptString& productName, const QNOptString& productDesc,
                                       const QNOptString& cpExtend, const std::string& url,
                                       std::function<void(const AlipayInfo&)> success, QNFailedMsg failed) {
  Value p = orderParams(std::string("zfb"), {money, realMoney, cid, &sb, &orderNumber, &discount, roleId, serverId,
                                             productName, productDesc, cpExtend});
  post<AlipayInfo>(url, p, "z", "b", std::move(success), std::move(failed));
}

void QNPayAPI::doWxPayWithMoney(const QNOptString& money, const QNOptString& realMoney, const QNOptString& cid,
                                const QNOptString& sb, const QNOptString& orderNumber, const QNOptString& discount,
                                const QNOptString& roleId, const QNOptString& serverId,
                                const QNOptString& productName, const QNOptString& productDesc,
                                const QNOptString& cpExtend, const std::string& url,
                                std::function<void(const WeiXinInfo&)> success, QNFailedMsg failed) {
  Value p = orderParams(std::string("wx"), {money, realMoney, cid, &sb, &orderNumber, &discount, roleId, serverId,
                                            productName, productDesc, cpExtend});
  post<WeiXinInfo>(url, p, "z", "b", std::move(success), std::move(failed));
}

void QNPayAPI::doPtbPayWithMoney(const QNOptString& money, const QNOptString& realMoney, const QNOptString& cid,
                                 const QNOptString& sb, const QNOptString& orderNumber, const QNOptString& discount,
                                 const QNOptString& roleId, const QNOptString& serverId,
                                 const QNOptString& productName, const QNOptString& productDesc,
                                 const QNOptString& cpExtend, std::function<void(const PtbPay&)> success,
                                 QNFailedMsg failed) {
  Value p = orderParams(std::string("ptb"), {money, realMoney, cid, &sb, &orderNumber, &discount, roleId, serverId,
                                             productName, productDesc, cpExtend});
  post<PtbPay>(PTBPayInterfaceURL, p, "z", "c", std::move(success), std::move(failed));
}

void QNPayAPI::doDjqPayWithMoney(const QNOptString& money, const QNOptString& realMoney, const QNOptString& cid,
                                 const QNOptString& sb, const QNOptString& discount, const QNOptString& roleId,
                                 const QNOptString& serverId, const QNOptString& productName,
                                 const QNOptString& productDesc, const QNOptString& cpExtend,
                                 std::function<void(const DiscountPayWay&)> success, QNFailedMsg failed) {
  Value p = orderParams(std::string("djq"), {money, realMoney, cid, &sb, nullptr, &discount, roleId, serverId,
                                             productName, productDesc, cpExtend});
  post<DiscountPayWay>(DiscountPayInterfaceURL, p, "z", "c", std::move(success), std::move(failed));
}

void QNPayAPI::doStarsPayWithMoney(const QNOptString& money, const QNOptString& realMoney, const QNOptString& cid,
                                   const QNOptString& sb, const QNOptString& discount, const QNOptString& roleId,
                                   const QNOptString& serverId, const QNOptString& productName,
                                   const QNOptString& productDesc, const QNOptString& cpExtend,
                                   std::function<void(const DiscountPayWay&)> success, QNFailedMsg failed) {
  Value p = orderParams(std::string("xb"), {money, realMoney, cid, &sb, nullptr, &discount, roleId, serverId,
                                            productName, productDesc, cpExtend});
  post<DiscountPayWay>(StarsPayURL, p, "z", "c", std::move(success), std::move(failed));
}

void QNPayAPI::GetMyPtbMoneyWithsuccess(std::function<void(const GetMyPtbResult&)> success, QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", sv.appID());
  QNPut(p, "b", sv.userName());
  post<GetMyPtbResult>(GetMyPTBUrl, p, "z", "c", std::move(success), std::move(failed));
}

void QNPayAPI::GetMyDiscountMoneyWithsuccess(std::function<void(const GetMyDiscountResult&)> success,
                                             QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", sv.appID());
  QNPut(p, "b", sv.userName());
  post<GetMyDiscountResult>(GetMyDiscountUrl, p, "z", "c", std::move(success), std::move(failed));
}

void QNPayAPI::payRecordsWithStatus(const QNOptString& status, const QNOptString& page,
                                    std::function<void(const OrderRecords&)> success, QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "z", sv.userName());
  QNPut(p, "g", sv.gameID());
  QNPut(p, "status", status);
  QNPut(p, "pagecode", page);
  post<OrderRecords>(OrderRecordURL, p, "z", "b", std::move(success), std::move(failed));
}

void QNPayAPI::GetPayWayssuccess(std::function<void(const PayWay&)> success, QNFailedMsg failed) {
  ShareVale& sv = ShareVale::sharedInstance();
  Value p = Value::object();
  QNPut(p, "zz", sv.userName());
  QNPut(p, "z", sv.appID());
  QNPut(p, "b", sv.gameID());
  QNPut(p, "bb", sv.chanelid());
  post<PayWay>(GetPayWayURL, p, "code", "msg", std::move(success), std::move(failed));
}

}  // namespace zentu
