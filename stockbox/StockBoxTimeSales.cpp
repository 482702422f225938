// The stock box's time-and-sales pane: columns, colours and filters from the document, and the
// pane's four commands.
#include <algorithm>
#include <string>
#include <vector>

#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/doc/Frame.h"
#include "quotes/ColumnChooserDlg.h"
#include "quotes/TickerSettingsDlg.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxDoc.h"

namespace {

// ApplyStoredTimeSalesOrder takes this as the exact length of a valid column order, so it must
// match the columns SetupTimeSales inserts.
constexpr int kTsColumns = 6;   // the hidden key column and the five shown ones

// The list column of a document column (the list has the key column first).
int ListColumn(int docColumn) { return docColumn + 1; }

}  // namespace

// Copies the pane's filters and column switches from the document into m_Settings, which the rest
// of the pane's code reads. Without a document the settings stay as they are. Nothing is applied
// to the list here; that is left to the Apply methods.
void CStockBox::LoadTimeSalesSettings() {
    CStockBoxDoc* doc = GetStockDoc();
    if (doc == nullptr) return;
    CStockBoxSettings& s = m_Settings;
    s.tsShowLevel2 = doc->GetShowLevel2Quotes();
    s.tsShowLevel1 = doc->GetShowLevel1Quotes();
    s.tsShowTrades = doc->GetShowTrades();
    s.tsShowBids = doc->GetShowBids();
    s.tsShowAsks = doc->GetShowAsks();
    s.tsMmidAll = doc->GetMmidMode(CStockBoxDoc::MmidAll);
    s.tsMmidEcnOnly = doc->GetMmidMode(CStockBoxDoc::MmidEcnOnly);
    s.tsMmidAllButEcn = doc->GetMmidMode(CStockBoxDoc::MmidNoEcn);
    s.tsMmidOne = doc->GetMmidMode(CStockBoxDoc::MmidOne);
    CopyBoxText(s.tsMmid, doc->GetOneMmid());
    s.tsMinSize = doc->GetTsMinimumSize();
    s.tsColPrice = doc->GetTsColumnSwitch(CStockBoxDoc::TsPrice);
    s.tsColVolume = doc->GetTsColumnSwitch(CStockBoxDoc::TsVolume);
    s.tsColTime = doc->GetTsColumnSwitch(CStockBoxDoc::TsTime);
    s.tsColExchange = doc->GetTsColumnSwitch(CStockBoxDoc::TsExchange);
    s.tsColMmid = doc->GetTsColumnSwitch(CStockBoxDoc::TsMmid);
}

// Maps a document column to its switch in the settings. Zero means hidden, and a column number
// outside the five cases counts as hidden too.
int CStockBox::TsColumnShown(int docColumn) const {
    const CStockBoxSettings& s = m_Settings;
    switch (docColumn) {
        case CStockBoxDoc::TsPrice: return s.tsColPrice;
        case CStockBoxDoc::TsVolume: return s.tsColVolume;
        case CStockBoxDoc::TsTime: return s.tsColTime;
        case CStockBoxDoc::TsMmid: return s.tsColMmid;
        case CStockBoxDoc::TsExchange: return s.tsColExchange;
        default: return 0;
    }
}

// The colours and the price step have no copy in m_Settings: they go straight from the document to
// the list. A changed colour must therefore be in the document before this is called.
void CStockBox::ApplyTimeSalesColors() {
    CStockBoxDoc* doc = GetStockDoc();
    if (doc == nullptr) return;
    m_TimeSales.SetBelowBidColor(doc->GetTsColor(CStockBoxDoc::TsBelowBid));
    m_TimeSales.SetAtBidColor(doc->GetTsColor(CStockBoxDoc::TsAtBid));
    m_TimeSales.SetAtAskColor(doc->GetTsColor(CStockBoxDoc::TsAtAsk));
    m_TimeSales.SetAboveAskColor(doc->GetTsColor(CStockBoxDoc::TsAboveAsk));
    m_TimeSales.SetBetweenColor(doc->GetTsColor(CStockBoxDoc::TsBetween));
    m_TimeSales.SetLevel1BidColor(doc->GetTsColor(CStockBoxDoc::TsLevel1Bid));
    m_TimeSales.SetLevel1AskColor(doc->GetTsColor(CStockBoxDoc::TsLevel1Ask));
    m_TimeSales.SetLevel2BidColor(doc->GetTsColor(CStockBoxDoc::TsLevel2Bid));
    m_TimeSales.SetLevel2AskColor(doc->GetTsColor(CStockBoxDoc::TsLevel2Ask));
    m_TimeSales.SetPriceStep(doc->GetTsPriceStepFilter());
}

