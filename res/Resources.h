#pragma once
// The system's own resource tables.

namespace res {

// Registers every table of res/ with the resource mechanism. Called once at start-up by the
// program (tests call it too); later calls do nothing.
void RegisterAll();

// Each table file's registration, called by RegisterAll.
void RegisterFrameworkStrings();
void RegisterDemo();
void RegisterSession();
void RegisterAccount();
void RegisterShellMisc();
void RegisterOrders();
void RegisterBooks();
void RegisterPrints();
void RegisterHotkeys();
void RegisterOrderDialogsA();
void RegisterOrderDialogsB();
void RegisterEngine();
void RegisterFrame();
void RegisterLinks();
void RegisterLayouts();
void RegisterStockBox();
void RegisterStockFeed();
void RegisterStockOrders();
void RegisterStockHotkeys();

}  // namespace res
