// Resource table: StockBox.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterStockBox() {}

}  // namespace res
