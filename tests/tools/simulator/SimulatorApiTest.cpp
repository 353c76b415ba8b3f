// The simulator's page API as a client sees it over loopback HTTP: refused
// requests get a 4xx with a message and leave the server answering; the view
// tree names classes, frames in screen points, texts, tags and flags; touches
// and keys reach the phone; game buttons answer the SDK's codes.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "common/ValueHelpers.h"
#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/simulator/EventHub.h"
#include "tools/simulator/PageServer.h"
#include "tools/simulator/PhoneScreen.h"
#include "tools/simulator/SimulatedGame.h"

namespace zentu::simulator {
namespace {

// The body is the parsed JSON, or the raw text as a string when the reply is not JSON, as with the
// PNG frame.
struct Reply {
  int status = 0;
  Value body;
};

class SimulatorApiTest : public ::testing::Test {
 protected:
  // The page server takes the hub, screen and game by reference, so those two are created and
  // started first; binding port 0 lets the system pick a free port, which baseUrl then reports.
  void SetUp() override {
    // Nothing listens there: no test here reaches a server.
    game = std::make_unique<SimulatedGame>(hub, GameSettings{"1001", "http://127.0.0.1:9"});
    game->start();
    screen = std::make_unique<PhoneScreen>(hub, 1, 10);
    screen->start();
    page = std::make_unique<PageServer>(hub, *screen, *game, "http://127.0.0.1:9");
    std::string error;
    ASSERT_TRUE(page->bind(0, &error)) << error;
    page->start();
  }
  // Teardown runs in reverse of setup: the page server is stopped and dropped before the screen
  // and game it refers to.
  void TearDown() override {
    page->stop();
    page.reset();
    screen.reset();
    game.reset();
  }

  // One exchange on a client thread while this thread runs the main queue.
  Reply send(const std::string& method, const std::string& path, const std::string& body = "",
             HttpHeaders headers = {}) {
    HttpRequest request;
    request.method = method;
    request.url = page->baseUrl() + path;
    request.body = body;
    request.headers = std::move(headers);
    request.timeoutSeconds = 10;
    // The request blocks, so it runs on another thread while this thread keeps the main queue
    // turning; the shared flag and the copied request stay valid even if the wait below gives up
    // first.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto done = std::async(std::launch::async, [request, finished, queue = MainQueue::mainPtr()] {
      HttpResponse response = CurlTransport::perform(request);
      finished->store(true);
      queue->post([] {});  // wakes the waiting main queue
      return response;
    });
    // Returns once the client thread has set the flag, with a limit of 15, above the request's own
    // timeout of 10 seconds.
    MainQueue::main().runUntil([&] { return finished->load(); }, 15);
    HttpResponse response = done.get();
    EXPECT_FALSE(response.failed) << response.errorMessage;
    // Parsing with no callback and exceptions off yields a discarded value instead of throwing on
    // a body that is not JSON.
    Reply r{response.status, Value::parse(response.body, nullptr, false)};
    if (r.body.is_discarded()) r.body = response.body;
    return r;
  }
  Reply post(const std::string& path, const Value& body) { return send("POST", path, body.dump()); }

  // A window of the test's own in front of the game's, holding `content`.
  std::shared_ptr<ui::Window> show(const std::shared_ptr<ui::View>& content) {
    auto window = ui::Window::create();
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->rootViewController()->view()->addSubview(content);
    window->setWindowLevel(10);
    window->makeKeyAndVisible();
    return window;
  }

  EventHub hub;
  std::unique_ptr<SimulatedGame> game;
  std::unique_ptr<PhoneScreen> screen;
  std::unique_ptr<PageServer> page;
};

// Depth first: the first node with this tag.
const Value* nodeWithTag(const Value& node, long tag) {
  // Non-objects and nodes without a children array end the search on that branch; the walk is
  // pre-order, so a parent matches before its children.
  if (node.is_object() && valueInt(node, "tag") == tag) return &node;
  const Value* children = node.is_object() ? find(node, "children") : nullptr;
  if (children && children->is_array()) {
    for (const auto& child : *children) {
      if (const Value* hit = nodeWithTag(child, tag)) return hit;
    }
  }
  return nullptr;
}
// Looks only inside one window's tree; index 0 is the front-most window.
const Value* nodeWithTag(const Value& tree, long tag, std::size_t window) {
  return nodeWithTag(tree["windows"][window], tag);
}

