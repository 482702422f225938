#pragma once
// The stock box's order defaults: CTradePropertySheet with its one page CTradeGeneralPage
// (default quantity and step, price base and offset, route with its order types, qualifiers
// and time in force, arrow-key price steps, short sales on a downtick, price level width).
// The caller fills the page's fields, runs the sheet and reads them back after IDOK.
//
// Threading: user-interface thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "res/ResourceIds.h"

class CAccountRecord;

class CTradeGeneralPage : public pf::PropertyPage {
public:
    enum { IDD = IDD_TRADE_GENERAL };

    static constexpr int kMaxLevelWidth = 99999;
    static constexpr double kMaxBidOffset = 999999.0;

    CTradeGeneralPage();

    int32_t m_levelWidth = 0;        // cents
    char m_marketLetter = ' ';       // the caller's; the page does not use it
    int32_t m_shortMode = 0;         // 0 refuse short sales on a downtick, 1 place at bid + offset
    std::string m_tradeType;         // "CASH" or "MARGIN", from the account
    std::string m_tifText;           // "DAY", "MIN", "IOC", "SEC"
    std::string m_priceBase;         // "Last", "Bid", "Ask", "Null"
    int32_t m_closingFlag = 0;       // 0 "Default", 1 "Default or Closing Position"
    std::string m_route;
    std::string m_qualifier;
    std::string m_type;
    double m_downStep = 0.0;
    double m_leftStep = 0.0;
    double m_rightStep = 0.0;
    double m_upStep = 0.0;
    double m_priceOffset = 0.0;
    int32_t m_defaultQty = 0;
    int32_t m_qtyStep = 0;
    int32_t m_minutes = 0;
    double m_bidOffset = 0.0;
    int32_t m_levelWidthEdit = 0;

    // The account whose type sets the trade type (the trade engine's record); null leaves the
    // trade type as the caller set it.
    const CAccountRecord* m_pAccount = nullptr;

    // The routes the page offers, in order.
    static const std::vector<std::string_view>& Routes();
    struct RouteLists {
        std::vector<std::string_view> types, tifs, qualifiers;
    };
    static RouteLists ListsForRoute(std::string_view route);

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnApply() override;

    void OnPriceBaseChange();
    void OnRouteChange();
    void OnQualifierChange();
    void OnTypeChange();
    void OnTradeTypeChange();
    void OnTifChange();
    void OnShortRadio();
    void OnBidOffsetChange();

private:
    void BuildListsForRoute();
    void ShowShortMode();
    static void SelectOrFirst(pf::ComboBox& list, std::string& value);

    pf::ComboBox m_qtyModeList;
    pf::ComboBox m_tradeTypeList;
    pf::ComboBox m_typeList;
    pf::ComboBox m_tifList;
    pf::ComboBox m_routeList;
    pf::ComboBox m_qualifierList;
    pf::ComboBox m_priceBaseList;

    PF_DECLARE_MESSAGE_MAP()
};

class CTradePropertySheet : public pf::PropertySheet {
public:
    explicit CTradePropertySheet(std::string caption, pf::Wnd* parent = nullptr, pf::UINT selectPage = 0);

    CTradeGeneralPage m_generalPage;
};
