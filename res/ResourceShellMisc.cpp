// Resource table: ShellMisc.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterShellMisc() {}

}  // namespace res
