// Resource table: Orders.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterOrders() {}

}  // namespace res
