// Resource table: Session.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterSession() {}

}  // namespace res
