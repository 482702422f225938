#pragma once
// Supplies the quote windows' kinds (document, frames and view of each), called once at start.
void RegisterQuoteKinds();
