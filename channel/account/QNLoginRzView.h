// QNLoginRzView: the real-name form (legal name and national ID number) that
// the login card shows when the server asks for verification, and the user
// centre on demand. When verification is forced (loginData's isMustRZ) there
// is no close button and the commit button spans the row (rzBtnLeft 15);
// otherwise "暂不认证" lets the player skip (rzBtnLeft 157.5).
//
// Commit checks the name ("请输入姓名"), the number ("请输入身份证号") and the
// number's form and check digit, then sends both; success stores the new
// status, copies it into loginData, calls rzBlock and closes the form. The
// number is never logged or kept: the fields are emptied whenever the form
// leaves. Main-queue only.
#pragma once

#include <functional>
#include <memory>

#include "channel/core/QNLoginModels.h"
#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class Button;
class TextField;
}  // namespace ui
class QNReturnChain;

class QNLoginRzView : public ui::View {
 public:
  static constexpr double kWidth = 300;
  static constexpr double kHeight = 310;
  static std::shared_ptr<QNLoginRzView> create();

  bool isShowCover() const { return isShowCover_; }
  void setIsShowCover(bool on) { isShowCover_ = on; }
  // The login reply that asked for verification (shared with the login card,
  // which reads the copied status back). Decides whether the form can be skipped.
  virtual void setLoginData(std::shared_ptr<LoginResult> loginData);
  const std::shared_ptr<LoginResult>& loginData() const { return loginData_; }
  void setRzBlock(std::function<void()> block) { rzBlock_ = std::move(block); }
  void setGoToDetail(std::function<void()> block) { goToDetail_ = std::move(block); }
  void setGoToReceive(std::function<void(const std::string&)> block) { goToReceive_ = std::move(block); }

  void doCommit();
  virtual void doClose();
  void showDetail();
  void doReceive();

  double rzBtnLeft() const { return rzBtnLeft_; }
  std::shared_ptr<ui::TextField> nameF() const { return nameF_; }
  std::shared_ptr<ui::TextField> codeF() const { return codeF_; }
  std::shared_ptr<ui::Button> closeBtn() const { return closeBtn_; }
  std::shared_ptr<ui::Button> commitBtn() const { return commitBtn_; }
  void touchesBegan(const ui::Touches& touches) override;

 protected:
  void build();
  void setForced(bool forced);
  void clearFields();
  void leave();
  // After a verification the server accepted.
  virtual void committed();

  std::function<void()> rzBlock_;

 private:
  bool isShowCover_ = false;
  double rzBtnLeft_ = 157.5;
  std::shared_ptr<LoginResult> loginData_;
  std::function<void()> goToDetail_;
  std::function<void(const std::string&)> goToReceive_;
  std::shared_ptr<ui::TextField> nameF_, codeF_;
  std::shared_ptr<ui::Button> closeBtn_, commitBtn_;
  std::shared_ptr<QNReturnChain> chain_;
};

}  // namespace zentu
