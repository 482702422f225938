#pragma once
// Supplies the book windows' kinds (document, frames and view of each), called once at start.
void RegisterBookKinds();
