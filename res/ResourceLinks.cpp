// Resource table: Links.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterLinks() {}

}  // namespace res