// A hidden column stays in the list at width 0 instead of being deleted, so list indexes stay
// fixed and document column c is found at c + 1 whatever is shown. The list also gets the switches
// themselves through the SetShow calls.
void CStockBox::ApplyTimeSalesColumnWidths() {
    CStockBoxDoc* doc = GetStockDoc();
    const CStockBoxSettings& s = m_Settings;
    for (int c = 0; c < CStockBoxDoc::TsColumnCount; ++c) {
        const int width = doc != nullptr ? doc->GetTsColumnWidth(c) : 0;
        m_TimeSales.SetColumnWidth(ListColumn(c), TsColumnShown(c) != 0 ? width : 0);
    }
    m_TimeSales.SetShowPrice(s.tsColPrice);
    m_TimeSales.SetShowVolume(s.tsColVolume);
    m_TimeSales.SetShowTime(s.tsColTime);
    m_TimeSales.SetShowMmid(s.tsColMmid);
    m_TimeSales.SetShowExchange(s.tsColExchange);
}

// Builds the pane's columns from nothing, so it can be run again on a list that already has some.
// It does nothing until the list has its window. Widths, hidden columns and colours are settled at
// the end by the two Apply methods.
void CStockBox::SetupTimeSales() {
    CStockBoxDoc* doc = GetStockDoc();
    if (!m_TimeSales.GetSafeHwnd()) return;
    // The header drag style lets the user rearrange the columns; StoreTimeSalesOrder and
    // ApplyStoredTimeSalesOrder carry that arrangement to and from the document.
    m_TimeSales.SetExtendedStyle(m_TimeSales.GetExtendedStyle() | pf::LVS_EX_HEADERDRAGDROP);
    while (m_TimeSales.GetHeaderCtrl()->GetItemCount() > 0) m_TimeSales.DeleteColumn(0);
    auto width = [doc](int c) { return doc != nullptr ? doc->GetTsColumnWidth(c) : 60; };
    // The key column takes index 0 at width 0, which keeps it out of sight and is why ListColumn
    // adds 1.
    m_TimeSales.InsertColumn(0, "refrence", pf::LVCFMT_LEFT, 0);
    m_TimeSales.InsertColumn(1, "Price", pf::LVCFMT_RIGHT, width(CStockBoxDoc::TsPrice));
    m_TimeSales.InsertColumn(2, "Volume", pf::LVCFMT_RIGHT, width(CStockBoxDoc::TsVolume));
    m_TimeSales.InsertColumn(3, "Time", pf::LVCFMT_LEFT, width(CStockBoxDoc::TsTime));
    m_TimeSales.InsertColumn(4, "Mmid", pf::LVCFMT_LEFT, width(CStockBoxDoc::TsMmid));
    m_TimeSales.InsertColumn(5, "Exchange", pf::LVCFMT_LEFT, width(CStockBoxDoc::TsExchange));
    m_TimeSales.SetBkColor(pf::RGB(0, 0, 0));
    m_TimeSales.ClearRows();
    ApplyTimeSalesColumnWidths();
    ApplyTimeSalesColors();
    // The black set above stands when there is no document; otherwise the stored background
    // replaces it.
    if (doc != nullptr) {
        m_TimeSales.SetBkColor(doc->GetTsBackground());
        m_TimeSales.SetBackColor(doc->GetTsBackground());
    }
}

