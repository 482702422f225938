#include "trademgr/TradeMngAutoOpenOrder.h"

#include "trademgr/TradeMngPaneCommon.h"

void CTradeMngAutoOpenOrder::OnInitialUpdate() {
    pf::View::OnInitialUpdate();
    ApplyStoredRowHeight(*this, kRow);
    m_bInitialised = true;
}

void CTradeMngAutoOpenOrder::OnDraw(pf::DC* dc) { DrawPaneCaption(*this, dc, "自動注文"); }
