// Resource table: Books.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {

void RegisterBooks() {}

}  // namespace res