TEST_F(SimulatorApiTest, BadRequestsGetA4xxWithAMessageAndTheServerGoesOn) {
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::string body;
    HttpHeaders headers;
    int status;
    const char* message;  // part of "error"
  };
  // One hundred nested empty arrays are valid JSON, but the case expects the server to refuse them
  // as not JSON because they are nested too deep.
  const std::string nested = std::string(100, '[') + std::string(100, ']');
  // Every case must get its status and an object body whose error text contains the fragment; the
  // 1001-character text is one over the stated limit, and the 20000-character body is refused with
  // 413 for its size alone.
  const Case cases[] = {
      {"unknown path", "GET", "/admin", "", {}, 404, "no such"},
      {"wrong method", "GET", "/api/touch", "", {}, 405, "not allowed"},
      {"not JSON", "POST", "/api/touch", "{\"phase\":", {}, 400, "not JSON"},
      {"nested past the bound", "POST", "/api/keys", nested, {}, 400, "not JSON"},
      {"not an object", "POST", "/api/touch", "[1]", {}, 400, "object"},
      {"unknown phase", "POST", "/api/touch", R"({"phase":"pinch","x":1,"y":1})", {}, 400, "phase"},
      {"coordinate as text", "POST", "/api/touch", R"({"phase":"tap","x":"1","y":1})", {}, 400, "\"x\""},
      {"coordinate out of range", "POST", "/api/touch", R"({"phase":"tap","x":1,"y":1e300})", {}, 400, "\"y\""},
      {"tap off the screen", "POST", "/api/touch", R"({"phase":"tap","x":-5,"y":10})", {}, 400, "off the screen"},
      {"move without a finger down", "POST", "/api/touch", R"({"phase":"move","x":5,"y":10})", {}, 409, "no finger"},
      {"typing without a focused field", "POST", "/api/keys", R"({"text":"a"})", {}, 409, "focus"},
      {"neither text nor key", "POST", "/api/keys", "{}", {}, 400, "either"},
      {"unknown key", "POST", "/api/keys", R"({"key":"Tab"})", {}, 400, "Backspace"},
      {"control characters", "POST", "/api/keys", R"({"text":"a\u0007"})", {}, 400, "control"},
      {"too much text", "POST", "/api/keys", Value{{"text", std::string(1001, 'a')}}.dump(), {}, 400, "1000"},
      {"amount not a price", "POST", "/api/game/pay", R"({"amount":"6.001","product":"x"})", {}, 400, "amount"},
      {"amount zero", "POST", "/api/game/pay", R"({"amount":"0","product":"x"})", {}, 400, "amount"},
      {"amount as a number", "POST", "/api/game/pay", R"({"amount":6,"product":"x"})", {}, 400, "amount"},
      {"empty product", "POST", "/api/game/pay", R"({"amount":"6","product":""})", {}, 400, "product"},
      {"unknown role field", "POST", "/api/game/role", R"({"level":"3"})", {}, 400, "unknown role field"},
      {"unknown app action", "POST", "/api/app", R"({"action":"buy"})", {}, 400, "action"},
      {"no payment app waiting", "POST", "/api/app", R"({"action":"pay"})", {}, 409, "no payment app"},
      {"body over the bound", "POST", "/api/keys", Value{{"text", std::string(20000, 'a')}}.dump(), {}, 413, "larger"},
      {"foreign host", "GET", "/api/state", "", {{"Host", "simulator.example:80"}}, 403, "loopback"},
      {"foreign origin", "POST", "/api/game/login", "{}", {{"Origin", "http://evil.example"}}, 403, "loopback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply r = send(c.method, c.path, c.body, c.headers);
    EXPECT_EQ(r.status, c.status) << r.body.dump();
    ASSERT_TRUE(r.body.is_object()) << r.body.dump();
    EXPECT_NE(normalized(r.body, "error").find(c.message), std::string::npos) << r.body.dump();
  }
  // After every refused request the server still answers normally, and the reported screen is 390
  // points wide.
  Reply state = send("GET", "/api/state");
  EXPECT_EQ(state.status, 200);
  EXPECT_EQ(state.body["screen"]["width"], 390);
}

