// ZentuQuenorChannel: the host layer's binding of its channel seam
// (ZentuChannel) to the channel layer's facade, QuenorSDK. ZentuSDK uses it
// unless a game or a test binds another channel or registers a factory.
// Stateless; main-queue only, like both facades.
#pragma once

#include "host/ZentuChannel.h"

namespace zentu {

class ZentuQuenorChannel final : public ZentuChannel {
 public:
  void didFinishLaunching() override;
  void loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed) override;
  void LoginOut() override;
  void SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                 const std::string& roleLevel, const std::string& zoneId,
                                 const std::string& zoneName, const std::string& attach, RoleBlock block) override;
  void loadToPayVCWithroleid(const std::string& roleid, const std::string& money, const std::string& serverid,
                             const std::string& productName, const std::string& productDesc,
                             const std::string& sign, const std::string& attach, PaySuccess success,
                             PayFailure faild) override;
  bool application(Application* application, const std::string& handleOpenURL) override;
  bool application(Application* application, const std::string& openURL, const std::string& sourceApplication,
                   const Value& annotation) override;
  bool application(Application* application, const std::string& openURL, const Value& options) override;
  unsigned application(Application* application, ui::Window* supportedInterfaceOrientationsForWindow) override;
};

}  // namespace zentu
