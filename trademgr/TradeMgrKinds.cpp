#include "trademgr/TradeMgrKinds.h"

void RegisterTradeMgrKinds() {}