TEST_F(SimulatorApiTest, ViewsDescribeTheTreeInScreenPointsWithoutSecrets) {
  // Frames are reported in screen points: the label at (10, 20) inside the box at (5, 40) comes
  // out at (15, 60).
  auto box = std::make_shared<ui::View>(ui::Rect(5, 40, 300, 300));
  auto label = std::make_shared<ui::Label>(ui::Rect(10, 20, 100, 30));
  label->setText("金币");
  label->setTag(7);
  box->addSubview(label);
  auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(10, 60, 100, 30));
  button->setTitle("购买");
  button->setTag(8);
  button->setEnabled(false);
  box->addSubview(button);
  auto field = std::make_shared<ui::TextField>(ui::Rect(10, 100, 200, 30));
  field->setSecureTextEntry(true);
  field->setText("hunter22");
  field->setPlaceholder("请输入密码");
  field->setTag(9);
  box->addSubview(field);
  auto hidden = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
  hidden->setTag(10);
  hidden->setHidden(true);
  box->addSubview(hidden);
  auto window = show(box);

  Reply r = send("GET", "/api/views");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body["screen"], Value::parse(R"({"width":390.0,"height":844.0})"));
  ASSERT_EQ(r.body["windows"].size(), 2u) << "the test's window and the game's";
  EXPECT_EQ(r.body["windows"][0]["level"], 10) << "front-most first";
  EXPECT_TRUE(r.body["windows"][0]["key"].get<bool>());
  EXPECT_FALSE(r.body["truncated"].get<bool>());

  const Value* l = nodeWithTag(r.body, 7, 0);
  ASSERT_TRUE(l);
  EXPECT_EQ((*l)["class"], "Label");
  EXPECT_EQ((*l)["text"], "金币");
  EXPECT_EQ((*l)["frame"], Value::parse(R"({"x":15.0,"y":60.0,"width":100.0,"height":30.0})"));
  EXPECT_FALSE((*l)["hidden"].get<bool>());
  EXPECT_TRUE((*l)["children"].is_array());
  const Value* b = nodeWithTag(r.body, 8, 0);
  ASSERT_TRUE(b);
  EXPECT_EQ((*b)["text"], "购买");
  EXPECT_FALSE((*b)["enabled"].get<bool>());
  const Value* f = nodeWithTag(r.body, 9, 0);
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)["class"], "TextField");
  // A secure field reports one bullet per character of its real text, eight here, and the
  // placeholder unchanged.
  EXPECT_EQ((*f)["text"], "••••••••");
  EXPECT_EQ((*f)["placeholder"], "请输入密码");
  EXPECT_TRUE((*f)["secure"].get<bool>());
  const Value* h = nodeWithTag(r.body, 10, 0);
  ASSERT_TRUE(h) << "hidden views are described too";
  EXPECT_TRUE((*h)["hidden"].get<bool>());
  // The field's real text must not appear anywhere in the reply.
  EXPECT_EQ(r.body.dump().find("hunter22"), std::string::npos);
  // Tag 7 lives only in the test's window, so a search of window 1, the game's, finds nothing.
  EXPECT_TRUE(nodeWithTag(r.body, 7, 1) == nullptr) << "the game's window is the second";
}

