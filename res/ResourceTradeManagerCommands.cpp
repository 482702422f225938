// Resource table: TradeManagerCommands.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterTradeManagerCommands() {
  // The first text takes the detail of the failure in its %s. The second has no placeholder and
  // ends in a colon to introduce the orders.
  static const pf::StringEntry kStrings[] = {
      {IDS_TM_EXPORT_FAILED, "トレードログをエクスポートできませんでした:\r\n%s"},
      {IDS_TM_SWITCH_DROPS_ORDERS, "口座切り替えで、次のクライアント保留オーダーは破棄されます:"},
  };
  pf::RegisterStrings(kStrings);
}

}  // namespace res
