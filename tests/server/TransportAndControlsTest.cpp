// Switches, malformed, oversized and slow requests, the pages and console,
// reset, storage and the command line.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <cstdio>
#include <filesystem>

#include "LoopbackClient.h"
#include "SandboxFixture.h"
#include "common/BodyCoding.h"
#include "common/Crypto.h"
#include "common/Gzip.h"
#include "common/ValueHelpers.h"
#include "server/CommandLine.h"
#include "server/Storage.h"

using namespace zentu;
using namespace zentu::sandbox;
using namespace zentu::sandbox::testing;

namespace {

class Switches : public ::testing::TestWithParam<Via> {
 protected:
  SandboxFixture f{GetParam()};
};

// The switch scenarios run in order on one sandbox, so each step expects the switches before it to
// be used up already.
TEST_P(Switches, RefuseDelayUndecodableAndDropAffectExactlyTheNextCalls) {
  const std::string path = "/sdkapiv3/login/dologin";
  // A refuse switch with count 2 answers the next two logins with z 0 and the given message, then
  // lets the third login through with z 1.
  ASSERT_EQ(f.admin("switch", {{"path", path}, {"action", "refuse"}, {"count", 2}, {"message", "维护中"}})["ok"], true);
  EXPECT_EQ(f.login("adult01"), (Value{{"z", 0}, {"x", "维护中"}}));
  EXPECT_EQ(f.login("adult01"), (Value{{"z", 0}, {"x", "维护中"}}));
  EXPECT_EQ(f.login("adult01")["z"], 1);

  // A delay switch with no count covers one call: the login still succeeds, and the fixture's
  // recorded sleeps hold the single 12-second wait.
  f.admin("switch", {{"path", path}, {"action", "delay"}, {"seconds", 12}});
  EXPECT_EQ(f.login("adult01")["z"], 1);
  EXPECT_EQ(f.sleeps(), std::vector<double>{12});

  // The undecodable switch keeps status 200 but makes the body unreadable both as gzip and as an
  // encoded body, so a client sees a success code it cannot parse.
  f.admin("switch", {{"path", path}, {"action", "undecodable"}});
  // raw sends bytes that are already encoded, so the reply body can be checked before any
  // decoding.
  HttpResponse garbled = f.raw("POST", path, *body::encodeGzip({{"z", "adult01"}, {"b", "sandbox123"}}));
  EXPECT_EQ(garbled.status, 200);
  EXPECT_FALSE(body::decodeGzip(garbled.body));
  EXPECT_FALSE(body::decode(garbled.body));

  // drop gives no HTTP reply at all: failed is set and status stays 0.
  f.admin("switch", {{"path", path}, {"action", "drop"}});
  HttpResponse dropped = f.raw("POST", path, *body::encodeGzip({{"z", "adult01"}, {"b", "sandbox123"}}));
  EXPECT_TRUE(dropped.failed);
  EXPECT_EQ(dropped.status, 0);
  EXPECT_EQ(f.login("adult01")["z"], 1);  // the switch is spent

  // A refusal has the shape of each path's own failure reply.
  f.admin("switch", {{"path", "*"}, {"action", "refuse"}, {"count", 3}});
  EXPECT_EQ(f.plain("Sdkhome/yzm", {{"sj", "13912345678"}, {"type", "8"}})->at("a"), 0);
  EXPECT_EQ(f.publisher("/sdkstandard/role/index", Value::object())->at("a"), 0);
  EXPECT_EQ(f.channel("Sdkmsg/getmsg", Value::object())->at("code"), 0);
  EXPECT_EQ(f.channel("Sdkmsg/getmsg", Value::object())->at("code"), 1);
  // The admin endpoint and the console are never switched.
  f.admin("switch", {{"path", "*"}, {"action", "drop"}, {"count", -1}});
  EXPECT_EQ(f.raw("GET", "/", "").status, 200);
  EXPECT_EQ(f.admin("switch/clear", {})["removed"], 1);
  EXPECT_EQ(f.login("adult01")["z"], 1);
}

// The name generator puts viaName of the parameter into each test name instead of an index.
INSTANTIATE_TEST_SUITE_P(Sandbox, Switches, ::testing::Values(Via::Direct, Via::InProcess, Via::Http),
                         [](const auto& info) { return std::string(viaName(info.param)); });

TEST(SwitchSettings, InvalidSwitchesAreRefusedWithAReason) {
  SandboxFixture f;
  // The bad settings are an unknown action, an unknown path, a delay with no seconds, a zero count
  // and an admin path; each must come back with ok false and a string error instead of being
  // stored.
  for (const Value& bad : {Value{{"path", "/sdkapiv3/login/dologin"}, {"action", "explode"}},
                           Value{{"path", "/nope"}, {"action", "refuse"}},
                           Value{{"path", "/sdkapiv3/login/dologin"}, {"action", "delay"}},
                           Value{{"path", "/sdkapiv3/login/dologin"}, {"action", "refuse"}, {"count", 0}},
                           Value{{"path", "/sandbox/admin/reset"}, {"action", "drop"}}}) {
    Value r = f.admin("switch", bad);
    EXPECT_EQ(r["ok"], false) << bad.dump();
    EXPECT_TRUE(r["error"].is_string());
  }
  std::string error;
  // The text form is path:action:count:seconds, so this string gives remaining 3 and seconds 2.5.
  auto parsed = Switch::parse("/sdkapiv3/login/setTime:delay:3:2.5", &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->remaining, 3);
  EXPECT_EQ(parsed->seconds, 2.5);
  // A string with no action after the path fails to parse.
  EXPECT_FALSE(Switch::parse("nopath", &error));
}

TEST(BadRequests, MalformedBodiesGet400AndALogLine) {
  SandboxFixture f;
  // 8u << 20 is 8,388,608 bytes of one repeated byte, which compresses to a small body, so the
  // size only becomes a problem while it is being inflated.
  std::string bomb = *gzip::compress(std::string(8u << 20, 'x'));  // inflates past the limit
  // Each case pairs a path with a body that is wrong for it: text that is not gzip, gzip of text
  // that is not a valid body, an array where an object is needed, the oversized inflation, and two
  // bodies the publisher login path must not accept.
  struct Case {
    std::string path, body;
  } cases[] = {
      {"/sdkapiv3/login/dologin", "not gzip"},
      {"/sdkapiv3/login/dologin", *gzip::compress("x1_2_3y")},
      {"/sdkapiv3/login/dologin", *gzip::compress(body::encode(Value::array({1, 2})))},
      {"/sdkapiv3/login/dologin", bomb},
      {"/sdkstandard/login/index", "x999999y"},
      {"/sdkstandard/login/index", *gzip::compress(body::encode({{"a", 1}}))},
  };
  for (const Case& c : cases) {
    HttpResponse r = f.raw("POST", c.path, c.body);
    // Printing only the first 20 bytes identifies the failing case without dumping a whole body.
    EXPECT_EQ(r.status, 400) << c.path << " " << c.body.substr(0, 20);
  }
  // One check covers all six cases; it only proves that the phrase was logged at least once.
  EXPECT_TRUE(f.logged("malformed request"));
  // An unknown path gets 404 and a known path with an unsupported method gets 405, both different
  // from the 400 given for bad bodies.
  EXPECT_EQ(f.raw("GET", "/no/such/path", "").status, 404);
  EXPECT_EQ(f.raw("PUT", "/sdkapiv3/login/dologin", "").status, 405);
  // The sandbox keeps answering.
  EXPECT_EQ(f.login("adult01")["z"], 1);
}

TEST(BadRequests, OversizedMalformedAndSlowRequestsOverHttp) {
  // The limits are small so the tests reach them quickly: 64 KiB bodies, 0.3 s to finish reading a
  // request, and a 1 s keep-alive.
  ListenerLimits limits;
  limits.maxBodyBytes = 64 * 1024;
  limits.readTimeoutSeconds = 0.3;
  limits.keepAliveSeconds = 1;
  SandboxFixture f(Via::Http, {}, limits);

  // 200 KiB is over the 64 KiB maximum, so the body is refused with 413.
  HttpResponse big = f.raw("POST", "/sdkapiv3/login/dologin", std::string(200 * 1024, 'x'));
  EXPECT_EQ(big.status, 413);
  // rawExchange writes bytes straight to the socket; an rfind at position 0 returning 0 means the
  // reply begins with that status line.
  std::string garbage = rawExchange(f.port(), "THIS IS NOT HTTP\r\n\r\n", /*halfClose=*/false);
  EXPECT_EQ(garbage.rfind("HTTP/1.1 400", 0), 0u) << garbage;
  // A path of 20000 characters only needs some 4xx reply, and the log check accepts either
  // wording.
  std::string longUri =
      rawExchange(f.port(), "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", /*halfClose=*/false);
  EXPECT_EQ(longUri.rfind("HTTP/1.1 4", 0), 0u) << longUri.substr(0, 40);
  EXPECT_TRUE(f.logged("refused request") || f.logged("HTTP 4"));

  // A request that stops half-way through its headers is answered 400 and closed by the server.
  std::string slow = rawExchange(f.port(), "POST /sdkapiv3/login/dologin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le",
                                 /*halfClose=*/false);
  EXPECT_EQ(slow.find("<recv timed out>"), std::string::npos);
  EXPECT_EQ(slow.find("200 OK"), std::string::npos);
  // And one whose body never arrives.
  std::string stalled = rawExchange(
      f.port(), "POST /sdkapiv3/login/dologin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\nabc", false);
  EXPECT_EQ(stalled.find("<recv timed out>"), std::string::npos);
  EXPECT_EQ(stalled.find("200 OK"), std::string::npos);

  // A normal login afterwards shows that the refused connections left the listener working.
  EXPECT_EQ(f.login("adult01")["z"], 1);
}

TEST(Pages, AgreementPagesAndTheSignedTaskPage) {
  SandboxFixture f;
  // Each agreement page is served by GET as HTML with a text/html content type.
  for (const char* path : {"Agreement/xieyi", "User/yinsi", "Agreement/Information2", "Agreement/tx", "Agreement/yz"}) {
    HttpResponse r = f.raw("GET", std::string("/sdkapiv3/") + path, "");
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_NE(r.body.find("<html"), std::string::npos) << path;
    EXPECT_NE(r.header("Content-Type")->find("text/html"), std::string::npos);
  }
  // The username carries markup so the page shows whether it escapes it.
  std::string user = "<b>adult01";
  // The sign is the MD5 hex of username, appkey and logintime joined in that order, using the
  // decoded username; because the query sends that name percent-encoded, the server must decode it
  // before it checks the sign.
  std::string sign = md5Hex("username=" + user + "&appkey=myzntmv@!quk&logintime=1700000000");
  std::string query = "?username=%3Cb%3Eadult01&device=ios&imel=X&gameid=1001&logintime=1700000000&sign=";
  HttpResponse ok = f.raw("GET", "/sdkapiv3/Agreement/rw" + query + sign, "");
  EXPECT_EQ(ok.status, 200);
  // The name must appear escaped as &lt;b&gt; and never as raw markup.
  EXPECT_NE(ok.body.find("&lt;b&gt;adult01"), std::string::npos);
  EXPECT_EQ(ok.body.find("<b>adult01"), std::string::npos);
  // A different sign value is refused with 403.
  EXPECT_EQ(f.raw("GET", "/sdkapiv3/Agreement/rw" + query + "0123", "").status, 403);
}

TEST(Console, ShowsRequestsCodesAndAccountsEscapedWithSecretsMasked) {
  SandboxOptions options;
  // A fixed code makes the SMS code known in advance, so the page can be searched for it.
  options.fixedSmsCode = "135790";
  SandboxFixture f(Via::Direct, options);
  // The notice holds a script tag to show that the console escapes stored text.
  f.admin("notice", {{"content", "<script>alert(1)</script>"}});
  Value login = f.login("adult01", "sandbox123");
  f.plain("Sdkhome/yzm", {{"sj", "13912345678"}, {"type", "8"}});
  HttpResponse page = f.raw("GET", "/", "");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body.find("<script>"), std::string::npos);
  EXPECT_NE(page.body.find("&lt;script&gt;"), std::string::npos);
  // The console shows the issued code, the logged path and seeded accounts such as minor01, but
  // never the password or the c and tk values returned by login.
  EXPECT_NE(page.body.find("135790"), std::string::npos);
  EXPECT_NE(page.body.find("/sdkapiv3/login/dologin"), std::string::npos);
  EXPECT_NE(page.body.find("minor01"), std::string::npos);
  EXPECT_EQ(page.body.find("sandbox123"), std::string::npos);
  EXPECT_EQ(page.body.find(login["c"].get<std::string>()), std::string::npos);
  EXPECT_EQ(page.body.find(login["tk"].get<std::string>()), std::string::npos);
  // Requests and replies are in the log with their timings, decoded.
  Value requests = f.admin("state", {})["requests"];
  Value last = requests[requests.size() - 1];
  EXPECT_EQ(last["path"], "/sdkapiv3/login/dologin");
  EXPECT_EQ(last["request"]["z"], "adult01");
  EXPECT_EQ(last["request"]["b"], "***");
  EXPECT_EQ(last["reply"]["z"], 1);
  EXPECT_TRUE(last["ms"].is_number());
}

