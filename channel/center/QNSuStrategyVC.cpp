/*
 * Builds the "攻略" pager with two pages: QNStrategyVC under "攻略" and QNPingVC under "评论".
 */
#include "channel/center/QNSuStrategyVC.h"

#include "channel/center/QNArticleListVC.h"
#include "channel/center/QNPingVC.h"

namespace zentu {

QNSuStrategyVC::QNSuStrategyVC()
    : QNSuPagerVC("攻略", {{"攻略", std::make_shared<QNStrategyVC>()}, {"评论", std::make_shared<QNPingVC>()}}) {}

}  // namespace zentu
