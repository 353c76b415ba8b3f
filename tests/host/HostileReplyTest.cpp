// A hostile or broken publisher server: replies nested 100,000 levels deep,
// messages of 200,000 characters and fields of the wrong JSON type. On a
// thread with a 1 MB stack, each ends in the documented notification, the
// toast and the log lines stay short, and text fields stay text.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "common/BodyCoding.h"
#include "common/BoundedText.h"
#include "host/ZentuApi.h"
#include "host/ZentuSDK.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/ui/Window.h"
#include "tests/support/SmallStack.h"

using namespace zentu;
using namespace zentu::hosttest;

namespace {

// For example, nested(3) is "[[[]]]": depth opening brackets, then depth closing ones.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }
// The publisher coding of any JSON text (well-formed or not).
ScriptedReply codedText(const std::string& json) { return ScriptedReply::garbage(body::scramble(json)); }
// Encodes a well-formed Value, unlike codedText, which scrambles raw text that may not be valid
// JSON.
ScriptedReply coded(const Value& v) { return ScriptedReply::coded(v); }

const std::string kLongMessage(200000, 'x');
// 100,000 levels of array nesting. It is used both as raw JSON through codedText and as the
// content of an ordinary string.
const std::string kDeepText = nested(100000);

// Counts UTF-8 code points by skipping continuation bytes, which have the form 10xxxxxx. The
// three-byte "…" therefore counts as one character.
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

class HostileReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    transport = std::make_shared<ScriptedTransport>();
    HttpTransport::setShared(transport);
    channel = std::make_shared<ScriptedChannel>();
    sdk().setChannel(channel);
    setReachability(2);
    notes = std::make_unique<NotificationLog>();
    window = ui::Window::create();
    window->makeKeyAndVisible();
    // Keeps only the length, in characters, of the longest line logged during the test. The mutex
    // serialises concurrent calls that update longestLogLine.
    previousSink = setLogSink([this](std::string_view line) {
      std::lock_guard<std::mutex> lock(logMutex);
      longestLogLine = std::max(longestLogLine, characters(std::string(line)));
    });
  }
  void TearDown() override {
    // Restores the sink captured in SetUp and clears the shared transport, so the next fixture
    // starts without this one's.
    setLogSink(previousSink);
    HttpTransport::setShared(nullptr);
  }
  static ZentuSDK& sdk() { return ZentuSDK::defaultInstance(); }
  static void settle() { MainQueue::main().runUntilIdle(); }

  void startAndLogIn(const ScriptedReply& loginReply) {
    // The default instance outlives each case, so init runs only the first time. Its notifications
    // are then cleared so that notes[0] is the login's own notification.
    if (!sdk().SDKIsInit()) {
      auto config = std::make_shared<ZentuSDKInitConfig>();
      config->gameid = "1001";
      ASSERT_EQ(sdk().initWithConfig(config), 0);
      settle();
      notes->clear();
    }
    // A one-entry script: this reply answers every request to the login path until it is replaced.
    transport->script[ZentuApi::kGameLoginPath] = {loginReply};
    ASSERT_EQ(sdk().login(), 0);
    // The channel side of the login is completed by hand; settle then delivers the scripted
    // publisher reply that the transport posted to the main queue.
    channel->succeedLogin();
    settle();
  }
  // The text of the toast on screen, if one is shown.
  std::optional<std::string> toastText() const {
    // Treats the window's first subview as the toast container and returns the first text of its
    // first child. Any other arrangement gives nullopt.
    if (window->subviews().empty() || window->subviews()[0]->subviews().empty()) return std::nullopt;
    auto texts = window->subviews()[0]->subviews()[0]->searchableTexts();
    return texts.empty() ? std::nullopt : std::optional<std::string>(texts[0]);
  }
  void clearScreenAndNotes() {
    // Removes views left by the previous case, so toastText sees only this case's toast.
    for (const auto& v : window->subviews()) v->removeFromSuperview();
    notes->clear();
  }

  std::shared_ptr<ScriptedTransport> transport;
  std::shared_ptr<ScriptedChannel> channel;
  std::unique_ptr<NotificationLog> notes;
  std::shared_ptr<ui::Window> window;
  LogSink previousSink;
  std::mutex logMutex;
  std::size_t longestLogLine = 0;
};

