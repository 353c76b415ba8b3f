// Reply handling: the input is what a server answers. It goes through the
// channel login and pay calls (coded or plain, as each call expects) over the
// in-process transport to their completions and reply models, through the
// publisher decoder, and through "%@" text and the host log's masking.
#include <cstdlib>
#include <memory>
#include <string>

#include "channel/core/DecodeGzipBase64.h"
#include "channel/core/QNLoginAPI.h"
#include "channel/core/QNPayAPI.h"
#include "common/BodyCoding.h"
#include "common/BoundedJson.h"
#include "common/ValueHelpers.h"
#include "fuzz/FuzzTarget.h"
#include "host/HostLog.h"
#include "host/ZentuDataFunc.h"
#include "platform/HttpTransport.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"

namespace zentu {
namespace {

// The reply of the current input, coded for the calls that send coded bodies.
struct Replies {
  // Sent back as JSON to every request that does not announce a coded body.
  std::string plain;
  // The same text scrambled and then gzipped, for calls that send coded bodies.
  std::string coded;
};

// The in-process transport, counting deliveries so a call that answers
// nobody (by design) can be waited for too.
class CountingTransport final : public HttpTransport {
 public:
  // The inner transport answers every request in process with status 200, and the responder holds
  // the shared Replies, so text written there before an input is what that input's requests
  // receive.
  explicit CountingTransport(std::shared_ptr<Replies> replies)
      : inner_(std::make_shared<InProcessTransport>([replies](const HttpRequest& request) {
          HttpResponse response;
          response.status = 200;
          const std::string* type = request.header("Content-Type");
          // Only a Content-Type of exactly "text/html" counts as coded: such a request gets the
          // coded reply under that same type, while any other or missing type gets the plain text
          // labelled as JSON.
          bool coded = type && *type == "text/html";
          response.headers = {{"Content-Type", coded ? "text/html" : "application/json"}};
          response.body = coded ? replies->coded : replies->plain;
          return response;
        })) {}
  void send(HttpRequest request, Completion completion, Decode decode) override {
    inner_->send(
        std::move(request),
        [this, completion](HttpResponse response) {
          completion(std::move(response));
          // Counted after the completion returns, so a waiter sees the count rise only once the
          // reply handling has run.
          ++delivered;
        },
        std::move(decode));
  }
  // Only ever grows; callAndWait compares it with the value read before each call.
  int delivered = 0;

