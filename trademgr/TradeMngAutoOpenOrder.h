#pragma once
// CTradeMngAutoOpenOrder: row 3 of the trade manager's four-row frame: the automatic orders the client holds (reserve remainders, trailing orders, alert orders).
// For now an empty pane under its caption; it takes its row height from the trade manager's
// document at its first update, so the frame keeps the stored layout.
//
// Threading: user-interface thread only.
#include "platform/ui/doc/View.h"

class CTradeMngAutoOpenOrder : public pf::View {
public:
    static constexpr int kRow = 3;
    CTradeMngAutoOpenOrder() = default;

    void OnInitialUpdate() override;
    void OnDraw(pf::DC* dc) override;
    bool IsInitialised() const { return m_bInitialised; }

private:
    bool m_bInitialised = false;
};
