#pragma once
// CExchangeRateConverter: the currency converter ("ExRateConverter" n ".exr"): two lists of the
// seven currencies (from, to), the amount, the rate and the result. It takes no server
// messages and has no worker; each conversion reads g_ExchangeRates as it is then.
//
// Threading: the user-interface thread only.
#include <array>
#include <string>

#include "platform/ui/Types.h"
#include "quotes/ExchangeRateConverterDoc.h"
#include "shell/controls/FormViewUpdateWnd.h"

class CExchangeRateConverter : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "ExRateConverter";
    static constexpr int kAmountChars = 30;   // the amount text read

    struct Placement {
        pf::UINT id;
        pf::RECT rect;   // left, top, right, bottom in client pixels
    };
    static constexpr int kControls = 13;
    // Where each control goes in a client area of width w and height h.
    static std::array<Placement, kControls> LayoutTable(int w, int h);

    CExchangeRateConverter();
    ~CExchangeRateConverter() override;

    CExchangeRateConverterDoc* GetConverterDoc() const;
    bool IsInitialised() const { return m_bInitialised; }

    // Both lists get the seven codes; from USD to the base currency, amount "1.00".
    void FillCurrencies();
    // rate[target][source] into the rate edit, amount x rate into the result ("%.7f" each).
    void Convert();
    void LayoutControls();

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnSize(pf::UINT type, int cx, int cy) override;

private:
    CExchangeRateConverterDoc* m_pDoc = nullptr;
    bool m_bInitialised = false;
};
