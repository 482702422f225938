#pragma once
// Supplies the "Stocks" window kind: the stock box document, its frames and the box.
void RegisterStockBoxKind();
