// Test doubles for the host layer: a scripted channel layer, a scripted
// publisher transport that decodes every request body, and a recorder of the
// five SDK notifications.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/BodyCoding.h"
#include "platform/HttpTransport.h"
#include "host/ZentuChannel.h"
#include "host/ZentuSDK.h"
#include "platform/Device.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

namespace zentu::hosttest {

// The channel layer as a script: records every call and keeps the callbacks
// so a test can answer them when it likes.
class ScriptedChannel : public ZentuChannel {
 public:
  struct RoleCall {
    std::vector<std::string> args;  // role id, name, level, zone id, zone name, attach
  };
  struct PayCall {
    std::string roleid, money, serverid, productName, productDesc, sign, attach;
    PaySuccess success;
    PayFailure failed;
  };

  int launches = 0;
  int logouts = 0;
  std::vector<std::pair<LoginSuccess, LoginFailure>> logins;
  std::vector<RoleCall> roles;
  std::vector<PayCall> pays;
  std::vector<std::string> urls;  // "handle:<url>", "source:<url>|<source>", "options:<url>"
  unsigned orientationMask = 0x1A;
  // Answered at once inside loadLoginViewResultSuccess (the channel's own refusal).
  std::optional<std::pair<int, std::string>> immediateLoginFailure;

  void didFinishLaunching() override { ++launches; }
  void loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed) override {
    logins.emplace_back(success, failed);
    if (immediateLoginFailure) failed(immediateLoginFailure->first, immediateLoginFailure->second);
  }
  void LoginOut() override { ++logouts; }
  void SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                                 const std::string& zoneId, const std::string& zoneName, const std::string& attach,
                                 RoleBlock block) override {
    roles.push_back({{roleId, roleName, roleLevel, zoneId, zoneName, attach}});
    if (block) block(1);
  }
  void loadToPayVCWithroleid(const std::string& roleid, const std::string& money, const std::string& serverid,
                             const std::string& productName, const std::string& productDesc, const std::string& sign,
                             const std::string& attach, PaySuccess success, PayFailure faild) override {
    pays.push_back({roleid, money, serverid, productName, productDesc, sign, attach, success, faild});
  }
  bool application(Application*, const std::string& url) override {
    urls.push_back("handle:" + url);
    return true;
  }
  bool application(Application*, const std::string& url, const std::string& source, const Value&) override {
    urls.push_back("source:" + url + "|" + source);
    return true;
  }
  bool application(Application*, const std::string& url, const Value&) override {
    urls.push_back("options:" + url);
    return true;
  }
  unsigned application(Application*, ui::Window*) override { return orientationMask; }

  // Completes the last login as the channel layer would.
  void succeedLogin(const std::string& loginTime = "1700000000", const std::string& user = "qn_player",
                    const std::string& sign = "chan-sign", const std::string& rz = "1") {
    logins.back().first(loginTime, user, sign, rz);
  }
  void failLogin(int code, const std::string& message) { logins.back().second(code, message); }
};

// One exchange the scripted transport saw.
struct SeenRequest {
  HttpRequest request;
  std::string path;
  std::optional<Value> params;  // the decoded body
};

// How the scripted publisher answers one request.
struct ScriptedReply {
  enum Kind { Coded, Raw, TransportFailure } kind = Coded;
  Value json = Value::object();  // Coded
  std::string raw;               // Raw body
  static ScriptedReply coded(Value v) { return {Coded, std::move(v), {}}; }
  static ScriptedReply garbage(std::string body = "not a coded body") { return {Raw, {}, std::move(body)}; }
  static ScriptedReply failure() { return {TransportFailure, {}, {}}; }
};

// A transport that answers from a script by path. Like the real ones, it runs
// the decode step before delivery and delivers on the main queue, never inside send().
class ScriptedTransport : public HttpTransport {
 public:
  std::vector<SeenRequest> seen;
  std::map<std::string, std::vector<ScriptedReply>> script;  // path -> replies, used in order (last repeats)

  void send(HttpRequest request, Completion completion, Decode decode) override {
    SeenRequest s;
    s.request = request;
    auto pathStart = request.url.find('/', request.url.find("://") + 3);
    s.path = pathStart == std::string::npos ? "/" : request.url.substr(pathStart);
    s.params = body::decode(request.body);
    seen.push_back(s);

    HttpResponse response;
    auto it = script.find(s.path);
    ScriptedReply reply = ScriptedReply::failure();
    if (it != script.end() && !it->second.empty()) {
      reply = it->second.front();
      if (it->second.size() > 1) it->second.erase(it->second.begin());
    }
    if (reply.kind == ScriptedReply::TransportFailure) {
      response.failed = true;
      response.errorCode = kHttpErrorCannotConnect;
      response.errorMessage = "Could not connect to the server.";
    } else {
      response.status = 200;
      response.body = reply.kind == ScriptedReply::Coded ? body::encode(reply.json) : reply.raw;
      if (decode) response.decoded = decode(response);
    }
    MainQueue::main().post([completion, response] { completion(response); });
  }

  std::vector<SeenRequest> forPath(const std::string& path) const {
    std::vector<SeenRequest> out;
    for (const auto& s : seen)
      if (s.path == path) out.push_back(s);
    return out;
  }
};

// Records the SDK's notifications in the order they arrive.
class NotificationLog {
 public:
  NotificationLog() {
    for (const char* name : {kZentuSDKNotiInitDidFinished, kZentuSDKNotiLogin, kZentuSDKNotiLogout,
                             kZentuSDKNotiRecharge, kZentuSDKNotiRealAuth}) {
      observers_.emplace_back(name, [this](const Notification& n) {
        names.push_back(n.name);
        payloads.push_back(n.userInfo);
        withObject.push_back(n.object != nullptr);
      });
    }
  }
  std::vector<std::string> names;
  std::vector<Value> payloads;
  std::vector<bool> withObject;
  void clear() {
    names.clear();
    payloads.clear();
    withObject.clear();
  }

 private:
  std::vector<ScopedObserver> observers_;
};

inline void setReachability(int status) { Device::current().mutableProfile().forcedReachability = status; }

}  // namespace zentu::hosttest