TEST(Console, FormsChangeSettingsOnlyFromTheConsolesOwnOrigin) {
  SandboxFixture f(Via::Http);
  // This is the origin the console is served from; form posts that carry it are accepted.
  std::string origin = "http://127.0.0.1:" + std::to_string(f.port());
  // An accepted form post answers with a 303 redirect and takes effect at once, as updateUrl
  // shows.
  HttpResponse ok = f.raw("POST", "/sandbox/console/update", "url=https%3A%2F%2Fexample.invalid%2Fu",
                          {{"Content-Type", "application/x-www-form-urlencoded"}, {"Origin", origin}});
  EXPECT_EQ(ok.status, 303);
  EXPECT_EQ(f.sandbox().updateUrl(), "https://example.invalid/u");
  // The same kind of form post from another origin gets 403.
  HttpResponse foreign = f.raw("POST", "/sandbox/console/reset", "",
                               {{"Content-Type", "application/x-www-form-urlencoded"}, {"Origin", "http://evil.example"}});
  EXPECT_EQ(foreign.status, 403);
  // The admin API also checks the Host header, so a request naming another host is refused even
  // with a valid JSON body.
  HttpResponse rebound = f.raw("POST", "/sandbox/admin/reset", "{}", {{"Host", "evil.example:80"}});
  EXPECT_EQ(rebound.status, 403);
  // This post has no Origin header and is processed; an invalid switch still redirects with 303
  // but carries its error as a message parameter in Location.
  HttpResponse bad = f.raw("POST", "/sandbox/console/switch", "path=%2Fnope&action=refuse",
                           {{"Content-Type", "application/x-www-form-urlencoded"}});
  EXPECT_EQ(bad.status, 303);
  ASSERT_TRUE(bad.header("Location"));
  EXPECT_NE(bad.header("Location")->find("message="), std::string::npos);
}

