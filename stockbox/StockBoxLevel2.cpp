// Level II sources, the MMID filter and the montage columns: user-interface thread commands
// that change what the workers show while they run.
#include <algorithm>
#include <string>
#include <vector>

#include "books/Level2SourcesDlg.h"
#include "books/MmidFilterDlg.h"
#include "books/MontageListCtrl.h"
#include "net/Subscriptions.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/View.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "stockbox/StockBoxFeedCore.h"

#if __has_include("stockbox/StockBoxDoc.h")
#include "stockbox/StockBoxDoc.h"
#define KV_STOCKBOX_FEED_HAS_BOX 1
#endif

using namespace stockbox_feed;

namespace {

bool* BookFlag(CStockBoxFeedOptions& o, int book) {
    switch (book) {
    case CStockBoxFeed::Inet: return &o.inetBook;
    case CStockBoxFeed::Arca: return &o.arcaBook;
    case CStockBoxFeed::Inca: return &o.incaBook;
    default: return &o.nyseBook;
    }
}

// The box's frame when the box is a view, else the window itself.
pf::Wnd* DialogParent(pf::Wnd* box) {
    if (auto* view = dynamic_cast<pf::View*>(box))
        if (pf::Wnd* frame = view->GetParentFrame()) return frame;
    return box;
}

#ifdef KV_STOCKBOX_FEED_HAS_BOX
CStockBoxDoc* DocumentOf(pf::Wnd* box) {
    auto* view = dynamic_cast<pf::View*>(box);
    return view ? dynamic_cast<CStockBoxDoc*>(view->GetDocument()) : nullptr;
}
#endif

template <class Fn>
void BothLists(const CStockBoxFeedView& v, Fn fn) {
    if (v.bidList) fn(*v.bidList);
    if (v.askList) fn(*v.askList);
}

}  // namespace

void CStockBoxFeed::OnLevel2Sources() {
    const CStockBoxFeedView v = core_->View();
    const auto o = core_->Options();
    CLevel2SourcesDlg dlg(DialogParent(v.box));
    dlg.m_InetBook = o->inetBook;
    dlg.m_ArcaBook = o->arcaBook;
    dlg.m_NyseBook = o->nyseBook;
    dlg.m_IncaBook = o->incaBook;
    dlg.m_NasdaqLevel1 = o->nasdaqLevel1;
    dlg.m_NasdaqLevel2 = o->nasdaqLevel2;
    if (dlg.DoModal() != pf::IDOK) return;
    ApplyLevel2Sources(dlg.m_InetBook != 0, dlg.m_ArcaBook != 0, dlg.m_NyseBook != 0, dlg.m_IncaBook != 0,
                       dlg.m_NasdaqLevel1 != 0, dlg.m_NasdaqLevel2 != 0);
}