TEST_F(HostileReplyTest, EveryHostileReplyEndsInTheDocumentedNotification) {
  enum Flow { Login, Pay, Role };
  struct Case {
    const char* name;
    Flow flow;
    ScriptedReply reply;
    const char* notification;  // nullptr: none expected
    int error;
    std::optional<std::string> msg;  // the exact "msg" text, when one is expected
    std::function<void(const Value&)> check = nullptr;
  };
  const Value stringWithDeepText = {{"a", 0}, {"b", kDeepText}};
  // In this table, -2 goes with every reply that cannot be decoded, -3 with decoded login refusals
  // and -400 with pay refusals.
  const std::vector<Case> cases = {
      // Nesting past the limit: the reply is undecodable.
      {"deep data in a login reply", Login, codedText("{\"a\":1,\"c\":" + kDeepText + "}"), kZentuSDKNotiLogin, -2},
      {"deep message in a login reply", Login, codedText("{\"a\":0,\"b\":" + kDeepText + "}"), kZentuSDKNotiLogin, -2},
      {"deep reply at the top", Login, codedText(kDeepText), kZentuSDKNotiLogin, -2},
      {"deep order reply", Pay, codedText("{\"a\":1,\"c\":{\"orderid\":" + kDeepText + "}}"), kZentuSDKNotiRecharge,
       -400, "服务器连接错误"},
      {"deep role reply", Role, codedText("{\"a\":1,\"c\":" + kDeepText + "}"), nullptr, 0},
      // Nesting within the limit is an ordinary reply.
      {"nested within the limit", Login, codedText("{\"a\":0,\"b\":\"no\",\"c\":" + nested(62) + "}"),
       kZentuSDKNotiLogin, -3, "no"},
      // Deep structure written as text in a string is text.
      {"deep text in a message", Login, coded(stringWithDeepText), kZentuSDKNotiLogin, -3, kDeepText},
      // Long text: the whole text in the notification, a short toast and short log lines.
      {"long login refusal", Login, coded({{"a", 0}, {"b", kLongMessage}}), kZentuSDKNotiLogin, -3, kLongMessage},
      {"long order refusal", Pay, coded({{"a", 0}, {"b", kLongMessage}}), kZentuSDKNotiRecharge, -400, kLongMessage},
      {"long unterminated string", Login, codedText("{\"a\":0,\"b\":\"" + kLongMessage), kZentuSDKNotiLogin, -2},
      {"long body that is not coded", Login, ScriptedReply::garbage(kLongMessage), kZentuSDKNotiLogin, -2},
      // Wrong types: text fields are text, the code stays a number.
      {"message as a number", Login, coded({{"a", 0}, {"b", 404}}), kZentuSDKNotiLogin, -3, "404"},
      {"message as an object", Pay, coded({{"a", 0}, {"b", {{"k", {1, "two"}}}}}), kZentuSDKNotiRecharge, -400,
       R"({"k":[1,"two"]})"},
      {"login fields as numbers and arrays", Login,
       coded({{"a", 1}, {"c", {{"username", 1001}, {"token", {1, "t"}}, {"logintime", 1.5e9}}}}), kZentuSDKNotiLogin, 0,
       std::nullopt,
       [](const Value& p) {
         // A numeric username becomes its decimal text, a token array becomes its JSON text, and
         // 1.5e9 becomes "1500000000" with no exponent or decimal point.
         EXPECT_EQ(p["uid"], "1001");
         EXPECT_EQ(p["user_token"], R"([1,"t"])");
         EXPECT_EQ(p["user_logintime"], "1500000000");
       }},
      {"login fields null or absent", Login, coded({{"a", "1"}, {"c", {{"username", nullptr}}}}), kZentuSDKNotiLogin,
       0, std::nullopt,
       [](const Value& p) {
         // A null or absent field becomes an empty string. The string code "1" still counts as
         // success, since the expected error is 0.
         EXPECT_EQ(p["uid"], "");
         EXPECT_EQ(p["user_token"], "");
         EXPECT_EQ(p["user_logintime"], "");
       }},
      {"login data of the wrong type", Login, coded({{"a", 1}, {"c", {1, 2}}}), kZentuSDKNotiLogin, 0, std::nullopt,
       [](const Value& p) { EXPECT_EQ(p["uid"], ""); }},
  };

  // The whole table runs on the 1 MB stack, so any recursive handling of the 100,000-level replies
  // would overflow there.
  ASSERT_TRUE(test::runOnSmallStack([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      clearScreenAndNotes();
      if (c.flow == Login) {
        startAndLogIn(c.reply);
      } else {
        // Pay and role updates need a logged-in session. These cases first log in with a
        // well-formed reply, then clear that login's notes and toast before making their own
        // request.
        startAndLogIn(coded({{"a", 1}, {"c", {{"username", "zt_1"}, {"token", "t"}, {"logintime", "1"}}}}));
        clearScreenAndNotes();
        if (c.flow == Pay) {
          transport->script[ZentuApi::kPayPath] = {c.reply};
          auto order = std::make_shared<ZentuSDKPayOrderInfo>();
          order->cpOrderID = "cp-1";
          order->amount = 6;
          ASSERT_EQ(sdk().payOrderInfo(order, std::make_shared<ZentuSDKGameRoleInfo>()), 0);
        } else {
          transport->script[ZentuApi::kRolePath] = {c.reply};
          sdk().updateRoleInfoWith(std::make_shared<ZentuSDKGameRoleInfo>(), false);
        }
        settle();
      }
      // Only the deep role reply has no notification; it must post nothing at all.
      if (!c.notification) {
        EXPECT_TRUE(notes->names.empty());
        continue;
      }
      ASSERT_FALSE(notes->names.empty());
      EXPECT_EQ(notes->names[0], c.notification);
      const Value& payload = notes->payloads[0];
      EXPECT_EQ(payload[kZentuSDKKeyError], c.error);
      // The error must be an integer JSON number, even when the reply's own code was a string such
      // as "1".
      EXPECT_TRUE(payload[kZentuSDKKeyError].is_number_integer());
      if (c.msg) {
        ASSERT_TRUE(payload.contains(kZentuSDKKeyMsg));
        EXPECT_TRUE(payload[kZentuSDKKeyMsg].is_string());
        // Compared with == inside EXPECT_TRUE, so a mismatch prints only "msg differs" instead of
        // both values, which can be 200,000 characters long.
        EXPECT_TRUE(payload[kZentuSDKKeyMsg] == *c.msg) << "msg differs";
      }
      if (c.check) c.check(payload);
      if (auto toast = toastText()) {
        // The toast holds at most kMessageCharacterLimit characters plus one for the ellipsis.
        EXPECT_LE(characters(*toast), kMessageCharacterLimit + 1);
      }
      if (c.msg == kLongMessage) {
        // For the 200,000-character refusals, the toast is exactly the first
        // kMessageCharacterLimit x's followed by "…".
        EXPECT_EQ(toastText(), std::string(kMessageCharacterLimit, 'x') + "…");
      }
      if (c.flow == Login) {
        // Every login outcome in this table, failures included, is followed by the real-name
        // notification.
        ASSERT_EQ(notes->names.size(), 2u) << "the real-name notification follows";
        EXPECT_EQ(notes->names[1], kZentuSDKNotiRealAuth);
      }
    }
  }));
  // Checked once after all cases: no log line from any of them may exceed 4001 characters.
  EXPECT_LE(longestLogLine, 4001u);
}

}  // namespace
