// The C interface as a C game meets it: refusals of bad input and of calls out
// of order (codes, never a crash, nothing changed), and a whole sign-in through
// the login card with the scripted player against the sandbox in process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/BoundedJson.h"
#include "platform/HttpTransport.h"
#include "platform/Log.h"
#include "server/Sandbox.h"
#include "zentu/zentu.h"
#include "zentu/zentu_demo.h"

namespace {

namespace fs = std::filesystem;

// One notification as the C callback delivered it; a payload that does not parse is kept as a null
// Value instead of being dropped, so positions in the list still match the order of delivery.
struct Heard {
  std::string name;
  zentu::Value result;
};

// userData must point at a std::vector<Heard>; each call appends, so tests read notifications by
// index in arrival order.
void record(const char* name, const char* json, void* userData) {
  auto* heard = static_cast<std::vector<Heard>*>(userData);
  heard->push_back({name, zentu::parseReplyJson(json).value_or(zentu::Value())});
}

// A handle on a fresh data folder, destroyed at the end of the test.
class CApi : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named by process id and emptied first, so files left by an earlier run with
    // the same id cannot leak into this one.
    data_ = fs::temp_directory_path() / ("zentu-capi-" + std::to_string(::getpid()));
    fs::remove_all(data_);
    // ASSERT stops the test here, so no test body ever runs with a null sdk_.
    ASSERT_EQ(create("{\"serverURL\":\"http://127.0.0.1\"}"), ZENTU_OK);
  }
  void TearDown() override {
    // Tests that destroy the handle themselves set sdk_ to null, so it is destroyed only once.
    if (sdk_) {
      EXPECT_EQ(zentu_destroy(sdk_), ZENTU_OK);
    }
    // Clears any transport a test installed, so the next test gets the default one again.
    zentu::HttpTransport::setShared(nullptr);
    // The error_code form of remove_all keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(data_, ec);
  }
  int create(const std::string& settings) {
    std::string json = settings;
    // Inserts the two keys right after the opening brace at index 1. For "{\"serverURL\":\"x\"}"
    // this gives "{\"dataFolder\":\"<dir>\",\"bundlePath\":\"<bundle>\",\"serverURL\":\"x\"}"; for
    // "{}" no comma is added, giving an object with just the two keys.
    json.insert(1, "\"dataFolder\":\"" + data_.string() + "\",\"bundlePath\":\"" ZENTU_SAMPLE_BUNDLE "\"" +
                       (settings == "{}" ? "" : ","));
    return zentu_create(json.c_str(), &sdk_);
  }
  // Pumps as a game's frames would until the predicate holds (at most `seconds` of real time).
  template <class Done>
  bool pumpUntil(Done done, double seconds) {
    // The deadline is in real time and is checked before each frame, so a predicate that already
    // holds returns true without pumping at all.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // A negative result from pump is an error code; every frame's result is checked, not only
      // the last.
      EXPECT_GE(zentu_pump(sdk_, 8), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  fs::path data_;
  zentu_sdk* sdk_ = nullptr;
  std::vector<Heard> heard_;
};

TEST_F(CApi, MalformedJsonIsRefusedWithACodeAndAReason) {
  // Nesting 100 levels deep is well-formed JSON but is refused as bad JSON, both as the whole text
  // and as the value of a key.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  const std::string deepObject = "{\"gameid\":" + std::string(100, '[') + std::string(100, ']') + "}";
  struct Case {
    const char* what;
    const char* json;
    int code;
  } cases[] = {
      {"config", nullptr, ZENTU_E_INVALID_ARGUMENT},
      {"config", "", ZENTU_E_BAD_JSON},
      {"config", "{\"gameid\":", ZENTU_E_BAD_JSON},
      {"config", "[\"1001\"]", ZENTU_E_BAD_JSON},
      {"config", "\"1001\"", ZENTU_E_BAD_JSON},
      {"config", deep.c_str(), ZENTU_E_BAD_JSON},
      {"config", deepObject.c_str(), ZENTU_E_BAD_JSON},
      {"config", "{\"gameId\":\"1001\"}", ZENTU_E_BAD_VALUE},  // a misspelt key is not ignored
      {"config", "{\"gameid\":[1001]}", ZENTU_E_BAD_VALUE},
      {"config", "{\"gameid\":true}", ZENTU_E_BAD_VALUE},
      {"role", nullptr, ZENTU_E_INVALID_ARGUMENT},
      {"role", "{\"gameRoleID\":{}}", ZENTU_E_BAD_VALUE},
      {"role", "{\"roleName\":\"x\"}", ZENTU_E_BAD_VALUE},
      {"role", "{} trailing", ZENTU_E_BAD_JSON},
      {"order", "{\"count\":-1}", ZENTU_E_BAD_VALUE},
      {"order", "{\"count\":1.5}", ZENTU_E_BAD_VALUE},
      {"order", "{\"count\":\"6\"}", ZENTU_E_BAD_VALUE},
      {"order", "{\"amount\":\"6\"}", ZENTU_E_BAD_VALUE},
      {"order", "{\"amount\":1e300}", ZENTU_E_BAD_VALUE},
      {"order", "{\"cpOrderID\":false}", ZENTU_E_BAD_VALUE},
      {"order", "{\"amount\":6,\"extra\":1}", ZENTU_E_BAD_VALUE},
      {"order", "\xff\xfe", ZENTU_E_BAD_JSON},
  };
  // Each case is sent to the call named by `what`; the trace shows "NULL" for a null pointer,
  // since streaming a null char* would crash.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + (c.json ? c.json : "NULL"));
    int rc;
    if (std::string(c.what) == "config") {
      rc = zentu_init(sdk_, c.json);
    } else if (std::string(c.what) == "role") {
      rc = zentu_report_role(sdk_, c.json, 0);
    } else {
      rc = zentu_pay(sdk_, c.json, "{}");
    }
    EXPECT_EQ(rc, c.code) << zentu_code_name(rc);
    // A refusal always leaves a reason in the last error.
    EXPECT_STRNE(zentu_last_error(sdk_), "");
  }
  // Nothing was started by any of them: a good call afterwards still finds the SDK uninitialised.
  EXPECT_EQ(zentu_login(sdk_), ZENTU_NOT_INIT);
  // An answer from the SDK itself, as opposed to a refusal of input, leaves the last error empty.
  EXPECT_STREQ(zentu_last_error(sdk_), "");
}