void CStockBoxFeed::ApplyLevel2Sources(bool inet, bool arca, bool nyse, bool inca, bool nasdaqLevel1,
                                       bool nasdaqLevel2) {
    Core& c = *core_;
    c.montageEpoch.fetch_add(1);
    const CStockBoxFeedView v = c.View();
    const CStockBoxFeedOptions before = *c.Options();
    CStockBoxFeedOptions next = before;
    next.inetBook = inet;
    next.arcaBook = arca;
    next.nyseBook = nyse;
    next.incaBook = inca;
    next.nasdaqLevel1 = nasdaqLevel1;
    next.nasdaqLevel2 = nasdaqLevel2;
    const std::string symbol = SymbolKey();

    // A book switched on must see its snapshot rows: the flag goes up before the switch
    // opens the intake, and a book switched off stops its intake before its rows go.
    for (int b : {Arca, Inet, Nyse, Inca})
        if (!*BookFlag(const_cast<CStockBoxFeedOptions&>(before), b) && *BookFlag(next, b)) {
            c.ClearBook(b);
            c.bookSnapshot[static_cast<size_t>(b)].store(1);
        }
    SetOptions(next);
    if (!symbol.empty()) g_MainSubscriptions.SetMask(symbol, dynamic_cast<CFormViewUpdateWnd*>(v.box), MaskOf(next));

    bool totals = false;
    for (int b : {Arca, Inet, Nyse, Inca}) {
        const bool was = *BookFlag(const_cast<CStockBoxFeedOptions&>(before), b);
        const bool now = *BookFlag(next, b);
        if (was && !now) {
            c.ClearBook(b);
            BothLists(v, [&](CMontageListCtrl& l) { l.RemoveMmidRows(kBooks[b].code); });
            totals = true;
            c.bookSnapshot[static_cast<size_t>(b)].store(0);
            if (!symbol.empty() && !g_MainSubscriptions.HasMask(symbol, kBooks[b].maskBit))
                SendRequest("\x01" "D,%d,1,%s\x03", kBooks[b].requestKind);
        } else if (!was && now) {
            SendRequest("\x01" "A,%d,1,%s\x03", kBooks[b].requestKind);
        }
    }

    const auto& participants = Level1Participants();
    bool resnapshot = false;
    if (before.nasdaqLevel1 && !nasdaqLevel1) {
        BothLists(v, [&](CMontageListCtrl& l) { l.RemoveFilteredMmids(participants); });
        totals = true;
    } else if (!before.nasdaqLevel1 && nasdaqLevel1) {
        BothLists(v, [&](CMontageListCtrl& l) {
            l.RemoveUnlistedMarketMakers(participants);
            l.RemoveFilteredMmids(participants);
        });
        resnapshot = true;
    }
    if (before.nasdaqLevel2 && !nasdaqLevel2) {
        BothLists(v, [&](CMontageListCtrl& l) { l.RemoveUnlistedMarketMakers(participants); });
        totals = true;
    } else if (!before.nasdaqLevel2 && nasdaqLevel2) {
        BothLists(v, [&](CMontageListCtrl& l) {
            l.RemoveFilteredMmids(participants);
            l.RemoveUnlistedMarketMakers(participants);
        });
        resnapshot = true;
    }
    if (resnapshot) {
        ExpectLevel2Snapshot();
        SendRequest("\x01" "A,%d,1,%s\x03", 2);
        totals = true;
    }
    const bool hadNasdaq = before.nasdaqLevel1 || before.nasdaqLevel2;
    const bool hasNasdaq = nasdaqLevel1 || nasdaqLevel2;
    if (hadNasdaq && !hasNasdaq && !symbol.empty() && !g_MainSubscriptions.HasMask(symbol, kSubLevel2))
        SendRequest("\x01" "D,%d,1,%s\x03", 2);
    if (totals && c.hooks.levelTotals) c.hooks.levelTotals();
    if (c.hooks.optionsChanged) c.hooks.optionsChanged(next);
#ifdef KV_STOCKBOX_FEED_HAS_BOX
    {
        if (auto* doc = DocumentOf(v.box)) {
            doc->SetBookSwitch(CStockBoxDoc::INET, inet);
            doc->SetBookSwitch(CStockBoxDoc::ARCA, arca);
            doc->SetBookSwitch(CStockBoxDoc::NYSE, nyse);
            doc->SetBookSwitch(CStockBoxDoc::INCA, inca);
            doc->SetBookSwitch(CStockBoxDoc::NasdaqL1, nasdaqLevel1);
            doc->SetBookSwitch(CStockBoxDoc::NasdaqL2, nasdaqLevel2);
        }
    }
#endif
}

void CStockBoxFeed::OnMmidFilter() {
    const CStockBoxFeedView v = core_->View();
    CMmidFilterDlg dlg(DialogParent(v.box));
    dlg.m_Excluded = core_->Options()->mmidFilter;
    if (dlg.DoModal() != pf::IDOK) return;
    ApplyMmidFilter(dlg.m_Excluded);
}

