// Resource table: StockFeed.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterStockFeed() {}

}  // namespace res