TEST(Reset, DeletesEverythingAndRestoresTheSeedsAndSettings) {
  SandboxOptions options;
  // A switch given in the options is part of the configured settings, and -1 keeps it for every
  // call; reset must restore it while dropping the switch added later through admin.
  options.switches.push_back(*Switch::parse("/sdkapiv3/Sdkmsg/getmsg:refuse:-1", nullptr));
  SandboxFixture f(Via::Direct, options);
  // One of each kind of change (a registered account, an added switch, an update URL) gives reset
  // something to undo.
  f.channel("login/register", {{"z", "player01"}, {"b", "secret1"}});
  f.admin("switch", {{"path", "/sdkapiv3/login/dologin"}, {"action", "refuse"}, {"count", -1}});
  f.admin("update", {{"url", "https://example.invalid/u"}});
  ASSERT_EQ(f.admin("reset", {})["ok"], true);
  // After reset the registered account is gone (z 0), the seeded adult01 logs in, and the update
  // URL is empty again.
  EXPECT_EQ(f.login("player01", "secret1")["z"], 0);
  EXPECT_EQ(f.login("adult01")["z"], 1);
  EXPECT_EQ(f.sandbox().updateUrl(), "");
  Value switches = f.admin("state", {})["switches"];
  ASSERT_EQ(switches.size(), 1u);  // the configured one is back, the added one gone
  EXPECT_EQ(switches[0]["path"], "/sdkapiv3/Sdkmsg/getmsg");
}

