/*
 * Builds the welfare tab as a QNSuPagerVC titled "福利" with four pages, each made at construction,
 * in the order welfare, activities, gift codes, server openings.
 */
#include "channel/center/QNSuWelfareVC.h"

#include "channel/center/QNArticleListVC.h"
#include "channel/center/QNGiftVC.h"
#include "channel/center/QNServerVC.h"
#include "channel/center/QNWelfareVC.h"

namespace zentu {

QNSuWelfareVC::QNSuWelfareVC()
    : QNSuPagerVC("福利", {{"福利", std::make_shared<QNWelfareVC>()},
                              {"活动", std::make_shared<QNActivityVC>()},
                              {"礼包", std::make_shared<QNGiftVC>()},
                              {"开服", std::make_shared<QNServerVC>()}}) {}

}  // namespace zentu
