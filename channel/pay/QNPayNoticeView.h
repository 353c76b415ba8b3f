// QNPayNoticeView: the result box of the pay sheet ("支付成功" / "支付失败"),
// 280 x 170 points, corner radius 5, with two buttons: "返回游戏" (doCancel:,
// backGameBlock) and "去盒子领返利" (doGo:, jumpBoxBlock). Each block gets
// isSuccess. Main-queue only.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class Button;
class Label;
}  // namespace ui

class QNPayNoticeView : public ui::View {
 public:
  using Block = std::function<void(bool isSuccess)>;
  static constexpr double kWidth = 280;
  static constexpr double kHeight = 170;
  static constexpr const char* kBackGameTitle = "返回游戏";
  static constexpr const char* kBoxTitle = "去盒子领返利";

  QNPayNoticeView();

  bool isSuccess() const { return isSuccess_; }
  // Shows "支付成功" or "支付失败".
  void setIsSuccess(bool success);
  std::shared_ptr<ui::Label> statusL() const { return statusL_; }
  void setBackGameBlock(Block block) { backGameBlock_ = std::move(block); }
  void setJumpBoxBlock(Block block) { jumpBoxBlock_ = std::move(block); }

  void doCancel();
  void doGo();

 private:
  bool isSuccess_ = false;
  std::shared_ptr<ui::Label> statusL_;
  Block backGameBlock_;
  Block jumpBoxBlock_;
};

}  // namespace zentu