TEST(Storage, AFileDatabaseIsMigratedOnceAndKeepsItsData) {
  // A random directory name keeps separate runs from sharing a database file.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("sandbox-db-" + randomHex(4));
  std::filesystem::create_directories(dir);
  std::string file = (dir / "s.db").string();
  {
    // The first fixture creates the file, applies every migration (so the schema version equals
    // the migration count) and registers player01; the end of the block closes the database before
    // the file is inspected.
    SandboxOptions o;
    o.databasePath = file;
    SandboxFixture f(Via::Direct, o);
    EXPECT_EQ(f.sandbox().storage().schemaVersion(), static_cast<int>(migrations().size()));
    ASSERT_EQ(f.channel("login/register", {{"z", "player01"}, {"b", "secret1"}})->at("z"), 1);
  }
  struct stat info{};
  // Masking with 0777 compares only the permission bits and ignores the file type.
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // the owner's alone
  {
    // Reopening the same file must still hold player01 and must not seed adult01 a second time, so
    // the count is exactly 1.
    SandboxOptions o;
    o.databasePath = file;
    SandboxFixture f(Via::Direct, o);
    EXPECT_EQ(f.login("player01", "secret1")["z"], 1);
    EXPECT_EQ(f.sandbox().storage().queryOne("SELECT COUNT(*) AS n FROM accounts WHERE username='adult01'")->at("n"), 1);
  }
  std::string error;
  // A path under a directory that does not exist cannot be opened, and the error says so.
  EXPECT_FALSE(Storage::open((dir / "missing" / "s.db").string(), &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  if (geteuid() != 0) {  // root writes through file modes
    // With the file read-only, open must fail and report that the file is not writable, not open
    // it for reading only.
    chmod(file.c_str(), 0444);
    EXPECT_FALSE(Storage::open(file, &error));
    EXPECT_NE(error.find("not writable"), std::string::npos) << error;
  }
  // Removing a file depends on its directory's permissions, so the read-only file goes with the
  // directory.
  std::filesystem::remove_all(dir);
}

TEST(Retention, OldCodesLoginRecordsAndLoggedRequestsArePrunedAndPhonesAreMaskedInTheLog) {
  SandboxOptions options;
  // Retention is one hour; advance moves the fixture's clock instead of waiting.
  options.retentionSeconds = 3600;
  SandboxFixture f(Via::Direct, options);
  // Requesting a code stores one row in sms_codes, and the log shows only the first three digits
  // of the phone.
  ASSERT_EQ(f.plain("Sdkhome/yzm", {{"sj", "13912345678"}, {"type", "8"}})->at("a"), 1);
  EXPECT_TRUE(f.logged("for 139…"));
  EXPECT_FALSE(f.logged("13912345678"));
  // Rows are counted in storage directly, so pruning can be seen without going through the API.
  auto codes = [&] { return valueInt(*f.sandbox().storage().queryOne("SELECT COUNT(*) AS n FROM sms_codes"), "n"); };
  EXPECT_EQ(codes(), 1);
  // At 1800 s the code is half-way through its hour, so the login that follows prunes nothing and
  // the log holds the code request and this login.
  f.advance(1800);
  f.login("adult01");  // within the retention time: nothing goes
  EXPECT_EQ(codes(), 1);
  EXPECT_EQ(f.sandbox().requestLog().recent(10).size(), 2u);
  // Total time becomes 1800 + 1861 = 3661 s, which puts the code request past 3600 s, while the
  // first login is only 1861 s old.
  f.advance(1801 + 60);
  f.login("adult01");
  EXPECT_EQ(codes(), 0);
  auto kept = f.sandbox().requestLog().recent(10);
  ASSERT_EQ(kept.size(), 2u);  // the code request has gone; both logins stay
  EXPECT_EQ(kept[1].path, "/sdkapiv3/login/dologin");
}

TEST(CommandLineParsing, OptionsAndTheirErrors) {
  // One list covers every option: --memory selects ":memory:", --no-seed clears seed, and the
  // switch text becomes a drop switch with 2 calls remaining.
  CommandLine ok = parseCommandLine({"--port", "0", "--memory", "--no-seed", "--sms-code", "123456", "--log-level",
                                     "debug", "--switch", "/sdkapiv3/login/dologin:drop:2", "--update-url",
                                     "https://example.invalid/u", "--notice-status", "1"});
  ASSERT_EQ(ok.error, "");
  EXPECT_EQ(ok.port, 0);
  EXPECT_EQ(ok.options.databasePath, ":memory:");
  EXPECT_FALSE(ok.options.seed);
  EXPECT_EQ(ok.options.fixedSmsCode, "123456");
  EXPECT_EQ(ok.options.logLevel, LogLevel::Debug);
  ASSERT_EQ(ok.options.switches.size(), 1u);
  EXPECT_EQ(ok.options.switches[0].remaining, 2);
  EXPECT_EQ(ok.options.notice.status, 1);
  // With no arguments the port defaults to 8600.
  EXPECT_EQ(parseCommandLine({}).port, 8600);
  EXPECT_EQ(parseCommandLine({"--retention", "3600"}).options.retentionSeconds, 3600);
  // Each list must set an error: a port out of range, not a number or missing, an unknown log
  // level, an unknown switch action, an unknown flag, an unreadable config file, a refused seed
  // password, and a retention of 10 or of a word.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--port", "70000"}, {"--port", "x"}, {"--port"}, {"--log-level", "loud"},
        {"--switch", "/p:boom"}, {"--bogus"}, {"--config", "/nonexistent/file.json"}, {"--seed-password", "abc"},
        {"--retention", "10"}, {"--retention", "week"}}) {
    // bad[0] names the option in the failure message.
    EXPECT_NE(parseCommandLine(bad).error, "") << bad[0];
  }
}

