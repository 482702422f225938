#pragma once
// Keeps a DC's objects, colours and modes for the length of one drawing call, so the pens,
// brushes and fonts made for it are gone when it returns.
#include "platform/gdi/DC.h"

class CDcState {
public:
    explicit CDcState(pf::DC& dc) : dc_(dc), level_(dc.SaveDC()) {}
    ~CDcState() { dc_.RestoreDC(level_); }
    CDcState(const CDcState&) = delete;
    CDcState& operator=(const CDcState&) = delete;

private:
    pf::DC& dc_;
    int level_;
};
