#include "trademgr/TradeMngActivityLog.h"

#include "trademgr/TradeMngPaneCommon.h"

void CTradeMngActivityLog::OnInitialUpdate() {
    pf::View::OnInitialUpdate();
    ApplyStoredRowHeight(*this, kRow);
    m_bInitialised = true;
}

void CTradeMngActivityLog::OnDraw(pf::DC* dc) { DrawPaneCaption(*this, dc, "活動履歴"); }
