// The channel server's notice, start-up information and web pages
// (agreements, rules, the signed task page, the box page).
#include "common/Crypto.h"
#include "common/ValueHelpers.h"
#include "server/Html.h"
#include "server/Routes.h"
#include "server/Sandbox.h"
#include "server/Secrets.h"

namespace zentu::sandbox {

namespace {

// When the notice is off the reply is code 0 with a "no notice" message and no data; otherwise
// code 1 carries the notice's content, status and id.
Reply notice(Call& call) {
  NoticeSetting n = call.sandbox.notice();
  if (!n.enabled) return Reply::json({{"code", 0}, {"msg", "暂无公告"}});
  Value data = {{"content", n.content}, {"status", n.status}, {"id", n.id}};
  return Reply::json({{"code", 1}, {"msg", "成功"}, {"data", std::move(data)}});
}

// Only the update URL comes from the sandbox; every other field is a fixed string, numbers
// included.
Reply startupInfo(Call& call) {
  Value data = Value::object();
  data["url"] = call.sandbox.updateUrl();
  data["qq"] = "800000000";
  data["tel"] = "400-000-0000";
  data["ttbRate"] = "10";
  data["libaoShow"] = "1";
  return Reply::json({{"code", 1}, {"msg", "成功"}, {"data", std::move(data)}});
}

// The title is escaped for the heading, but paragraphs are inserted as given, so callers must
// escape any text they put into them.
Reply staticPage(const std::string& title, const std::string& paragraphs) {
  return Reply::html(htmlPage(title, "<h1>" + htmlEscape(title) + "</h1>" + paragraphs));
}

Reply antiAddiction(Call& call) {
  // The seconds are divided as a double and then truncated, so 3600 gives 60 and 90 gives 1.
  long long minutes = static_cast<long long>(call.sandbox.options().playLimitSeconds / 60);
  return staticPage("防沉迷系统详情",
                    "<p>未成年人账号及沙盒标记的账号每日累计游戏时间不超过 " + std::to_string(minutes) +
                        " 分钟，到达上限后将退出登录。</p><p>实名认证后按身份证出生日期判断是否成年。</p>");
}

// The signed task page: sign = MD5("username=U&appkey=K&logintime=T").
Reply taskPage(Call& call) {
  std::string user = call.param("username");
  std::string time = call.param("logintime");
  std::string expected =
      md5Hex("username=" + user + "&appkey=" + call.sandbox.options().webSignKey + "&logintime=" + time);
  // An empty username is refused even when the sign matches; either failure answers 403 with an
  // error page rather than the task list.
  if (user.empty() || !equalSecrets(expected, call.param("sign"))) {
    return Reply::html(htmlPage("签名错误", "<h1>签名错误</h1><p>页面签名校验失败。</p>"), 403);
  }
  return staticPage("任务", "<p>玩家 " + htmlEscape(user) + " 的任务：</p><ul><li>每日登录（已完成）</li>"
                                                                    "<li>创建角色</li><li>完成一次充值</li></ul>");
}

}  // namespace

// JSON routes use the channel coding and every page route uses Html.
void registerChannelInfoRoutes(Sandbox& sandbox) {
  Router& r = sandbox.router();
  r.add({channelPath("Sdkmsg/getmsg"), Coding::Channel, notice, "code", "msg"});
  r.add({channelPath("Service/getkefu"), Coding::Channel, startupInfo, "code", "msg"});
  // The lambda holds the router by reference only while routes are being registered; each handler
  // copies title and text, so they outlive this call.
  auto page = [&](std::string_view relative, std::string title, std::string text) {
    r.add({channelPath(relative), Coding::Html,
           [title, text](Call&) { return staticPage(title, "<p>" + htmlEscape(text) + "</p>"); }, "code", "msg"});
  };
  page("Agreement/xieyi", "用户协议", "这是沙盒服务器的用户协议示例页面，仅供接入测试使用。");
  page("User/yinsi", "隐私协议", "这是沙盒服务器的隐私协议示例页面，沙盒不会收集任何真实个人信息。");
  page("Agreement/tx", "用户头衔等级说明", "头衔等级随累计充值提升，示例页面。");
  page("Agreement/yz", "评论规则", "请文明评论，禁止发布广告与违法内容。");
  page("sdkservicesdk/sdk_kefu_index", "客服", "沙盒客服示例页面：工作时间 9:00-21:00，请描述您的问题。");
  r.add({channelPath("Agreement/Information2"), Coding::Html, antiAddiction, "code", "msg"});
  r.add({channelPath("Agreement/rw"), Coding::Html, taskPage, "code", "msg", {"sign"}});
  // This path is used as written, not built with channelPath like the others.
  r.add({"/cdcloud/welcome/box", Coding::Html,
         [](Call&) { return staticPage("游戏盒子", "<p>沙盒中的游戏盒子下载页面。</p>"); }, "code", "msg"});
}

}  // namespace zentu::sandbox
