#pragma once
// CTradeMngOpenOrder: row 1 of the trade manager's four-row frame: the open orders (the orders still working), with cancel-all and cancel-selected.
// For now an empty pane under its caption; it takes its row height from the trade manager's
// document at its first update, so the frame keeps the stored layout.
//
// Threading: user-interface thread only.
#include "platform/ui/doc/View.h"

class CTradeMngOpenOrder : public pf::View {
public:
    static constexpr int kRow = 1;
    CTradeMngOpenOrder() = default;

    void OnInitialUpdate() override;
    void OnDraw(pf::DC* dc) override;
    bool IsInitialised() const { return m_bInitialised; }

private:
    bool m_bInitialised = false;
};