TEST_F(CApi, BadSettingsAreRefusedAndLeaveNoHandle) {
  // Only one handle may exist at a time, so the fixture's handle is destroyed first; otherwise
  // every create below would be refused as busy.
  ASSERT_EQ(zentu_destroy(sdk_), ZENTU_OK);
  sdk_ = nullptr;
  struct Case {
    const char* json;
    int code;
  } cases[] = {
      {nullptr, ZENTU_E_INVALID_ARGUMENT},
      {"nope", ZENTU_E_BAD_JSON},
      {"{\"server\":\"http://127.0.0.1\"}", ZENTU_E_BAD_VALUE},
      {"{\"serverURL\":\"127.0.0.1:8600\"}", ZENTU_E_BAD_VALUE},
      {"{\"publisherURL\":\"ftp://x\"}", ZENTU_E_BAD_VALUE},
      {"{\"dataFolder\":\"\"}", ZENTU_E_BAD_VALUE},
      {"{\"dataFolder\":7}", ZENTU_E_BAD_VALUE},
  };
  // Settings are refused for an unknown key, a server URL without a scheme, a non-HTTP publisher
  // URL, and an empty or non-string data folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json ? c.json : "NULL");
    zentu_sdk* out = nullptr;
    EXPECT_EQ(zentu_create(c.json, &out), c.code);
    // A refused create leaves the out pointer null.
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(zentu_create("{}", nullptr), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(create("{}"), ZENTU_OK);  // no refused create left a handle alive
}

TEST_F(CApi, NullHandlesAndArgumentsAreRefused) {
  EXPECT_EQ(zentu_destroy(nullptr), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_init(nullptr, "{}"), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_login(nullptr), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_logout(nullptr), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_report_role(nullptr, "{}", 1), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_pay(nullptr, "{}", "{}"), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_open_url(nullptr, "x://y"), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_pump(nullptr, 1), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_set_notification_callback(nullptr, record, nullptr), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_set_log_sink(nullptr, nullptr, nullptr), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_demo_player_start(nullptr, "adult01", "sandbox123"), ZENTU_E_INVALID_ARGUMENT);
  // With a null handle there is nowhere to keep a reason, so the last error reads empty.
  EXPECT_STREQ(zentu_last_error(nullptr), "");

  EXPECT_EQ(zentu_pay(sdk_, "{}", nullptr), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_open_url(sdk_, nullptr), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_open_url(sdk_, ""), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_pump(sdk_, -1), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_demo_player_start(sdk_, "", "x"), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_EQ(zentu_demo_player_start(sdk_, "adult01", nullptr), ZENTU_E_INVALID_ARGUMENT);
  EXPECT_STREQ(zentu_code_name(ZENTU_E_BAD_JSON), "ZENTU_E_BAD_JSON");
  EXPECT_STREQ(zentu_code_name(12345), "unknown code");
}

TEST_F(CApi, OneHandleAtATimeUsedOnlyFromItsThread) {
  zentu_sdk* second = nullptr;
  // A second create while the fixture's handle is alive is refused as busy, and its out pointer
  // stays null.
  EXPECT_EQ(zentu_create("{}", &second), ZENTU_E_BUSY);
  EXPECT_EQ(second, nullptr);

  int fromOtherThread = 0;
  // join() makes the result written on the other thread visible before it is checked; destroy from
  // that thread is refused as well, so the handle is still alive for the destroy below.
  std::thread([&] { fromOtherThread = zentu_login(sdk_); }).join();
  EXPECT_EQ(fromOtherThread, ZENTU_E_WRONG_THREAD);
  std::thread([&] { fromOtherThread = zentu_destroy(sdk_); }).join();
  EXPECT_EQ(fromOtherThread, ZENTU_E_WRONG_THREAD);

  ASSERT_EQ(zentu_destroy(sdk_), ZENTU_OK);
  sdk_ = nullptr;
  EXPECT_EQ(create("{}"), ZENTU_OK);
}

TEST_F(CApi, CallsBeforeStartUpAreRefusedByTheSdkAndABadConfigIsAnnounced) {
  ASSERT_EQ(zentu_set_notification_callback(sdk_, record, &heard_), ZENTU_OK);
  EXPECT_EQ(zentu_login(sdk_), ZENTU_NOT_INIT);
  EXPECT_EQ(zentu_logout(sdk_), ZENTU_NOT_INIT);
  EXPECT_EQ(zentu_pay(sdk_, "{\"amount\":6}", "{}"), ZENTU_NOT_INIT);
  EXPECT_EQ(zentu_report_role(sdk_, "{\"gameRoleID\":7}", 1), ZENTU_OK);  // nobody logged in: nothing sent

  // An empty config is refused at once with BAD_CONFIG and is also announced later through an INIT
  // notification carrying the same code.
  EXPECT_EQ(zentu_init(sdk_, "{}"), ZENTU_BAD_CONFIG);
  EXPECT_TRUE(heard_.empty());  // notifications come from the pump, after the call
  ASSERT_TRUE(pumpUntil([&] { return !heard_.empty(); }, 10));
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].name, ZENTU_NOTI_INIT);
  EXPECT_EQ(heard_[0].result["error"], ZENTU_BAD_CONFIG);
}