// zentu-sandbox run as a program on a free port, its output read line by line.
class Program {
 public:
  // If the pipe cannot be made, no process starts and out_ stays null, so line returns "" and port
  // returns 0.
  explicit Program(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return;
    args.insert(args.begin(), ZENTU_SANDBOX_PROGRAM);
    std::vector<char*> argv;
    // argv points into the buffers of args, which stay valid until execv replaces the child.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    // The child puts the pipe's write end on stdout; _exit(127) runs only if execv fails, and it
    // skips the destructors and stdio buffers copied from the parent.
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    // The parent closes its copy of the write end, so fgets sees end-of-file once the child's copy
    // closes; with the parent's copy left open the reader would block for ever.
    close(out[1]);
    out_ = fdopen(out[0], "r");
  }
  ~Program() {
    // A child that waitExit never reaped is killed and waited for, so no process outlives the
    // test.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_) fclose(out_);
  }
  // The next line of output ("" at the end).
  std::string line() {
    char buf[1024];
    // fgets keeps the newline, so a blank output line still reads as "\n"; only end-of-file or a
    // missing stream gives "". Lines longer than 1023 bytes arrive in pieces.
    return out_ && fgets(buf, sizeof buf, out_) ? std::string(buf) : std::string();
  }
  int port() {
    // Reads lines until one contains "(port " and parses the digits after it; stoi stops at the
    // first non-digit, so "(port 41234)" gives 41234. The lines read here are consumed, and 0
    // means the output ended first.
    for (std::string l = line(); !l.empty(); l = line()) {
      std::size_t at = l.find("(port ");
      if (at != std::string::npos) return std::stoi(l.substr(at + 6));
    }
    return 0;
  }
  void signal(int sig) { kill(pid_, sig); }
  // Waits up to `seconds` for the exit; the exit status, or -1 while still running.
  int waitExit(double seconds) {
    // The loop polls every 5 ms, and do-while makes at least one check even when seconds is 0.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        // A normal exit gives its own status and a death by signal gives 128 plus the signal
        // number, so SIGKILL gives 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
  }
  // Reads to end-of-file, so it blocks until the child closes its stdout.
  std::string rest() {
    std::string all;
    for (std::string l = line(); !l.empty(); l = line()) all += l;
    return all;
  }