 private:
  std::shared_ptr<InProcessTransport> inner_;
};

struct World {
  std::shared_ptr<Replies> replies = std::make_shared<Replies>();
  std::shared_ptr<CountingTransport> transport;
  // Runs once, on the first input: it resets the runtime, drops all log output and installs the
  // counting transport as the shared one every API call sends through.
  World() {
    Runtime::resetForTests();
    std::atexit(Runtime::removeTestFolders);  // the data folder goes with the process
    setLogSink([](std::string_view) {});
    transport = std::make_shared<CountingTransport>(replies);
    HttpTransport::setShared(transport);
  }
};

void callAndWait(World& world, const std::function<void()>& call) {
  int before = world.transport->delivered;
  call();
  // Waits for this call's delivery, bounded by the 10.0 limit given to runUntil, so a call that
  // answers nobody cannot stall the run.
  MainQueue::main().runUntil([&] { return world.transport->delivered > before; }, 10.0);
  // Drains work queued by the completion, so nothing from this call runs during the next one.
  MainQueue::main().runUntilIdle();
}

}  // namespace
}  // namespace zentu

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zentu;
  // Static, so one runtime and transport serve every input, and state left by one input carries
  // into the next.
  static World world;
  const std::string text(fuzz::bytesOf(data, size));
  world.replies->plain = text;
  // If gzip fails, the coded reply is empty, and coded calls then receive an empty body.
  world.replies->coded = pyxLFCGzipUtillity::gzipData(body::scramble(text)).value_or("");

  // The publisher side: decode, then log and render what came.
  if (auto reply = ZentuDataFunc::decodingJSON(body::scramble(text))) {
    (void)hostlog::text(*reply);
    // Each member is also rendered on its own, beside the masked log text of the whole reply.
    for (const auto& member : *reply) (void)valueText(member);
  }
  // The raw text also goes through the bounded reply parser and back out to JSON text.
  if (auto value = parseReplyJson(text)) (void)jsonText(*value);

  // Accepts and drops any arguments, standing in for success callbacks of every signature.
  auto ignore = [](const auto&...) {};
  auto ignoreFail = [](const std::string&) {};
  auto ignoreFail2 = [](const std::string&, const std::string&) {};
  // The order is the same for every input; only the server's reply varies.
  const QNPayOrder order{.money = "6", .realMoney = "6", .payType = "wx", .cid = "c", .sb = "0", .orderNumber = "o",
                         .discount = "1", .roleId = "r", .serverId = "s", .productName = "p", .productDesc = "d",
                         .cpExtend = "", .sign = "sign"};
  const std::function<void()> calls[] = {
      [&] { QNLoginAPI::LonginWithUsername("u", "p", ignore, ignoreFail2); },
      [&] { QNLoginAPI::doPhoneYzmLoginWithNumber("13800000000", "1234", ignore, ignoreFail2); },
      [&] { QNLoginAPI::doNoPwdLoginWithSuccess(ignore, ignoreFail2); },
      [&] { QNLoginAPI::getSdkCodeWithNumber("13800000000", "u", "1", ignore, ignoreFail); },
      [&] { QNLoginAPI::registerNewWithUsername("u", "p", ignore, ignoreFail); },
      [&] { QNLoginAPI::postRealNameToServerWithRealName("n", "110101199003070000", ignore, ignoreFail); },
      [&] { QNLoginAPI::GetNoticeWithSuccess(ignore, ignoreFail2); },
      [&] { QNLoginAPI::SetRoleInfoWithInfoDic({{"roleId", "r"}}, [] {}, ignoreFail); },
      [&] { QNLoginAPI::doUploadUserOlineTimeBlock(ignoreFail); },
      [&] { QNLoginAPI::LonginOutSendToService(); },
      [&] { QNPayAPI::doCommonPayWithMoney(order, ignore, ignoreFail); },
      [&] { QNPayAPI::doBuyWalletWithMoney("6", "zfb", ignore, ignoreFail); },
      [&] { QNPayAPI::doBuyPtbByAlipayWithMoney("6", ignore, ignoreFail); },
      [&] { QNPayAPI::doBuyPtbByWxWithMoney("6", ignore, ignoreFail); },
      [&] { QNPayAPI::doGetSdkInfo(ignore, ignoreFail); },
      [&] { QNPayAPI::doWalletPayWithMoney(order, ignore, ignoreFail); },
      [&] { QNPayAPI::doH5PayWithMoney(order, ignore, ignoreFail); },
      [&] { QNPayAPI::doAlipayAppPayWithMoney(order, "Alipay/alipay", ignore, ignoreFail); },
      [&] { QNPayAPI::doWxPayWithMoney(order, "Wxh5ptb/wxpay", ignore, ignoreFail); },
      [&] { QNPayAPI::doPtbPayWithMoney(order, ignore, ignoreFail); },
      [&] { QNPayAPI::doDjqPayWithMoney(order, ignore, ignoreFail); },
      [&] { QNPayAPI::doStarsPayWithMoney(order, ignore, ignoreFail); },
      [&] { QNPayAPI::GetMyPtbMoneyWithsuccess(ignore, ignoreFail); },
      [&] { QNPayAPI::GetMyDiscountMoneyWithsuccess(ignore, ignoreFail); },
      [&] { QNPayAPI::payRecordsWithStatus("1", "1", ignore, ignoreFail); },
      [&] { QNPayAPI::GetPayWayssuccess(ignore, ignoreFail); },
  };
  // Calls run one at a time, each waited for, so no two replies overlap.
  for (const auto& call : calls) callAndWait(world, call);
  return 0;
}
