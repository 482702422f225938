// Resource table: Engine.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterEngine() {}

}  // namespace res