 private:
  // This stays -1 unless fork succeeds; in the parent it is never 0, since the child either execs
  // or calls _exit.
  pid_t pid_ = -1;
  // Set once waitpid has reaped the child, so the destructor does not send a signal to a pid that
  // may have been reused.
  bool exited_ = false;
  FILE* out_ = nullptr;
};

TEST(Program, StopsAtOnceWithAnIdleKeptAliveConnection) {
  // Port 0 lets the system pick a free port, which the program prints and port() reads.
  Program p({"--port", "0", "--memory", "--no-seed"});
  int port = p.port();
  ASSERT_GT(port, 0);
  LoopbackClient idle(port);
  idle.send("GET /sdkapiv3/Agreement/xieyi HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  // Reading up to "</html>" takes in the whole page before the signal is sent, leaving the
  // kept-alive connection idle.
  ASSERT_NE(idle.receive("</html>").find("HTTP/1.1 200"), std::string::npos);
  // The connection stays open and idle: stopping must not wait for it.
  p.signal(SIGTERM);
  // Exit status 0 within half a second shows that shutdown does not wait for the idle connection.
  EXPECT_EQ(p.waitExit(0.5), 0);
  EXPECT_NE(p.rest().find("stopping"), std::string::npos);
  // An empty read shows that the server closed the socket instead of the read waiting for "never".
  EXPECT_EQ(idle.receive("never"), "");  // closed by the server
}

TEST(Program, ARunningRequestGetsItsGraceAndASecondSignalQuitsAtOnce) {
  // Each case gives how many SIGTERMs are sent, the exit status expected and whether the busy
  // request still gets its page.
  struct Case {
    const char* name;
    int signals;
    int exitStatus;
    bool replied;
  } cases[] = {
      {"a request shorter than the grace finishes", 1, 0, true},
      {"a second signal does not wait for it", 2, 130, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every request sleeps: 0.6 s (within the grace) in the first case, 30 s in the second.
    Program p({"--port", "0", "--memory", "--no-seed", "--switch", c.signals == 1 ? "*:delay:-1:0.6" : "*:delay:-1:30"});
    int port = p.port();
    ASSERT_GT(port, 0);
    LoopbackClient busy(port);
    busy.send("GET /sdkapiv3/Agreement/xieyi HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // The request is being handled: half a second lets a loaded machine read it, and the
    // 0.6 s request still ends well inside the second of grace that follows the signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    p.signal(SIGTERM);
    if (c.signals == 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      p.signal(SIGTERM);
    }
    // Two seconds is enough for the grace and the 0.6 s request; in the second case 130 must come
    // back long before the 30 s delay ends, and the busy client gets no reply.
    EXPECT_EQ(p.waitExit(2), c.exitStatus);
    EXPECT_EQ(busy.receive("</html>").find("HTTP/1.1 200") != std::string::npos, c.replied);
  }
}

TEST(Listener, APortInUseIsReportedClearly) {
  SandboxFixture f(Via::Http);
  // A second listener on the same sandbox tries the first one's port, so bind must fail with an
  // error that says the port is in use.
  HttpListener second(f.sandbox());
  std::string error;
  EXPECT_FALSE(second.bind(f.port(), &error));
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
}

}  // namespace
