// Resource table: Prints.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterPrints() {}

}  // namespace res
