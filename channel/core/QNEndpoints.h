// The channel server's address book: every relative path the channel layer
// posts to, each under its own name. A path is appended to SerVerURL() by
// plain concatenation (no separator is inserted):
//
//   NetWorkManager::sharedInstance().PostCouponURL(LoginURL, params, ...);
//   std::string page = SerVerURL() + SuUserHomeURL;
//
// Constants only; any thread.
#pragma once

#include <cstddef>

namespace zentu {

// X(name, path), in catalogue order.
#define ZENTU_QN_ENDPOINTS(X)                                        \
  X(LoginLastCheckURL, "Index/adddllog")                              \
  X(RandomNameURL, "login/oneRegister")                               \
  X(PhoneYzmLoginURL, "Login/telregister")                            \
  X(QuickLoginURL, "Login/auto_login")                                \
  X(LoginForgetPwdURL, "Sdkhome/forgetpassword")                      \
  X(SdkYzmURL, "Sdkhome/yzm")                                         \
  X(LoginURL, "login/dologin")                                        \
  X(RegisterURL, "login/register")                                    \
  X(PostRealNameURL, "login/idcheck")                                 \
  X(NewNoticeURL, "Sdkmsg/getmsg")                                    \
  X(ChangeRoleinfo, "User/setRole")                                   \
  X(GetSubNameListURL, "loginxiao/xiaohao")                           \
  X(GetMySubNameListURL, "Sdkhome/myxiaohao")                         \
  X(AddSubNameURL, "loginxiao/addxiaohao")                            \
  X(LogOutURL, "login/logout")                                        \
  X(UploadTimeURL, "login/setTime")                                   \
  X(SuUserHomeURL, "Sdkhomexiaov3/index")                             \
  X(SuUserReadNewsURL, "Mynews/news")                                 \
  X(SuUserPtbWxURL, "Wxh5ptb/wxpay")                                  \
  X(SuUserPtbAlipayURL, "Alipay/alipay")                              \
  X(SuUserWalletURL, "Wallet/pay")                                    \
  X(SuUserEditSubNameURL, "Sdkhome/editxiaohao")                      \
  X(SuUserBangURL, "Sdkhome/bdtel")                                   \
  X(SuUserJieURL, "Sdkhome/jiebang")                                  \
  X(SuUserPtbGetURL, "Userexpand/getptblog")                          \
  X(SuUserPtbPayURL, "Userexpand/payptblog")                          \
  X(SuUserDjqGetURL, "Sdkhome/getdjqlog")                             \
  X(SuUserDjqPayURL, "Sdkhome/paydjqlog")                             \
  X(SuUserStarsGetURL, "Sdkhome/getstarcoinlog")                      \
  X(SuUserStarsPayURL, "Sdkhome/paystarcoinlog")                      \
  X(SuUserOrderURL, "Sdkhome/bookinglist")                            \
  X(SuUserMyOrderURL, "Sdkhome/mybookinglist")                        \
  X(SuUserCouponURL, "Sdkdetailxiaov3/couponlists")                   \
  X(SuUserCouponMyURL, "Sdkhomexiao/mycoupon")                        \
  X(SuUserCouponXiaoStatusURL, "Sdkdetailxiao/record")                \
  X(SuUserCouponXiaoStatusAllURL, "Sdkdetailxiao/allRecord")          \
  X(SuUserCouponGetOneURL, "Sdkdetailxiaov3/getcoupon")               \
  X(SuUserCouponGetAllURL, "Sdkdetailxiaov3/getcouponal")             \
  X(SuWelfareURL, "Sdkdetail/fuli")                                   \
  X(SuActivityURL, "Sdkdetail/gameActivity")                          \
  X(SuGiftURL, "Sdkdetail1/card")                                     \
  X(SuGiftGetCodeURL, "Card1/receive")                                \
  X(SuServerURL, "Server/lists2")                                     \
  X(SuStrategyURL, "Sdkdetail/gonglue")                               \
  X(SuPingOneURL, "Sdkcomments/get")                                  \
  X(SuPingTwoURL, "Sdkcomments/listscomments")                        \
  X(SuPingCommitURL, "Sdkcomments/commit")                            \
  X(SuPingGoodURL, "Sdkcomments/good")                                \
  X(SuUserMsgURL, "Mynews/listnews")                                  \
  X(SuRedCountURL, "Home/number")                                     \
  X(SuHomeURL, "Home/index")                                          \
  X(SuHomeMsgListURL, "News/lists")                                   \
  X(SuKaifuURL, "Server/lists")                                       \
  X(SuTradeURL, "Transaction/lists")                                  \
  X(SuGetGiftCodeURL, "Card/receive")                                 \
  X(SuAllCouponListURL, "home/getCoupons")                            \
  X(SuEndCouponListURL, "home/getCouponsLog")                         \
  X(SuServiceURL, "Servicesdk/index")                                 \
  X(SuFeedBackURL, "Servicesdk/feedback")                             \
  X(CouponsListURL, "Payxiaov2/getCoupons")                           \
  X(GetPayWayURL, "payv2/getPayWay")                                  \
  X(PayCheckURL, "payv2/pre_pay")                                     \
  X(CommonPayURL, "Unipayv3/pay")                                     \
  X(GetMyDiscountUrl, "Ttbpay/getDJQ")                                \
  X(DiscountPayInterfaceURL, "TtbpayBillion/djqpay")                  \
  X(StarsPayURL, "TtbpayBillion/starcoinpay")                         \
  X(PTBPayInterfaceURL, "TtbpayBillionv3/ttbnew")                     \
  X(GetMyPTBUrl, "Ttbpay/getTTB")                                     \
  X(ServiceQQAndPhoneUrl, "Service/getkefu")                          \
  X(OrderRecordURL, "pay/payRecords")                                 \
  X(H5PayURL, "H5pay/pay")                                            \
  X(GFWXH5URL, "Wxh5Billion/h5pay")                                   \
  X(GFWXH5TwoURL, "Wxh5otherBillion/h5pay")                           \
  X(AlipayURL, "AlipayappBillion/apppay")                             \
  X(AlipayTwoURL, "AlipayappotherBillion/apppay")                     \
  X(WalletPayURL, "TtbpayBillionv2/wallet")                           \
  X(PayResultURL, "Pay/getUserSuccess")                               \
  X(HTMLFORUSERAGREE, "Agreement/xieyi")                              \
  X(HTMLPrivacyURL, "User/yinsi")

// Each X entry becomes a C++17 inline constexpr pointer to its path literal, so a header included
// in many files still gives one definition per name. For example, X(LoginURL, "login/dologin")
// expands to inline constexpr const char* LoginURL = "login/dologin";. Because the value is a bare
// pointer, building an address needs a std::string on the left, as in SerVerURL() + LoginURL;
// adding two pointers does not compile.
#define ZENTU_QN_DECLARE_ENDPOINT(name, path) inline constexpr const char* name = path;
// This list is expanded here and again for the catalogue below, which keeps names, paths and order
// in step. Adding or renaming an entry in ZENTU_QN_ENDPOINTS changes both. A name listed twice
// fails to compile as a redefinition, while a repeated path goes unnoticed.
ZENTU_QN_ENDPOINTS(ZENTU_QN_DECLARE_ENDPOINT)
#undef ZENTU_QN_DECLARE_ENDPOINT

struct QNEndpoint {
  // The constant's identifier as text, made by the # operator; the LoginURL entry gives
  // "LoginURL", so renaming a constant changes this string too.
  const char* name;
  // The relative path, the same literal the named constant holds. No listed path starts with a
  // separator.
  const char* path;
};

// The whole catalogue in order (for tools, the sandbox's coverage checks and tests).
#define ZENTU_QN_ENDPOINT_ENTRY(name, path) QNEndpoint{#name, path},
// A constexpr array of every entry, in list order rather than alphabetical order, so finding an
// entry by name or path means scanning it. Being constexpr, it can also be checked at compile
// time.
inline constexpr QNEndpoint kQNEndpointCatalogue[] = {ZENTU_QN_ENDPOINTS(ZENTU_QN_ENDPOINT_ENTRY)};
#undef ZENTU_QN_ENDPOINT_ENTRY
// The element count comes from sizeof, so it follows the list without a hand-kept number and
// always equals the number of X entries in ZENTU_QN_ENDPOINTS.
inline constexpr std::size_t kQNEndpointCount = sizeof(kQNEndpointCatalogue) / sizeof(kQNEndpointCatalogue[0]);

}  // namespace zentu