// Starts from the list's current order and overwrites it with the stored entries, then sets it if
// the result is valid. It needs the columns in place: a list with any other number than kTsColumns
// is left alone.
void CStockBox::ApplyStoredTimeSalesOrder() {
    CStockBoxDoc* doc = GetStockDoc();
    if (doc == nullptr || !m_TimeSales.GetSafeHwnd()) return;
    std::vector<int> order = m_TimeSales.GetColumnOrderArray();
    if (order.size() != static_cast<size_t>(kTsColumns)) return;
    // The double bound keeps the index inside both the list's order and the document's entries.
    // Positions past the document's entries would keep the list's own value and still go through
    // the check below.
    for (size_t i = 0; i < order.size() && i < static_cast<size_t>(CStockBoxDoc::kTsOrderEntries); ++i)
        order[i] = doc->GetTsColumnOrder(static_cast<int>(i));
    // A stored order that is not an arrangement of the list's columns keeps the list's own.
    std::vector<int> sorted = order;
    // Sorting turns the check into a comparison with 0 to 5. The order 0, 2, 1, 3, 4, 5 sorts to
    // exactly that and is used; 0, 1, 1, 3, 4, 5 has a 1 at position 2 and is refused, as is any
    // number out of range.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < kTsColumns; ++i)
        if (sorted[static_cast<size_t>(i)] != i) return;
    m_TimeSales.SetColumnOrderArray(order);
}

// The order includes the key column, so the stored entries are list column numbers and not
// document columns. Entries beyond kTsOrderEntries are not stored.
void CStockBox::StoreTimeSalesOrder() {
    CStockBoxDoc* doc = GetStockDoc();
    if (doc == nullptr) return;
    const std::vector<int> order = m_TimeSales.GetColumnOrderArray();
    for (size_t i = 0; i < order.size() && i < static_cast<size_t>(CStockBoxDoc::kTsOrderEntries); ++i)
        doc->SetTsColumnOrder(static_cast<int>(i), order[i]);
}

// Hidden columns are skipped because their list width is 0. Storing that would lose the real
// width, and the column would come back with no width when switched on again.
void CStockBox::StoreTimeSalesWidths() {
    CStockBoxDoc* doc = GetStockDoc();
    if (doc == nullptr) return;
    for (int c = 0; c < CStockBoxDoc::TsColumnCount; ++c)
        if (TsColumnShown(c) != 0) doc->SetTsColumnWidth(c, m_TimeSales.GetColumnWidth(ListColumn(c)));
}

// ---------------------------------------------------------------- commands

void CStockBox::OnTimeAndSalesBackColor() {
    pf::ColorDialog dlg(pf::RGB(0, 0, 0), pf::CC_RGBINIT, GetParentFrame());
    // Cancel leaves before the document or the list is touched.
    if (dlg.DoModal() != pf::IDOK) return;
    const pf::COLORREF c = dlg.GetColor();
    if (CStockBoxDoc* doc = GetStockDoc()) doc->SetTsBackground(c);
    m_TimeSales.SetBkColor(c);
    m_TimeSales.SetBackColor(c);
    Invalidate();
}