// What a callback may and may not do from inside.
struct Reentry {
  zentu_sdk* sdk;
  // Each field starts at 1, and the test waits until the callback overwrites `pump`.
  int pump = 1, destroy = 1, login = 1;
};
// The order matters: destroy is refused from inside the callback, so the login after it still
// finds a live handle.
void reenter(const char*, const char*, void* userData) {
  auto* r = static_cast<Reentry*>(userData);
  r->pump = zentu_pump(r->sdk, 10);
  r->destroy = zentu_destroy(r->sdk);
  r->login = zentu_login(r->sdk);
}

TEST_F(CApi, ACallbackCannotPumpOrDestroyButMayCallTheSdk) {
  Reentry r{sdk_};
  ASSERT_EQ(zentu_set_notification_callback(sdk_, reenter, &r), ZENTU_OK);
  // An empty gameid gives BAD_CONFIG, and the INIT notification that follows is what runs the
  // callback.
  ASSERT_EQ(zentu_init(sdk_, "{\"gameid\":\"\"}"), ZENTU_BAD_CONFIG);
  ASSERT_TRUE(pumpUntil([&] { return r.pump != 1; }, 10));
  EXPECT_EQ(r.pump, ZENTU_E_STATE);
  EXPECT_EQ(r.destroy, ZENTU_E_STATE);
  EXPECT_EQ(r.login, ZENTU_NOT_INIT);
  // r lives on this test's stack, so the callback is cleared before TearDown destroys the handle.
  EXPECT_EQ(zentu_set_notification_callback(sdk_, nullptr, nullptr), ZENTU_OK);
}

