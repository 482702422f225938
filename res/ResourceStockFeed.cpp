// Resource table: StockFeed (the stock box's market-data messages).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

constexpr pf::StringEntry kStrings[] = {
    {IDS_SYMBOL_NOT_FOUND, "シンボルが見つかりません."},
    {IDS_DATA_NOT_PERMITTED, "このシンボルのデータは許可されていません"},
};

}  // namespace

void RegisterStockFeed() { pf::RegisterStrings(kStrings); }

}  // namespace res