void CStockBoxFeed::ApplyMmidFilter(const std::vector<std::string>& filter) {
    // A filter may take book rows too; the book worker posts its levels afresh.
    core_->montageEpoch.fetch_add(1);
    CStockBoxFeedOptions next = *core_->Options();
    next.mmidFilter = filter;
    SetOptions(next);
    BothLists(core_->View(), [&](CMontageListCtrl& l) { l.RemoveFilteredMmids(filter); });
    if (core_->hooks.levelTotals) core_->hooks.levelTotals();
    if (core_->hooks.optionsChanged) core_->hooks.optionsChanged(next);
#ifdef KV_STOCKBOX_FEED_HAS_BOX
    if (auto* doc = DocumentOf(core_->View().box)) doc->SetMmidFilter(filter);
#endif
}

void CStockBoxFeed::SetupMontageColumns() {
    const CStockBoxFeedView v = core_->View();
    pf::RECT rc{};
    if (v.box) v.box->GetClientRect(&rc);
    SetupMontageColumns(rc.right - rc.left, rc.bottom - rc.top);
}

void CStockBoxFeed::SetupMontageColumns(int clientWidth, int /*clientHeight*/) {
    const CStockBoxFeedView v = core_->View();
    // Widths of columns 1..4 per list (bid 0..3, ask 4..7) and the stored column orders.
    int widths[8] = {20, 48, 72, 60, 20, 48, 72, 60};   // the document's defaults
    std::vector<int> orders[2];
#ifdef KV_STOCKBOX_FEED_HAS_BOX
    if (const CStockBoxDoc* doc = DocumentOf(v.box)) {
        for (int i = 0; i < 8; ++i) widths[i] = doc->GetLevel2ColumnWidth(i);
        for (int list = 0; list < 2; ++list) {
            const int* stored = doc->GetLevel2ColumnOrder(list);
            orders[list].assign(stored, stored + CStockBoxDoc::kLevel2OrderEntries);
        }
    }
#endif
    // A price column never cuts a price: one narrower than the default's room for a three-digit
    // price at four decimals (an older layout's width) is widened to it, and the MMID column,
    // then the volume column, give the room down to their captions', so the list keeps its width.
    for (int* w : {widths, widths + 4}) {
        constexpr int kPriceWidth = 72, kMmidMin = 40, kVolumeMin = 36;
        const int need = kPriceWidth - w[2];
        if (need <= 0 || w[2] <= 0) continue;   // a hidden column stays hidden
        w[2] = kPriceWidth;
        const int fromMmid = std::min(need, std::max(0, w[1] - kMmidMin));
        w[1] -= fromMmid;
        w[3] -= std::min(need - fromMmid, std::max(0, w[3] - kVolumeMin));
    }
    auto setup = [&](CMontageListCtrl* list, const char* priceTitle, const int* w, std::vector<int>& order) {
        if (!list) return;
        while (list->DeleteColumn(0)) {
        }
        list->InsertColumn(0, "Refrence", pf::LVCFMT_LEFT, 0);
        list->InsertColumn(1, "=", pf::LVCFMT_CENTER, std::max(0, w[0]));
        list->InsertColumn(2, "MMID", pf::LVCFMT_CENTER, std::max(0, w[1]));
        list->InsertColumn(3, priceTitle, pf::LVCFMT_CENTER, std::max(0, w[2]));
        list->InsertColumn(4, "VOL", pf::LVCFMT_LEFT, std::max(0, w[3]));
        list->InsertColumn(5, "or_vol", pf::LVCFMT_LEFT, 0);
        list->InsertColumn(6, " ", pf::LVCFMT_LEFT, clientWidth);
        list->InsertColumn(7, " ", pf::LVCFMT_LEFT, clientWidth);
        list->SetExtendedStyle(list->GetExtendedStyle() | pf::LVS_EX_GRIDLINES | pf::LVS_EX_HEADERDRAGDROP |
                               pf::LVS_EX_FULLROWSELECT);
        // The stored order covers up to 50 positions; only the list's own columns count, and an
        // order that is not a permutation of them (a damaged file) leaves the columns as made.
        const int columns = list->GetHeaderCtrl()->GetItemCount();
        if (columns > 0 && static_cast<int>(order.size()) >= columns) {
            order.resize(static_cast<size_t>(columns));
            list->SetColumnOrderArray(order);
        }
    };
    setup(v.bidList, "BID", widths, orders[0]);
    setup(v.askList, "ASK", widths + 4, orders[1]);
}
