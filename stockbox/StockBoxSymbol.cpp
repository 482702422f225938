// The stock box's symbol: entry, linked symbols, and the change with its subscription and
// requests (the stored symbol of a box opening takes the same change).
#include <cstdio>
#include <cstring>
#include <string>

#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "shell/WindowLinks.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxDoc.h"

namespace {

// The size test comes first, so an empty or one-character key gives false without reading past its
// end.
bool IsUsMarket(std::string_view key) { return key.size() >= 2 && key[0] == 'U' && key[1] == 'S'; }

}  // namespace

void CStockBox::SendSymbolRequest(const char* head, std::string_view symbol) {
    if (auto frame = ComposeFrame(head, {symbol})) SendFrameToServer(*frame, kTargetMain);
}

// An empty key passes here. Callers that need a real symbol rule it out themselves: SetSymbol and
// ReceiveLinkedSymbol through IsUsMarket, ChangeSymbol by its first test.
bool CStockBox::IsUsableSymbolKey(std::string_view key) {
    return key.empty() || IsSubscribableSymbol(key);
}

// The mask is worked out from the settings at each call. GiveUpSymbol removes with the mask of
// that moment, so a setting that alters it while a symbol is subscribed must be followed by
// SetMask, as OnTimeAndSalesSettings does.
uint32_t CStockBox::SubscriptionMask() const {
    const CStockBoxSettings& s = m_Settings;
    uint32_t mask = kSubLevel1;
    // Three settings share the Level II bit: with tsShowLevel2 off and bookNasdaqL2 on it stays
    // set.
    if (s.bookNasdaqL1 != 0 || s.bookNasdaqL2 != 0 || s.tsShowLevel2 != 0) mask |= kSubLevel2;
    if (s.bookInet != 0) mask |= kSubIsldBook;
    if (s.bookArca != 0) mask |= kSubArcaBook;
    if (s.bookInca != 0) mask |= kSubIncaBook;
    if (s.bookNyse != 0) mask |= kSubNyseBook;
    return mask;
}

void CStockBox::SendSymbolRequests() {
    const std::string_view sym = m_szSymbol;
    const CStockBoxSettings& s = m_Settings;
    SendSymbolRequest("A,1,0,", sym);
    SendSymbolRequest("A,2,0,", sym);
    if (s.bookArca != 0) SendSymbolRequest("A,4,1,", sym);
    if (s.bookInet != 0) SendSymbolRequest("A,3,1,", sym);
    if (s.bookNyse != 0) SendSymbolRequest("A,7,1,", sym);
    if (s.bookInca != 0) SendSymbolRequest("A,5,1,", sym);
    // A hidden pane asks for no prints; OnHideTimeAndSales sends this request when the pane is
    // shown again.
    if (s.hideTimeSales == 0) SendSymbolRequest("T0", sym);
}

// An empty old key has no subscription to remove, but the pane's rows are cleared all the same.
void CStockBox::GiveUpSymbol(const std::string& oldKey) {
    if (!oldKey.empty()) g_MainSubscriptions.Remove(oldKey, this, SubscriptionMask());
    m_TimeSales.ClearRows();
}

int32_t CStockBox::SetSymbol(const char* symbolKey, int32_t) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    if (!IsUsMarket(key) || !IsUsableSymbolKey(key)) return 0;
    // The old key is given up while m_strEditKey still holds it. Entering the same key again
    // therefore removes its subscription and adds it anew.
    if (!m_strEditKey.empty()) GiveUpSymbol(m_strEditKey);
    UpdateLinkSymbol(this, key.c_str());
    m_bLinkBroadcastDue.store(1);
    ChangeSymbol(key.c_str(), true);
    m_strEditKey = key;
    return 1;
}

void CStockBox::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    const std::string key = symbolKey != nullptr ? symbolKey : "";
    // A key equal to the box's own is dropped, so a symbol that comes round the group again
    // changes nothing. A bare "US" would pass IsUsMarket but fails the length test.
    if (instrumentType != 0 || key == m_strEditKey || key.size() < 3 || !IsUsMarket(key)) return;
    if (!IsUsableSymbolKey(key)) return;
    GiveUpSymbol(m_strEditKey);
    m_strEditKey.clear();
    ChangeSymbol(key.c_str(), false);
    m_SymbolEdit.ShowAllSelected(DisplayLinkedSymbol(key));
    m_strEditKey = key;
    // A symbol that came from the group is not sent back to it.
    UpdateLinkSymbol(this, key.c_str());
}

void CStockBox::ChangeSymbol(const char* symbolKey) { ChangeSymbol(symbolKey, true); }

void CStockBox::ChangeSymbol(const char* symbolKey, bool userEntered) {
    if (symbolKey == nullptr || symbolKey[0] == '\0') return;
    const std::string key = symbolKey;
    if (!IsUsableSymbolKey(key)) return;
    CStockBoxDoc* doc = GetStockDoc();
    CStockBoxSettings& s = m_Settings;
    if (doc != nullptr) {
        doc->SetSymbol(key.c_str());
        // These are read after the document has taken the new symbol; without a document the
        // settings keep their values.
        CopyBoxText(s.route, doc->GetRoute());
        CopyBoxText(s.qualifier, doc->GetQualifier());
        CopyBoxText(s.orderType, doc->GetOrderType());
        CopyBoxText(s.tif, doc->GetTif());
        s.tifPeriod = doc->GetTifPeriod();
    }
    SetEditInt(m_TifPeriodEdit, s.tifPeriod);

    m_Feed.ResetForSymbolChange(userEntered, key);
    m_nLastOrderRef = -1;
    m_strServerOrderId.clear();
    m_strStatusText.clear();
    m_StatusEdit.SetWindowText("");
    m_dLastPrice = 0.0;
    m_cListingExchange = ' ';
    m_crStatus = pf::RGB(0, 0, 0);
    m_brBidCaption.color = pf::RGB(255, 0, 0);
    for (pf::Static& total : m_LevelTotals) total.SetWindowText("0");

    CopyBoxText(m_szSymbol, key);
    CopyBoxText(s.symbol, key);
    // m_szSymbol must hold the new key by now, since SendSymbolRequests reads it. The reset above
    // runs first so that it cannot wipe data of the new symbol.
    g_MainSubscriptions.Add(key, this, SubscriptionMask());
    SendSymbolRequests();

    // Until the first complete Level I sets the route rules, no order can go out.
    for (pf::Wnd* b : {static_cast<pf::Wnd*>(&m_BuyButton), static_cast<pf::Wnd*>(&m_SellButton),
                       static_cast<pf::Wnd*>(&m_CancelButton), static_cast<pf::Wnd*>(&m_ShortButton),
                       static_cast<pf::Wnd*>(&m_ReserveButton), static_cast<pf::Wnd*>(&m_StopButton)})
        if (b->GetSafeHwnd()) b->EnableWindow(false);
}
