#pragma once
// CExchangeRateTable: the exchange-rate table ("ExchangeRateTable" n ".exc"), a grid of the 49
// rates of g_ExchangeRates, one row per currency with its flag and code. It takes no server
// messages and has no worker; the grid is filled once, when the window opens, so rates read
// later show in a table opened after them.
//
// Threading: the user-interface thread only.
#include <memory>
#include <string>

#include "platform/gdi/Objects.h"
#include "platform/ui/controls/ImageList.h"
#include "quotes/ExchangeRateTableDoc.h"
#include "shell/controls/FormViewUpdateWnd.h"

namespace pf { class ListCtrl; }

class CExchangeRateTable : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "ExchangeRateTable";
    static constexpr int kFlagWidth = 30;
    static constexpr int kFlagHeight = 16;

    CExchangeRateTable();
    ~CExchangeRateTable() override;

    CExchangeRateTableDoc* GetRateDoc() const;
    // The grid (null before the form made it).
    pf::ListCtrl* List() const;
    bool IsInitialised() const { return m_bInitialised; }
    const pf::ImageList& Flags() const { return m_Flags; }

    // Seven rows: the code and flag of currency i, then "%.8f" of rate[i][j] in column j + 1.
    void FillRates();

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnSize(pf::UINT type, int cx, int cy) override;

private:
    void LayoutList();

    CExchangeRateTableDoc* m_pDoc = nullptr;
    pf::ImageList m_Flags;
    pf::Font m_Font;
    bool m_bInitialised = false;
};
