// The session travels beside the body: while signed in, both channel clients
// send "Authorization: Bearer <login token>"; the body keys stay as they are.
#include <gtest/gtest.h>

#include "channel/core/NetWorkManager.h"
#include "channel/core/PyxSdpNetTool.h"
#include "channel/core/ShareVale.h"
#include "tests/channel/ChannelTestSupport.h"

namespace zentu {
namespace {

using test::ScriptedServer;

// Both clients post to a scripted server, first with token "tok-1" and then with no token. Each
// request must carry "Bearer tok-1" only in the first round and no header in the second, with its
// params sent unchanged both times.
TEST(SessionHeader, BothClientsSendTheLoginTokenWhileSignedInAndNothingOnceItIsGone) {
  ScriptedServer server;
  server.onCoded("Ttbpay/getTTB", {{"z", 1}});
  // This path is answered with a plain JSON body and not a coded one.
  server.on("Sdkhome/getdjqlog", [](const test::SeenRequest&) { return ScriptedServer::json({{"a", 1}}); });
  const Value params = {{"b", "alice"}};
  auto sendBoth = [&] {
    std::size_t before = server.count();
    NetWorkManager::sharedInstance().PostCouponURL("Ttbpay/getTTB", params, [](const std::optional<Value>&) {},
                                                   [](const QNNetError&) {});
    PyxSdpNetTool::sharedTool().PostWithURLString("Sdkhome/getdjqlog", params, [](const Value&) {},
                                                  [](const QNNetError&) {});
    // Both requests must arrive, and the last two seen are checked; every check applies to both,
    // so their order does not matter.
    EXPECT_TRUE(test::waitFor([&] { return server.count() >= before + 2; }));
    auto seen = server.seen();
    return std::vector<test::SeenRequest>(seen.end() - 2, seen.end());
  };
  // The empty optional is the signed-out round.
  for (const std::optional<std::string>& token : {std::optional<std::string>("tok-1"), std::optional<std::string>()}) {
    SCOPED_TRACE(token.value_or("signed out"));
    ShareVale::sharedInstance().setLoginToken(token);
    for (const test::SeenRequest& r : sendBoth()) {
      SCOPED_TRACE(r.path);
      // Null when the request has no such header.
      const std::string* header = r.raw.header("Authorization");
      if (token) {
        ASSERT_TRUE(header);
        EXPECT_EQ(*header, "Bearer " + *token);
      } else {
        EXPECT_EQ(header, nullptr);
      }
      EXPECT_EQ(r.params, params);
    }
  }
}

}  // namespace
}  // namespace zentu
