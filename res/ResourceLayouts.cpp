// Resource table: Layouts.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterLayouts() {}

}  // namespace res
