// Resource table: Frame.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterFrame() {}

}  // namespace res
