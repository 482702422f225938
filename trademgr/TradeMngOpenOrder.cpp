#include "trademgr/TradeMngOpenOrder.h"

#include "trademgr/TradeMngPaneCommon.h"

void CTradeMngOpenOrder::OnInitialUpdate() {
    pf::View::OnInitialUpdate();
    ApplyStoredRowHeight(*this, kRow);
    m_bInitialised = true;
}

void CTradeMngOpenOrder::OnDraw(pf::DC* dc) { DrawPaneCaption(*this, dc, "オープンオーダー"); }