void collectLine(const char* line, void* userData) { static_cast<std::vector<std::string>*>(userData)->push_back(line); }

TEST_F(CApi, TheLogSinkGetsTheSdksLinesUntilCleared) {
  std::vector<std::string> lines;
  ASSERT_EQ(zentu_set_log_sink(sdk_, collectLine, &lines), ZENTU_OK);
  // Init logs before returning: the lines are there without any pump, and the last one is the
  // SDK's init notice.
  zentu_init(sdk_, "{}");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("聚合初始化通知"), std::string::npos) << lines.back();
  ASSERT_EQ(zentu_set_log_sink(sdk_, nullptr, nullptr), ZENTU_OK);
  const std::size_t before = lines.size();
  // A line logged after the sink was cleared no longer reaches the vector.
  zentu::logLine("after the sink was cleared");
  EXPECT_EQ(lines.size(), before);
}

TEST_F(CApi, ScriptedPlayerSignsInThroughTheLoginCardAgainstTheSandbox) {
  zentu::sandbox::SandboxOptions options;
  // Few hashing iterations and a sleep that returns at once keep the sandbox's sign-in quick.
  options.passwordIterations = 1000;
  options.sleep = [](double) {};
  std::string error;
  std::shared_ptr<zentu::sandbox::Sandbox> sandbox = zentu::sandbox::Sandbox::create(options, &error);
  ASSERT_TRUE(sandbox) << error;
  // The transport keeps the sandbox for replies still on their way when the test ends.
  zentu::HttpTransport::setShared(std::make_shared<zentu::InProcessTransport>(
      [sandbox](const zentu::HttpRequest& request) { return sandbox->handle(request); }));
  std::vector<std::string> lines;
  ASSERT_EQ(zentu_set_log_sink(sdk_, collectLine, &lines), ZENTU_OK);
  ASSERT_EQ(zentu_set_notification_callback(sdk_, record, &heard_), ZENTU_OK);

  // A numeric gameid is accepted, as a string one would be.
  ASSERT_EQ(zentu_init(sdk_, "{\"gameid\":1001}"), ZENTU_OK);
  ASSERT_TRUE(pumpUntil([&] { return !heard_.empty(); }, 20));
  ASSERT_EQ(heard_[0].name, ZENTU_NOTI_INIT);
  ASSERT_EQ(heard_[0].result["error"], 0);

  ASSERT_EQ(zentu_login(sdk_), ZENTU_OK);
  ASSERT_EQ(zentu_demo_player_start(sdk_, "adult01", "sandbox123"), ZENTU_OK);
  // Three notifications are expected in order: init, login, then real-name authentication.
  ASSERT_TRUE(pumpUntil([&] { return heard_.size() >= 3; }, 60));
  EXPECT_EQ(heard_[1].name, ZENTU_NOTI_LOGIN);
  EXPECT_EQ(heard_[1].result["error"], 0);
  EXPECT_FALSE(heard_[1].result.value("uid", "").empty());
  EXPECT_EQ(heard_[2].name, ZENTU_NOTI_REAL_AUTH);
  bool typed = false;
  // Every log line is checked for the password, not only until the typed line is found.
  for (const auto& line : lines) {
    typed = typed || line.find("player: types adult01") != std::string::npos;
    EXPECT_EQ(line.find("sandbox123"), std::string::npos) << "a password in the log: " << line;
  }
  EXPECT_TRUE(typed);

  // Logged in now: logout is accepted and announced.
  EXPECT_EQ(zentu_demo_player_stop(sdk_), ZENTU_OK);
  EXPECT_EQ(zentu_logout(sdk_), ZENTU_OK);
  // heard_ already holds three entries here, so back() is safe.
  ASSERT_TRUE(pumpUntil([&] { return heard_.back().name == ZENTU_NOTI_LOGOUT; }, 10));
  // Once logged out, a second logout is answered by the SDK rather than refused.
  EXPECT_EQ(zentu_logout(sdk_), ZENTU_NOT_LOGGED_IN);
  ASSERT_EQ(zentu_destroy(sdk_), ZENTU_OK);  // the sandbox outlives the handle's work
  sdk_ = nullptr;
}

}  // namespace
