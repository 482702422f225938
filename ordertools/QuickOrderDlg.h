#pragma once
// CQuickOrderDlg: the order a hotkey prepared, shown for a last look before the window that
// opened it sends it. The caller fills the fields, runs DoModal and, after IDOK, reads side,
// price, quantity, route, type, TIF letter and text, minutes, qualifier, MMID and display flag
// back and builds the order itself; the dialog sends nothing.
//
// The price and shares edits post their arrow-key messages (WM_EDIT_*, wParam 0 price,
// 1 quantity) here, and the dialog steps the value.
//
// OK refuses, with the dialog left open, a priced order type whose price is not above 0 and an
// MMID holding a character the order message cannot carry, besides the exchange's own range
// prompts.
//
// Threading: user-interface thread, like every dialog.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"
#include "shell/controls/OrderEdits.h"

class CQuickOrderDlg : public pf::Dialog {
public:
    enum { IDD = IDD_QUICK_ORDER };

    static constexpr double kMaxPrice = 99999999999.0;
    static constexpr int kMaxQuantity = 999999;
    static constexpr int kMaxMinutes = 99999;
    static constexpr int kMaxMmidChars = 4;

    explicit CQuickOrderDlg(pf::Wnd* parent = nullptr);

    int32_t m_priceMode = 0;         // 2 from the futures windows: quarter price steps
    int32_t m_dlgWidth = 0;          // from the creation rectangle
    int32_t m_dlgHeight = 0;
    int32_t m_dlgLeft = 0;
    int32_t m_dlgTop = 0;
    pf::Wnd* m_pOwnerFrame = nullptr;   // the frame of the window that opened the dialog
    char m_marketLetter = ' ';       // listing market: 'A', 'N', 'Q', 'U' or other
    char m_instrumentKind = 'S';     // 'S' stock, 'F' futures
    int32_t m_callerValue = 0;       // the caller's own; the dialog leaves it alone
    std::string m_route;
    std::string m_qualifier;         // "ANY", "AON"; empty for futures
    char m_tifLetter = 'D';          // 'D', 'M', 'G', 'I', 'S'
    std::string m_type;              // order type word
    char m_side = 'B';               // 'B', 'S', 'T'
    double m_priceAtOpen = 0.0;
    std::string m_tifText;           // "DAY", "MIN", "GTC", "IOC", "SEC"
    char m_displayFlag = 'N';        // 'N' normal, 'D' do not display, 'S' subscriber only
    std::string m_symbol;            // symbol key
    std::string m_mmid;
    int32_t m_minutes = 0;
    double m_price = 0.0;
    int32_t m_quantity = 0;

    // Order types that carry no price: the price edit is disabled for them.
    static bool IsMarketType(std::string_view type);
    // "US" keys without their code, others as "XX:SYM".
    static std::string SymbolDisplayText(std::string_view key);
    // The order types, time-in-force texts and qualifiers a stock order may use on a route.
    struct RouteLists {
        std::vector<std::string_view> types, tifs, qualifiers;
    };
    static RouteLists StockListsForRoute(std::string_view route);

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    int OnCreate(pf::CREATESTRUCT* cs) override;

    void OnSideChange();
    void OnRouteChange();
    void OnTypeChange();
    void OnTifChange();
    void OnPriceChange();
    pf::LRESULT OnEditStep(pf::WPARAM wParam, pf::LPARAM lParam);

private:
    void PlaceBelowOwner();
    void FillRouteList();
    // The type, TIF and qualifier lists for the current route, and the enabling that follows.
    void BuildListsForRoute();
    // Selects the entry equal to `value`, or the first one, which becomes the value.
    static void SelectOrFirst(pf::ComboBox& list, std::string& value);
    void ShowPrice(const char* format);
    const char* PriceFormat() const;
    void StepPrice(double step, const char* format);
    void StepQuantity(int step);
    bool IsFutures() const { return m_instrumentKind == 'F'; }

    pf::ComboBox m_sideList;
    pf::ComboBox m_routeList;
    pf::ComboBox m_typeList;
    pf::ComboBox m_tifList;
    pf::ComboBox m_qualifierList;
    pf::ComboBox m_displayList;
    CPriceEdit m_priceEdit;
    CSharesEdit m_sharesEdit;

    PF_DECLARE_MESSAGE_MAP()
};
