// Resource table: Account.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterAccount() {}

}  // namespace res
