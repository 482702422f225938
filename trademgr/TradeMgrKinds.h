#pragma once
// Supplies the trade manager's and the account manager's kinds (document, frames and view of
// each), called once at start.
void RegisterTradeMgrKinds();