// Fills the dialog from the settings and the document, and on OK takes the choices back in a fixed
// order: settings first, then the subscription worked out from them, then the document, then the
// list and the feed. Cancel returns before anything is written.
void CStockBox::OnTimeAndSalesSettings() {
    CStockBoxDoc* doc = GetStockDoc();
    CStockBoxSettings& s = m_Settings;
    CTickerSettingsDlg dlg(GetParentFrame());
    dlg.m_level2Choices = 0;   // the box's pane: no Level 1/2 choice, no MMID filter
    // Without a document the dialog starts with a price step of 1.
    dlg.m_priceStep = doc != nullptr ? doc->GetTsPriceStepFilter() : 1;
    dlg.m_showBids = s.tsShowBids;
    dlg.m_showAsks = s.tsShowAsks;
    dlg.m_showTrades = s.tsShowTrades;
    dlg.m_level1 = s.tsShowLevel1;
    dlg.m_level2 = s.tsShowLevel2;
    dlg.m_mmidAll = s.tsMmidAll;
    dlg.m_mmidEcnOnly = s.tsMmidEcnOnly;
    dlg.m_mmidExceptEcn = s.tsMmidAllButEcn;
    dlg.m_mmidOne = s.tsMmidOne;
    dlg.m_mmidText = s.tsMmid;
    dlg.m_minSize = s.tsMinSize;
    if (doc != nullptr) {
        dlg.m_colorBelowBid = doc->GetTsColor(CStockBoxDoc::TsBelowBid);
        dlg.m_colorAtBid = doc->GetTsColor(CStockBoxDoc::TsAtBid);
        dlg.m_colorAtAsk = doc->GetTsColor(CStockBoxDoc::TsAtAsk);
        dlg.m_colorAboveAsk = doc->GetTsColor(CStockBoxDoc::TsAboveAsk);
        dlg.m_colorBetween = doc->GetTsColor(CStockBoxDoc::TsBetween);
        dlg.m_colorLevel1Bid = doc->GetTsColor(CStockBoxDoc::TsLevel1Bid);
        dlg.m_colorLevel1Ask = doc->GetTsColor(CStockBoxDoc::TsLevel1Ask);
        dlg.m_colorLevel2Bid = doc->GetTsColor(CStockBoxDoc::TsLevel2Bid);
        dlg.m_colorLevel2Ask = doc->GetTsColor(CStockBoxDoc::TsLevel2Ask);
    }
    if (dlg.DoModal() != pf::IDOK) return;

    // The old Level II switch is read from the document, which is not updated until further down.
    // It has to be saved here because the settings are overwritten next and the requests below
    // compare old with new.
    const int wasLevel2 = doc != nullptr ? doc->GetShowLevel2Quotes() : s.tsShowLevel2;
    s.tsShowBids = dlg.m_showBids;
    s.tsShowAsks = dlg.m_showAsks;
    s.tsShowTrades = dlg.m_showTrades;
    s.tsShowLevel1 = dlg.m_level1;
    s.tsShowLevel2 = dlg.m_level2;
    s.tsMmidAll = dlg.m_mmidAll;
    s.tsMmidEcnOnly = dlg.m_mmidEcnOnly;
    s.tsMmidAllButEcn = dlg.m_mmidExceptEcn;
    s.tsMmidOne = dlg.m_mmidOne;
    CopyBoxText(s.tsMmid, dlg.m_mmidText);
    s.tsMinSize = dlg.m_minSize;

    const std::string_view sym = m_szSymbol;
    if (!sym.empty()) {
        // The mask is replaced before HasMask is asked, so that the box's own former mask no
        // longer counts. If the pane's switch goes from 1 to 0 while bookNasdaqL2 is on, the new
        // mask still has the Level II bit, and the stop request must not cut off the book.
        g_MainSubscriptions.SetMask(sym, this, SubscriptionMask());
        // A request goes out when the switch really changes; pressing OK with the same choice
        // sends nothing.
        if (wasLevel2 == 0 && s.tsShowLevel2 != 0) SendSymbolRequest("A,2,1,", sym);
        if (wasLevel2 != 0 && s.tsShowLevel2 == 0 && !g_MainSubscriptions.HasMask(sym, kSubLevel2))
            SendSymbolRequest("D,2,1,", sym);
    }

    // The colours and the price step reach the list by way of the document, so they must be stored
    // before ApplyTimeSalesColors below.
    if (doc != nullptr) {
        doc->SetTsColor(CStockBoxDoc::TsBelowBid, dlg.m_colorBelowBid);
        doc->SetTsColor(CStockBoxDoc::TsAtBid, dlg.m_colorAtBid);
        doc->SetTsColor(CStockBoxDoc::TsAtAsk, dlg.m_colorAtAsk);
        doc->SetTsColor(CStockBoxDoc::TsAboveAsk, dlg.m_colorAboveAsk);
        doc->SetTsColor(CStockBoxDoc::TsBetween, dlg.m_colorBetween);
        doc->SetTsColor(CStockBoxDoc::TsLevel1Bid, dlg.m_colorLevel1Bid);
        doc->SetTsColor(CStockBoxDoc::TsLevel1Ask, dlg.m_colorLevel1Ask);
        doc->SetTsColor(CStockBoxDoc::TsLevel2Bid, dlg.m_colorLevel2Bid);
        doc->SetTsColor(CStockBoxDoc::TsLevel2Ask, dlg.m_colorLevel2Ask);
        doc->SetTsPriceStepFilter(dlg.m_priceStep);
        doc->SetShowBids(s.tsShowBids);
        doc->SetShowAsks(s.tsShowAsks);
        doc->SetShowTrades(s.tsShowTrades);
        doc->SetShowLevel1Quotes(s.tsShowLevel1);
        doc->SetShowLevel2Quotes(s.tsShowLevel2);
        doc->SetMmidMode(CStockBoxDoc::MmidAll, s.tsMmidAll);
        doc->SetMmidMode(CStockBoxDoc::MmidEcnOnly, s.tsMmidEcnOnly);
        doc->SetMmidMode(CStockBoxDoc::MmidNoEcn, s.tsMmidAllButEcn);
        doc->SetMmidMode(CStockBoxDoc::MmidOne, s.tsMmidOne);
        doc->SetOneMmid(s.tsMmid);
        doc->SetTsMinimumSize(s.tsMinSize);
    }
    ApplyTimeSalesColors();
    SyncFeedOptions();
}