TEST_F(SimulatorApiTest, TouchesFocusAFieldKeysTypeIntoItAndADragScrolls) {
  // The field's screen centre follows from the content's y of 100 plus the field's 10 plus half
  // its height of 40, which gives 130; x is 20 plus half of 300, which gives 170.
  auto content = std::make_shared<ui::View>(ui::Rect(0, 100, 390, 600));
  auto field = std::make_shared<ui::TextField>(ui::Rect(20, 10, 300, 40));
  content->addSubview(field);
  auto list = std::make_shared<ui::ScrollView>(ui::Rect(0, 100, 390, 300));
  list->setContentSize(ui::Size{390, 1200});
  content->addSubview(list);
  auto window = show(content);

  // The field's centre on the screen: (170, 130).
  EXPECT_EQ(post("/api/touch", {{"phase", "tap"}, {"x", 170}, {"y", 130}}).body["handled"], true);
  EXPECT_TRUE(field->isFirstResponder());
  // Typing appends to the focused field and Backspace removes the last character, so "adult01"
  // becomes "adult0" and then "adult02".
  EXPECT_EQ(post("/api/keys", {{"text", "adult01"}}).status, 200);
  EXPECT_EQ(post("/api/keys", {{"key", "Backspace"}}).status, 200);
  EXPECT_EQ(post("/api/keys", {{"text", "2"}}).status, 200);
  EXPECT_EQ(field->text(), "adult02");

  // A finger down on the list (screen y 300), moved up 120 points and lifted.
  EXPECT_EQ(post("/api/touch", {{"phase", "down"}, {"x", 200}, {"y", 300}}).status, 200);
  // Six moves of 20 points take the finger from 300 up to 180, a 120-point drag that should scroll
  // the content by 120, give or take 1.
  for (int y = 280; y >= 180; y -= 20) EXPECT_EQ(post("/api/touch", {{"phase", "move"}, {"x", 200}, {"y", y}}).status, 200);
  EXPECT_EQ(post("/api/touch", {{"phase", "up"}, {"x", 200}, {"y", 180}}).status, 200);
  EXPECT_NEAR(list->contentOffset().y, 120, 1);
  // Once the finger is up, a second up finds no finger down and is refused with 409.
  EXPECT_EQ(post("/api/touch", {{"phase", "up"}, {"x", 200}, {"y", 180}}).status, 409) << "the finger was lifted";
}

TEST_F(SimulatorApiTest, GameButtonsAnswerTheSdkCodeAndLogTheCall) {
  Reply r = post("/api/game/login", Value::object());
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body["code"], -20) << "login before the SDK started";
  Reply log = send("GET", "/api/log");
  ASSERT_EQ(log.status, 200);
  ASSERT_EQ(log.body["entries"].size(), 1u);
  // Each call is logged with its name and the same code the reply returned.
  EXPECT_EQ(log.body["entries"][0]["kind"], "call");
  EXPECT_EQ(log.body["entries"][0]["call"], "login");
  EXPECT_EQ(log.body["entries"][0]["code"], -20);

  Reply frame = send("GET", "/api/frame.png");
  EXPECT_EQ(frame.status, 200);
  // The frame is not JSON, so the reply body is the raw bytes as a string; bytes 1 to 3 of a PNG
  // signature spell "PNG".
  EXPECT_EQ(frame.body.get<std::string>().substr(1, 3), "PNG");
}

TEST(SimulatorEventHub, KeepsTheNewestLogEntriesAndCapsTheStreams) {
  EventHub hub;
  // Entry ids start at 1, so after kMaxLogEntries + 5 appends only the newest kMaxLogEntries
  // remain and the oldest kept has id 6.
  for (std::size_t i = 0; i < EventHub::kMaxLogEntries + 5; ++i) hub.appendLog({{"n", i}});
  auto entries = hub.logAfter(0);
  ASSERT_EQ(entries.size(), EventHub::kMaxLogEntries);
  EXPECT_EQ(entries.front()["id"], 6);
  // logAfter returns the entries whose id is above its argument: after kMaxLogEntries + 3 only the
  // last two are left.
  EXPECT_EQ(hub.logAfter(EventHub::kMaxLogEntries + 3).size(), 2u);

  // Opening succeeds up to kMaxStreams at once; one more is refused until a close frees a slot.
  for (int i = 0; i < EventHub::kMaxStreams; ++i) EXPECT_TRUE(hub.openStream());
  EXPECT_FALSE(hub.openStream());
  hub.closeStream();
  EXPECT_TRUE(hub.openStream());

  // A waiting stream wakes for a change, and for good once the hub closes.
  auto seen = hub.versions();
  // Changing the panel from another thread bumps the panel version, which wakes the waiter before
  // its limit of 10.
  std::thread later([&] { hub.setPanel({{"pending", nullptr}}); });
  EXPECT_TRUE(hub.waitForChange(seen, 10));
  later.join();
  EXPECT_NE(hub.versions().panel, seen.panel);
  // Closing the hub makes later waits return false even with no change, and refuses new streams.
  hub.close();
  EXPECT_FALSE(hub.waitForChange(hub.versions(), 10));
  EXPECT_FALSE(hub.openStream());
}

}  // namespace
}  // namespace zentu::simulator
