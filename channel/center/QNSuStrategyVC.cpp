#include "channel/center/QNSuStrategyVC.h"

#include "channel/center/QNArticleListVC.h"

namespace zentu {

QNSuStrategyVC::QNSuStrategyVC() : QNSuPagerVC("攻略", {{"攻略", std::make_shared<QNStrategyVC>()}}) {}

}  // namespace zentu
