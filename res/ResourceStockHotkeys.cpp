// Resource table: StockHotkeys (the stock box's hotkey orders).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

constexpr pf::StringEntry kStrings[] = {
    {IDS_ROUTE_NOT_AVAILABLE, "ルート利用不可"},
    {IDS_NO_DIRECT_ECN, " Direct ECNルート利用不可"},
    {IDS_NO_LEVEL2_ROW, " Level2 を見ることができません."},
    {IDS_NO_SCAN_ROUTE, " Scan Direct Routeを利用できません."},
    {IDS_HK_BAD_TEMPLATE, "ホットキーの設定が不完全です (価格基準または数量)"},
};

}  // namespace

void RegisterStockHotkeys() { pf::RegisterStrings(kStrings); }

}  // namespace res