// Works like the settings command, but needs no subscription or feed change: switching a column
// alters the view and not the data asked for.
void CStockBox::OnTimeAndSalesColumns() {
    CStockBoxDoc* doc = GetStockDoc();
    CStockBoxSettings& s = m_Settings;
    CColumnChooserDlg dlg(GetParentFrame());
    dlg.m_mode = 0;
    dlg.m_showPrice = s.tsColPrice;
    dlg.m_showVolume = s.tsColVolume;
    dlg.m_showTime = s.tsColTime;
    dlg.m_showExchange = s.tsColExchange;
    dlg.m_showMmid = s.tsColMmid;
    if (dlg.DoModal() != pf::IDOK) return;
    s.tsColPrice = dlg.m_showPrice;
    s.tsColVolume = dlg.m_showVolume;
    s.tsColTime = dlg.m_showTime;
    s.tsColExchange = dlg.m_showExchange;
    s.tsColMmid = dlg.m_showMmid;
    if (doc != nullptr) {
        doc->SetTsColumnSwitch(CStockBoxDoc::TsPrice, s.tsColPrice);
        doc->SetTsColumnSwitch(CStockBoxDoc::TsVolume, s.tsColVolume);
        doc->SetTsColumnSwitch(CStockBoxDoc::TsTime, s.tsColTime);
        doc->SetTsColumnSwitch(CStockBoxDoc::TsExchange, s.tsColExchange);
        doc->SetTsColumnSwitch(CStockBoxDoc::TsMmid, s.tsColMmid);
    }
    // Widths come from the document again, so a column switched back on returns at its stored
    // width, and one switched off drops to 0.
    ApplyTimeSalesColumnWidths();
}

// Toggles on the current setting. Hiding stores the switch and splitter fractions, then updates
// the panes and the feed. Showing does the same with other fractions and must also fetch the
// prints again, since SendSymbolRequests leaves them out while the pane is hidden.
void CStockBox::OnHideTimeAndSales() {
    CStockBoxDoc* doc = GetStockDoc();
    CStockBoxSettings& s = m_Settings;
    if (s.hideTimeSales == 0) {
        s.hideTimeSales = 1;
        if (doc != nullptr) {
            doc->SetHideTimeSales(1);
            doc->SetSplitterFraction(0, 0.5);
            doc->SetSplitterFraction(1, 1.0);
        }
        ShowPanes();
        SyncFeedOptions();
        return;
    }
    s.hideTimeSales = 0;
    if (doc != nullptr) {
        doc->SetHideTimeSales(0);
        doc->SetSplitterFraction(0, 0.3);
        doc->SetSplitterFraction(1, 0.6);
    }
    ShowPanes();
    // Old rows go first, so the history asked for below does not mix with prints from before the
    // pane was hidden.
    m_TimeSales.ClearRows();
    SyncFeedOptions();
    // The feed is told to expect the history before the request is sent, so it is ready when the
    // answer comes. A box without a symbol sends no request.
    m_Feed.ExpectPrintsHistory();
    if (m_szSymbol[0] != '\0') SendSymbolRequest("T0", m_szSymbol);
}

void CStockBox::OnUpdateHideTimeAndSales(pf::CmdUI* ui) { ui->SetCheck(m_Settings.hideTimeSales != 0); }
