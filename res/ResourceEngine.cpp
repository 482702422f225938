// Resource table: Engine (the trade engine's messages).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

constexpr pf::StringEntry kStrings[] = {
    {IDS_ORDER_CHAIN_NOT_FOUND, "Order Detail Chainエラーを検索"},
};

}  // namespace

void RegisterEngine() { pf::RegisterStrings(kStrings); }

}  // namespace res
