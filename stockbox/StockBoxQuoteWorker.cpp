// The quote worker: the only consumer of the quote ring and the only writer of the Level I
// panel, the status line and the montage rows (market makers and the book worker's levels).
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "books/MontageListCtrl.h"
#include "net/FieldHelpers.h"
#include "net/Subscriptions.h"
#include "platform/base/Codepage.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/MessageBox.h"
#include "quotes/PrintListCtrl.h"
#include "res/ResourceIds.h"
#include "shell/MarketHours.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBoxFeedCore.h"
#include "trading/PostOrder.h"
#include "trading/ServerQuantity.h"

using namespace stockbox_feed;

namespace {

constexpr char kEtx = 0x03;

// Length of the text from `from` up to the ETX (or the end).
int BodyLength(const char* m, int n, int from) {
    // The ETX is not counted. In a 10-byte frame with the ETX at index 9, from = 3 gives 6;
    // without an ETX it gives 7. A start at or past the end gives 0.
    if (n <= from) return 0;
    int end = n;
    const void* etx = std::memchr(m + from, kEtx, static_cast<size_t>(n - from));
    if (etx) end = static_cast<int>(static_cast<const char*>(etx) - m);
    return end - from;
}

// Splits a frame's body into at most N comma fields. Field numbers depend on the start each
// handler passes: OnTrade begins behind the sub-type at 3, OnBidAsk at 2. Numbers are parsed at
// each access, and text that is no number reads as 0, which is why the handlers treat 0 as "not
// given".
template <int N>
struct Fields {
    CommaField f[N];
    int count = 0;
    Fields(const char* m, int n, int from, bool dropCompleteMarker = false) {
        int len = BodyLength(m, n, from);
        if (dropCompleteMarker && len > 0 && m[from + len - 1] == 0x04) --len;
        // An empty body still goes through the splitter so that f is set up before it is indexed;
        // the comma operator then makes the count 0.
        count = len > 0 ? SplitCommaFields(m + from, len, f, N) : (SplitCommaFields("", 0, f, N), 0);
    }
    const char* operator[](int i) const { return f[i]; }
    double D(int i) const { return std::atof(f[i]); }
    // Out of range reads as the limit, which no range check below lets through.
    long long L(int i) const { return std::strtoll(f[i], nullptr, 10); }
};

// A day's volume from the server: 0 .. kMaxVolume (a running sum of trade sizes saturates
// there). A size (bid, ask, trade) is 0 .. kMaxServerQuantity, so it fits the panel's int.
// A figure outside its range is a damaged field and is ignored like an empty one.
constexpr long long kMaxVolume = 999'999'999'999LL;
bool IsVolume(long long v) { return v >= 0 && v <= kMaxVolume; }
// Near the limit the sum stops: 999,999,999,990 plus 20 gives 999,999,999,999. OnTrade checks the
// size before it calls this.
long AddVolume(long volume, long long size) { return static_cast<long>(std::min(kMaxVolume, volume + size)); }

// Longest order text in bytes, without the closing zero, for which OnOrderLine's buffer has one
// byte more.
constexpr int kStatusTextMax = 256;


std::string Fmt4(double v) {
    char b[48];
    std::snprintf(b, sizeof b, "%.4f", v);
    return b;
}

// Three bytes, each the value plus 45.
std::string TradeTime(const char* t) {
    char b[16];
    // A field too short for three bytes gives an empty time instead of reading past its end.
    if (std::strlen(t) < 3) return {};
    // Bytes 54, 75 and 45 give 09:30:00. The cast keeps a byte above 127 from counting as
    // negative.
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", static_cast<unsigned char>(t[0]) - 45,
                  static_cast<unsigned char>(t[1]) - 45, static_cast<unsigned char>(t[2]) - 45);
    return b;
}

bool SourceIs(const CStockBoxFeedOptions& o, const char* s) { return o.priceSource == s; }

}  // namespace

void CStockBoxFeed::Core::ClearMontage() const {
    // The epoch goes up before the rows go, as in the montage changes made on the user-interface
    // thread, so that the book worker posts its levels afresh.
    montageEpoch.fetch_add(1);
    const CStockBoxFeedView v = View();
    if (v.bidList) v.bidList->ClearRows();
    if (v.askList) v.askList->ClearRows();
}

// Stops the box from drawing while snapshot rows come in. The callers set redrawFrozen with each
// freeze and release only when they find it set. Invalidate is needed on release, since changes
// made while frozen were not drawn.
void CStockBoxFeed::Core::SetFrozen(bool frozen) const {
    const CStockBoxFeedView v = View();
    if (!v.box) return;
    v.box->SetRedraw(!frozen);
    if (!frozen) v.box->Invalidate();
}

void CStockBoxFeed::Core::HandleQuote(const char* m, int n) {
    // The type is the second byte, so a shorter frame has none.
    if (n < 2) return;
    switch (m[1]) {
    case '2': OnTrade(m, n); break;
    case '3': OnBidAsk(m, n); break;
    case '4': OnFieldUpdate(m, n); break;
    case '6': OnLevel1(m, n); break;
    case 'J': OnLevel2Snapshot(m, n); break;
    case 'P': OnMmQuote(m, n); break;
    case 'I': OnPrintsHistory(m, n); break;
    case 'M': case 0x04: OnMarketHours(); break;
    case '!':
        if (hooks.serverLock) hooks.serverLock(g_ServerLock.load() != 0);
        break;
    case 'i': {
        char ex;
        {
            // The character is copied under the lock and the hook called after it, so the hook
            // does not run with stateLock held.
            std::lock_guard g(stateLock);
            ex = l1.listingExchange;
        }
        if (hooks.refillRoutes) hooks.refillRoutes(ex);
        break;
    }
    case 'a':
        if (n > 3 && m[3] == 'R' && hooks.accountRecord) hooks.accountRecord(m, n);
        break;
    case 't': {
        char f1[8];
        ExtractField(m, n, 1, f1, 7);
        // Both marks must be present before the position of the current symbol is rebuilt; other
        // 't' frames are dropped.
        if (std::strcmp(f1, "PD") == 0 && n > 6 && m[6] == '@' && hooks.rebuildPosition) {
            std::string sym;
            {
                std::lock_guard g(stateLock);
                sym = symbolKey;
            }
            hooks.rebuildPosition(sym);
        }
        break;
    }
    // Both types carry an order's text, but 'o' is matched by the box's own reference and 'm' by
    // the server's order id, which an earlier 'o' supplied.
    case 'o': OnOrderLine(m, n, true); break;
    case 'm': OnOrderLine(m, n, false); break;
    case 0x05: case 0x06: case 0x07: case 0x08: OnBookFrame(m, n); break;
    default: break;
    }
}

// Net change, high/low and the VWAP line after a new last price (under stateLock).
namespace {
// The texts of one message, set on the controls after the state lock is released. One set per
// thread is reused, so a busy symbol costs no allocation once the texts have reached their size.
struct PanelTexts {
    struct Entry {
        int id = 0;
        std::string text;
    };
    std::vector<Entry> entries;
    // Number of entries that belong to the present message; those behind it are leftovers kept for
    // their string storage.
    size_t used = 0;
    void Set(int id, std::string_view t) {
        if (used == entries.size()) entries.emplace_back();
        Entry& e = entries[used++];
        e.id = id;
        e.text.assign(t);
    }
    template <class Fn>
    void Each(Fn fn) const {
        // Entries run in the order they were set, so a control set twice in one message ends with
        // the later text. OnLevel1 counts on this for the price edit.
        for (size_t i = 0; i < used; ++i) fn(entries[i].id, entries[i].text);
    }
};
// Hands out the thread's single set, emptied by resetting its count. A second call before the
// texts are applied would discard those of the first.
PanelTexts& FreshPanel() {
    thread_local PanelTexts panel;
    panel.used = 0;
    return panel;
}

// A new last price, from a trade or a last-price field update: the last, the day's high and
// low, the net change, the price edit when it follows the last, and the VWAP line's colour.
void ApplyLastPrice(CStockBoxLevel1& l1, PanelTexts& out, const CStockBoxFeedOptions& o, double p,
                    const std::string& t) {
    l1.last = p;
    if (SourceIs(o, "Last")) {
        l1.price = p;
        out.Set(kIdPriceEdit, t);
    }
    out.Set(kIdLast, t);
    if (l1.high < p) {
        l1.high = p;
        out.Set(kIdHigh, t);
    }
    // A low of 0 means none yet. With high and low both 0, a first price of 10 sets both to 10; a
    // following 9.5 moves only the low.
    if (l1.low == 0 || l1.low > p) {
        l1.low = p;
        out.Set(kIdLow, t);
    }
    const double change = p - l1.previousClose;
    out.Set(kIdNetChange, Fmt4(change));
    // No change counts as a gain and shows green; in the same way a last equal to the VWAP counts
    // as up.
    l1.netChangeColor = change >= 0 ? pf::RGB(0, 128, 0) : pf::RGB(255, 0, 0);
    l1.vwapLineColor = l1.last >= l1.vwap ? kUp : kDown;
    char b[64];
    std::snprintf(b, sizeof b, "VWAP:  %.4f", l1.vwap);
    l1.vwapLine = b;
    out.Set(kIdVwapLine, b);
}
}  // namespace

// Sub-type '1' has the day's running volume in field 3. Sub-type '2' has the trade's own size
// there and, when the frame has six fields, the running volume in field 5. Field 2 is the price
// and field 4 the packed time.
void CStockBoxFeed::Core::OnTrade(const char* m, int n) {
    if (n < 3) return;
    const char sub = m[2];
    Fields<6> f(m, n, 3);
    const auto o = Options();
    PanelTexts& out = FreshPanel();
    bool addRow = false;
    std::string sizeText;
    double p = f.D(2);
    {
        std::lock_guard g(stateLock);
        if (sub == '1') {
            if (IsVolume(f.L(3))) {
                l1.volume = static_cast<long>(f.L(3));
                out.Set(kIdVolume, f[3]);
            }
        } else if (sub == '2' && f.count >= 6) {
            if (IsVolume(f.L(5))) {
                l1.volume = static_cast<long>(f.L(5));
                out.Set(kIdVolume, f[5]);
            }
        } else if (sub == '2') {
            if (IsServerQuantity(f.L(3))) {
                // No running volume came with this trade, so its size is added to the known one:
                // 1,200 and a trade of 300 make 1,500.
                l1.volume = AddVolume(l1.volume, f.L(3));
                out.Set(kIdVolume, std::to_string(l1.volume));
            }
        }
        if (p != 0) {
            const std::string t = Fmt4(p);
            ApplyLastPrice(l1, out, *o, p, t);
            // Until an open is known, the first trade price serves as the open.
            if (l1.open <= 0) {
                l1.open = p;
                out.Set(kIdOpen, t);
            }
        }
        if (sub == '2' && p != 0 && IsServerQuantity(f.L(3))) l1.lastSize = static_cast<int>(f.L(3));
        if (!o->tsHidden) {
            long long size = 0;
            bool sane = false;
            if (sub == '1') {
                sane = IsVolume(f.L(3));
                if (sane) {
                    // The size is the growth of the running volume since the last one kept: 10,500
                    // after 10,200 is a trade of 300. The new figure then becomes the base, so the
                    // subtraction has to come first.
                    size = f.L(3) - l1.previousCumulativeVolume;
                    l1.previousCumulativeVolume = static_cast<long>(f.L(3));
                }
            } else {
                sane = IsServerQuantity(f.L(3));
                size = f.L(3);
                // Keeps the base current on this path too, so that a later sub-type '1' frame
                // counts only what was traded after this one.
                if (f.L(5) != 0 && IsVolume(f.L(5))) l1.previousCumulativeVolume = static_cast<long>(f.L(5));
            }
            sizeText = std::to_string(size);
            // A damaged size or a price of 0 adds no row. The minimum is inclusive, so a size
            // equal to tsMinSize is listed.
            addRow = sane && o->tsTrades && size >= o->tsMinSize && p != 0;
        }
    }
    ApplyPanel(out);
    // The repaints bring out the colours, which can change while the text stays the same.
    Repaint(kIdNetChange);
    Repaint(kIdVwapLine);
    if (addRow) {
        const CStockBoxFeedView v = View();
        if (v.timeSales) v.timeSales->AddPrintRow(f[2], sizeText, TradeTime(f[4]), f[1], "", 1, 'L');
    }
}

// Fields 2 and 3 are the bid and its size, 4 and 5 the ask and its size. A figure that is 0 or
// damaged leaves the stored one alone, so a frame with one side does not wipe the other.
void CStockBoxFeed::Core::OnBidAsk(const char* m, int n) {
    Fields<6> f(m, n, 2);
    const auto o = Options();
    PanelTexts& out = FreshPanel();
    {
        std::lock_guard g(stateLock);
        if (f.D(2) > 0) {
            l1.bid = f.D(2);
            out.Set(kIdBidCaption, f[2]);
        }
        if (f.D(4) > 0) {
            l1.ask = f.D(4);
            out.Set(kIdAskCaption, f[4]);
        }
        if (SourceIs(*o, "Bid")) {
            l1.price = l1.bid;
            out.Set(kIdPriceEdit, Fmt4(l1.bid));
        } else if (SourceIs(*o, "Ask")) {
            l1.price = l1.ask;
            out.Set(kIdPriceEdit, Fmt4(l1.ask));
        }
        // An unchanged bid keeps the earlier direction: after 20.00, 19.99 and 19.99 the symbol is
        // still on a downtick, which the order side's short test reads. previousBid may move on
        // only after this comparison.
        if (l1.bid > l1.previousBid) {
            l1.bidCaptionColor = kUp;
            l1.downtick = 0;
        } else if (l1.bid < l1.previousBid) {
            l1.bidCaptionColor = kDown;
            l1.downtick = 1;
        }
        l1.previousBid = l1.bid;
        l1.previousAsk = l1.ask;
        if (f.L(3) != 0 && IsServerQuantity(f.L(3))) l1.bidSize = static_cast<int>(f.L(3));
        if (f.L(5) != 0 && IsServerQuantity(f.L(5))) l1.askSize = static_cast<int>(f.L(5));
        char b[48];
        std::snprintf(b, sizeof b, "%dx%d", l1.bidSize, l1.askSize);
        out.Set(kIdSizes, b);
        // The listing exchange, then the second character of field 1. That character is read only
        // if the first one exists, so an empty field is not read past its end.
        char ex[3] = {l1.listingExchange, f[1][0] ? f[1][1] : '\0', '\0'};
        out.Set(kIdExchange, ex);
    }
    ApplyPanel(out);
    Repaint(kIdBidCaption);
    if (o->tsHidden) return;
    const CStockBoxFeedView v = View();
    if (!v.timeSales) return;
    const bool bidSane = IsServerQuantity(f.L(3)), askSane = IsServerQuantity(f.L(5));
    if (f.D(2) != 0 && f.L(3) != 0 && bidSane) v.timeSales->SetBestBid(f.D(2));
    if (o->tsLevel1 && o->tsBids && bidSane && f.L(3) >= o->tsMinSize && f.D(2) != 0)
        v.timeSales->AddPrintRow(f[2], f[3], "", f[1], "", 1, 'B');
    if (f.D(4) != 0 && f.L(5) != 0 && askSane) v.timeSales->SetBestAsk(f.D(4));
    if (o->tsLevel1 && o->tsAsks && askSane && f.L(5) >= o->tsMinSize && f.D(4) != 0)
        v.timeSales->AddPrintRow(f[4], f[5], "", f[1], "", 1, 'A');
}

void CStockBoxFeed::Core::OnFieldUpdate(const char* m, int n) {
    if (n < 3) return;
    const char code = m[2];
    Fields<3> f(m, n, 3);
    const double value = f.D(2);
    // A 0, or text that is no number, is taken as no value, and the panel keeps what it shows.
    if (value == 0) return;
    const auto o = Options();
    const std::string t = Fmt4(value);
    PanelTexts& out = FreshPanel();
    {
        std::lock_guard g(stateLock);
        switch (code) {
        case 'G': l1.open = value; out.Set(kIdOpen, t); break;
        case 'E': l1.high = value; out.Set(kIdHigh, t); break;
        case 'F': l1.low = value; out.Set(kIdLow, t); break;
        case 'I': l1.previousClose = value; out.Set(kIdPreviousClose, t); break;
        case 'A': case 'J':
            // The same path as a trade, so the high, low, net change and VWAP colour follow this
            // last price as well.
            ApplyLastPrice(l1, out, *o, value, t);
            break;
        case 'W': {
            l1.vwap = value;
            l1.vwapLineColor = l1.last >= l1.vwap ? kUp : kDown;
            // Shows the server's own digits; the next last price rewrites the line with four
            // decimals from l1.vwap.
            l1.vwapLine = std::string("VWAP:  ") + f[2];
            out.Set(kIdVwapLine, l1.vwapLine);
            break;
        }
        case 'V':
            if (IsVolume(f.L(2))) {
                l1.volume = static_cast<long>(f.L(2));
                out.Set(kIdVolume, f[2]);
            }
            break;
        default: break;
        }
    }
    ApplyPanel(out);
    Repaint(kIdVwapLine);
}

// Used when the server refuses the symbol. The montage is emptied too, so rows of the symbol
// before it do not stay in the lists.
void CStockBoxFeed::Core::ClearLevel1Panel() {
    for (int id : {kIdOpen, kIdHigh, kIdLow, kIdPreviousClose, kIdLast, kIdBidCaption, kIdAskCaption, kIdVolume,
                   kIdExchange, kIdDescription, kIdSizes, kIdVwapLine, kIdNetChange})
        SetText(id, "");
    SetPriceText("0", true);
    ClearMontage();
}

// A complete record sets the panel's figures anew, while a partial one changes the prices, sizes
// and volume it really carries. A '*' or '$' in field 1 is a refusal and ends the call early.
void CStockBoxFeed::Core::OnLevel1(const char* m, int n) {
    const bool complete = BodyLength(m, n, 2) > 0 && m[2 + BodyLength(m, n, 2) - 1] == 0x04;
    Fields<26> f(m, n, 2, true);
    if (f[1][0] == '*' || f[1][0] == '$') {
        const bool unknown = f[1][0] == '*';
        if (unknown) {
            const CStockBoxFeedView v = View();
            // For an unknown symbol the subscription is withdrawn with the mask of the present
            // options; a symbol that is merely not permitted keeps its own.
            g_MainSubscriptions.Remove(f[0], dynamic_cast<CFormViewUpdateWnd*>(v.box), MaskOf(*Options()));
        }
        char text[400];
        if (unknown)
            std::snprintf(text, sizeof text, "'%s' %s", f[0], pf::LoadString(IDS_SYMBOL_NOT_FOUND).c_str());
        else
            std::snprintf(text, sizeof text, "%s '%s'(Level 1)", pf::LoadString(IDS_DATA_NOT_PERMITTED).c_str(), f[0]);
        ShowError(text, pf::MB_OK | pf::MB_ICONERROR);
        ClearLevel1Panel();
        return;
    }
    // The exchange lets one request cause one broadcast. A refused symbol has returned above, so
    // its broadcast stays due.
    if (broadcastDue.exchange(0) && hooks.broadcastSymbol) hooks.broadcastSymbol(f[0]);
    const auto o = Options();
    PanelTexts& out = FreshPanel();
    bool refill = false, position = false;
    char shortStatus = 0;
    char listing = 0;
    {
        std::lock_guard g(stateLock);
        // Makes the price follow the bid or the ask when that is the chosen source; with another
        // source it does nothing.
        auto priceRule = [&]() {
            if (SourceIs(*o, "Bid")) {
                l1.price = l1.bid;
                out.Set(kIdPriceEdit, Fmt4(l1.bid));
            } else if (SourceIs(*o, "Ask")) {
                l1.price = l1.ask;
                out.Set(kIdPriceEdit, Fmt4(l1.ask));
            }
        };
        auto netChange = [&]() {
            const double change = l1.last - l1.previousClose;
            out.Set(kIdNetChange, Fmt4(change));
            l1.netChangeColor = change >= 0 ? pf::RGB(0, 128, 0) : pf::RGB(255, 0, 0);
        };
        if (complete) {
            // Once a complete record has been applied, a repeat returns here before any text is
            // set, so it does not overwrite a price in the edit. The flag has to be cleared before
            // another one counts.
            if (completeApplied.exchange(1)) return;
            l1.description = f[20];
            out.Set(kIdDescription, l1.description);
            if (f[23][0]) {
                l1.shortStatus = f[23][0];
                position = true;
                // 'T' ends the exemption from the tick test, 't' and '4' grant it, and another
                // status leaves it as it was.
                if (l1.shortStatus == 'T') l1.tickTestExempt = 0;
                else if (l1.shortStatus == 't' || l1.shortStatus == '4') l1.tickTestExempt = 1;
                shortStatus = l1.shortStatus;
            }
            const char* cur = f[25];
            // One leading 'T' or 'F' stands ahead of the currency and is skipped, so "TUSD" gives
            // "USD".
            if (*cur == 'T' || *cur == 'F') ++cur;
            l1.currency.assign(cur, std::min<size_t>(std::strlen(cur), 7));   // the snapshot's field holds 7
            l1.listingExchange = f[1][0];
            listing = l1.listingExchange;
            refill = true;
            l1.open = f.D(2);
            l1.high = f.D(3);
            l1.low = f.D(4);
            l1.previousClose = f.D(5);
            l1.last = f.D(6);
            out.Set(kIdOpen, f[2]);
            out.Set(kIdHigh, f[3]);
            out.Set(kIdLow, f[4]);
            out.Set(kIdPreviousClose, f[5]);
            out.Set(kIdLast, f[6]);
            // The price starts from the last whatever the source; with "Bid" or "Ask" the
            // priceRule calls below replace it.
            l1.price = l1.last;
            out.Set(kIdPriceEdit, Fmt4(l1.last));
            l1.bid = f.D(7);
            out.Set(kIdBidCaption, f[7]);
            priceRule();
            l1.ask = f.D(8);
            out.Set(kIdAskCaption, f[8]);
            // The first call ran while l1.ask still held its former value, so the rule is applied
            // again now that the ask is in. The later text is the one that stays in the edit.
            priceRule();
            // The next bid/ask frame is compared with this bid, so the change from the former
            // symbol's bid does not count as a tick.
            l1.previousBid = l1.bid;
            l1.previousAsk = l1.ask;
            // A complete record may set the volume to 0, whereas the partial branch ignores a 0 as
            // a field not sent.
            if (IsVolume(f.L(11))) {
                out.Set(kIdVolume, f[11]);
                l1.volume = static_cast<long>(f.L(11));
            }
            out.Set(kIdExchange, f[1]);
            const bool bidSane = IsServerQuantity(f.L(9)), askSane = IsServerQuantity(f.L(10));
            if (bidSane) l1.bidSize = static_cast<int>(f.L(9));
            if (askSane) l1.askSize = static_cast<int>(f.L(10));
            // With both sizes sound the server's texts are shown as they came; otherwise the line
            // is built from the stored sizes, where the damaged one kept its old value.
            if (bidSane && askSane) {
                out.Set(kIdSizes, std::string(f[9]) + "x" + f[10]);
            } else {
                char b[48];
                std::snprintf(b, sizeof b, "%dx%d", l1.bidSize, l1.askSize);
                out.Set(kIdSizes, b);
            }
            netChange();
            l1.vwap = f.D(24);
            l1.vwapLineColor = l1.vwap <= l1.last ? kUp : kDown;
            l1.vwapLine = std::string("VWAP:  ") + f[24];
        } else {
            // Pairs each field with the member and control it feeds. A price of 0 means this
            // update does not carry it, so both stay unchanged.
            struct { int field; double* dst; int id; } prices[] = {
                {2, &l1.open, kIdOpen}, {3, &l1.high, kIdHigh}, {4, &l1.low, kIdLow},
                {5, &l1.previousClose, kIdPreviousClose}};
            for (auto& p : prices)
                if (f.D(p.field) != 0) {
                    *p.dst = f.D(p.field);
                    out.Set(p.id, f[p.field]);
                }
            if (f.D(6) != 0) {
                l1.last = f.D(6);
                out.Set(kIdLast, f[6]);
                // An update during the day is a new last like a trade: it moves the price only
                // for the "Last" source.
                if (SourceIs(*o, "Last")) {
                    l1.price = l1.last;
                    out.Set(kIdPriceEdit, Fmt4(l1.last));
                }
            }
            if (f.D(7) > 0) {
                l1.bid = f.D(7);
                out.Set(kIdBidCaption, f[7]);
                priceRule();
            }
            if (f.D(8) > 0) {
                l1.ask = f.D(8);
                out.Set(kIdAskCaption, f[8]);
                priceRule();
            }
            l1.previousBid = l1.bid;
            l1.previousAsk = l1.ask;
            if (f.L(11) > 0 && IsVolume(f.L(11))) {
                l1.volume = static_cast<long>(f.L(11));
                out.Set(kIdVolume, f[11]);
            }
            out.Set(kIdExchange, f[1]);
            if (f.L(9) > 0 && IsServerQuantity(f.L(9))) l1.bidSize = static_cast<int>(f.L(9));
            if (f.L(10) > 0 && IsServerQuantity(f.L(10))) l1.askSize = static_cast<int>(f.L(10));
            char b[48];
            std::snprintf(b, sizeof b, "%dx%d", l1.bidSize, l1.askSize);
            out.Set(kIdSizes, b);
            netChange();
            l1.vwapLineColor = l1.last >= l1.vwap ? kUp : kDown;
            char v[64];
            std::snprintf(v, sizeof v, "VWAP:  %.4f", l1.vwap);
            l1.vwapLine = v;
        }
        out.Set(kIdVwapLine, l1.vwapLine);
        // Gives sub-type '1' trades their base. Without it, the first such trade would be listed
        // with the whole day's volume as its size.
        if (!o->tsHidden) l1.previousCumulativeVolume = l1.volume;
    }
    ApplyPanel(out);
    Repaint(kIdNetChange);
    Repaint(kIdVwapLine);
    // These hooks use values kept from the locked part and run after the lock is released. A
    // partial record leaves the three unset, so they are not called for it.
    if (shortStatus && hooks.shortStatus) hooks.shortStatus(shortStatus);
    if (position && hooks.rebuildPosition) hooks.rebuildPosition(f[0]);
    if (refill && hooks.refillRoutes) hooks.refillRoutes(listing);
    if (!o->tsHidden) {
        const CStockBoxFeedView v = View();
        // The whole of l1 is copied under the lock, so the ask and bid passed on belong to the
        // same moment.
        const CStockBoxLevel1 s = [&] {
            std::lock_guard g(stateLock);
            return l1;
        }();
        if (v.timeSales) {
            v.timeSales->SetBestAsk(s.ask);
            v.timeSales->SetBestBid(s.bid);
        }
    }
}

bool CStockBoxFeed::Core::MmidShown(const CStockBoxFeedOptions& o, std::string_view mmid) const {
    for (const auto& x : o.mmidFilter)
        if (x == mmid) return false;
    const bool participant = CStockBoxFeed::IsLevel1Participant(mmid);
    if (participant && !o.nasdaqLevel1) return false;
    if (!participant && !o.nasdaqLevel2) return false;
    return true;
}

// Field 1 is either a marker or an MMID. '@' ends the snapshot, '*' and '$' end it as refused, and
// anything else is a row for the side in the third byte.
void CStockBoxFeed::Core::OnLevel2Snapshot(const char* m, int n) {
    if (n < 3) return;
    const char side = m[2];
    Fields<5> f(m, n, 3);
    const char marker = f[1][0];
    if (marker == '*' || marker == '$') {
        // firstLine still set means no row has come, so the lists hold old rows that nothing else
        // would clear.
        if (firstLine.load()) ClearMontage();
        snapshotAwaited.store(0);
        updatesAccepted.store(1);
        firstLine.store(0);
        if (marker == '$') {
            char text[400];
            std::snprintf(text, sizeof text, "%s '%s'.(Level 2)", pf::LoadString(IDS_DATA_NOT_PERMITTED).c_str(), f[0]);
            ShowError(text, pf::MB_OK | pf::MB_ICONERROR);
        }
        return;
    }
    if (marker == '@') {
        if (firstLine.load()) {
            ClearMontage();
        } else {
            if (hooks.levelTotals) hooks.levelTotals();
            // The exchange makes sure the box is released once, and only if a first row froze it.
            if (redrawFrozen.exchange(0)) SetFrozen(false);
        }
        snapshotAwaited.store(0);
        updatesAccepted.store(1);
        firstLine.store(0);
        return;
    }
    // Runs ahead of the filters below, so the old rows go even when the first new row is one that
    // is not shown.
    if (firstLine.exchange(0)) {
        SetFrozen(true);
        redrawFrozen.store(1);
        ClearMontage();
    }
    const auto o = Options();
    if (!MmidShown(*o, f[1])) return;
    bool outside;
    {
        std::lock_guard g(stateLock);
        outside = l1.outsideSession;
    }
    // Outside the session, with the option set, only ECN rows are kept.
    if (outside && o->hideClosedMarketMakers && !IsEcnCode(f[1])) return;
    const CStockBoxFeedView v = View();
    if (side == 'B' && v.bidList) v.bidList->InsertQuoteRow(f[1], f[2], f[3], "", 'B');
    else if (side == 'A' && v.askList) v.askList->InsertQuoteRow(f[1], f[2], f[3], "", 'S');
}

void CStockBoxFeed::Core::OnMmQuote(const char* m, int n) {
    // Updates wait for the snapshot's end; one let in earlier would mix with rows still arriving
    // or be cleared by the first of them.
    if (!updatesAccepted.load()) return;
    Fields<6> f(m, n, 2);
    const auto o = Options();
    if (!MmidShown(*o, f[1])) return;
    bool outside;
    double bestBid, bestAsk;
    {
        // Session state and both best prices are read under one lock, so the two lists are updated
        // against the same quote.
        std::lock_guard g(stateLock);
        outside = l1.outsideSession;
        bestBid = l1.bid;
        bestAsk = l1.ask;
    }
    const CStockBoxFeedView v = View();
    const bool ecn = IsEcnCode(f[1]);
    if (!(outside && o->hideClosedMarketMakers && !ecn)) {
        if (v.bidList) v.bidList->UpdateMarketMaker(f[1], f[2], f[3], 'B', bestBid);
        if (v.askList) v.askList->UpdateMarketMaker(f[1], f[4], f[5], 'S', bestAsk);
    }
    // Called even when the row was held back above, since the time and sales part below is
    // independent of the montage too.
    if (hooks.levelTotals) hooks.levelTotals();
    if (!o->tsLevel2 || !v.timeSales) return;
    bool pass = true;
    switch (o->tsMmidMode) {
    case CStockBoxFeedOptions::EcnOnly: pass = ecn; break;
    case CStockBoxFeedOptions::AllButEcn: pass = !ecn; break;
    // The MMID must match exactly; modes not named here let every market maker through.
    case CStockBoxFeedOptions::OneMmid: pass = o->tsMmid == f[1]; break;
    default: break;
    }
    if (!pass) return;
    if (o->tsBids && f.D(2) != 0 && IsServerQuantity(f.L(3)) && f.L(3) >= o->tsMinSize)
        v.timeSales->AddPrintRow(f[2], f[3], "", "", f[1], 1, 'B');
    if (o->tsAsks && f.D(4) != 0 && IsServerQuantity(f.L(5)) && f.L(5) >= o->tsMinSize)
        v.timeSales->AddPrintRow(f[4], f[5], "", "", f[1], 1, 'A');
}

void CStockBoxFeed::Core::OnPrintsHistory(const char* m, int n) {
    const auto o = Options();
    // The flag is cleared by the end marker or a refusal, so history rows that come later or were
    // not asked for add nothing.
    if (o->tsHidden || !printsHistoryAwaited.load()) return;
    Fields<5> f(m, n, 2);
    const CStockBoxFeedView v = View();
    switch (f[1][0]) {
    case '*': case '$': printsHistoryAwaited.store(0); return;
    case '@':
        if (v.timeSales) {
            v.timeSales->SetItemCount(50);
            v.timeSales->RefreshRows();
        }
        printsHistoryAwaited.store(0);
        return;
    default:
        if (v.timeSales) v.timeSales->AppendHistoryRow(f[3], f[4], TradeTime(f[2]), f[1]);
    }
}

void CStockBoxFeed::Core::OnMarketHours() {
    const bool outside = g_MarketHours.IsOutsideSession("US") != 0;
    {
        std::lock_guard g(stateLock);
        // Kept in l1 because the snapshot and market maker handlers read it for each row. A return
        // to the session brings no rows back here; they come with later frames.
        l1.outsideSession = outside;
    }
    if (outside && Options()->hideClosedMarketMakers) {
        const CStockBoxFeedView v = View();
        if (v.bidList) v.bidList->RemoveMarketMakerRows();
        if (v.askList) v.askList->RemoveMarketMakerRows();
    }
}

// Colours the line by the status character and shows the text if the order is the box's own. The
// position is rebuilt for fills and similar events of 'm' frames whether or not the text is shown,
// since that step comes before the match.
void CStockBoxFeed::Core::OnOrderLine(const char* m, int n, bool confirmation) {
    if (n < 3) return;
    const char st = m[2];
    pf::COLORREF color = pf::RGB(0, 0, 0);
    bool position = false;
    switch (st) {
    case 'A': case 'S': case 'Y': color = pf::RGB(128, 0, 0); break;
    case 'E': color = pf::RGB(0, 128, 0); position = !confirmation; break;
    case 'T': color = pf::RGB(0, 128, 0); break;
    case 'C': case 'D': case 'J': case 'X': color = pf::RGB(255, 0, 0); break;
    case 'd': color = pf::RGB(0, 0, 255); break;
    case 'a': color = pf::RGB(0, 128, 128); break;
    case 'F':
        color = confirmation ? pf::RGB(0, 0, 255) : pf::RGB(0, 128, 192);
        position = !confirmation;
        break;
    case 'G': case 'P': color = confirmation ? pf::RGB(0, 0, 255) : pf::RGB(0, 128, 192); break;
    case 'L':
        color = confirmation ? pf::RGB(0, 128, 128) : pf::RGB(0, 128, 0);
        position = !confirmation;
        break;
    default: break;
    }
    if (position && hooks.rebuildPosition) {
        std::string sym;
        {
            std::lock_guard g(stateLock);
            sym = symbolKey;
        }
        hooks.rebuildPosition(sym);
    }
    // Field 0 is SOH, the type and the status character.
    Fields<4> f(m, n, 0);
    // The text is read on its own: an order's description is longer than a split field.
    char line[kStatusTextMax + 1];
    // An 'o' frame has the reference, the server's id and then the text in fields 1 to 3; an 'm'
    // frame has no reference, so its text is field 2.
    ExtractField(m, n, confirmation ? 3 : 2, line, kStatusTextMax);
    // The cut at 256 bytes may fall inside a multi-byte character, hence the reduction to whole
    // characters.
    const std::string_view lineText = pf::WholeUtf8(line);
    {
        std::lock_guard g(stateLock);
        bool show = false;
        if (confirmation) {
            // An empty field is ruled out first, because atoi would read it as 0 and that could
            // equal the stored reference.
            if (f[1][0] && std::atoi(f[1]) == status.lastOrderRef) {
                status.text.assign(lineText);
                // Kept so that later 'm' frames, which carry only the server's id, can be matched
                // with this order.
                status.serverOrderId.assign(f[2], std::min<size_t>(std::strlen(f[2]), 35));
                show = true;
            }
        } else if (f[1][0] && status.serverOrderId == f[1]) {
            status.text.assign(lineText);
            show = true;
        }
        // The colour changes only with the text. Written under the lock, as the box writes its
        // own line of the order, so the later of the two stays on the line.
        if (show) {
            status.color = color;
            status.eventShown = true;
            SetText(kIdStatusLine, status.text);
        }
    }
    Repaint(kIdStatusLine);
}

// 0x05 brings one price level, 0x08 begins a book snapshot and 0x06 and 0x07 finish one. firstLine
// and redrawFrozen are shared with OnLevel2Snapshot, so whichever source comes first clears the
// lists and the other adds its rows to them.
void CStockBoxFeed::Core::OnBookFrame(const char* m, int n) {
    const CStockBoxFeedView v = View();
    switch (m[1]) {
    case 0x05: {
        Fields<5> f(m, n, 2);
        const char side = f[4][0];
        // The ask side is 'S' in these frames, while Level II snapshot rows use 'A'. Another
        // letter, or a list that does not exist, ends the call.
        CMontageListCtrl* list = side == 'B' ? v.bidList : side == 'S' ? v.askList : nullptr;
        if (!list) return;
        // Levels computed before the book was switched off must not bring its rows back.
        const auto o = Options();
        const std::string_view code = f[0];
        if ((code == "isbk" && !o->inetBook) || (code == "arbk" && !o->arcaBook) || (code == "inbk" && !o->incaBook) ||
            (code == "nybk" && !o->nyseBook))
            return;
        // The book worker's levels: 0 .. 4 and a size that its saturated sum keeps within int.
        const long long level = f.L(1), size = f.L(3);
        // The range is checked in long long before the casts below, so an oversized figure is
        // dropped rather than wrapped. A size of 0 is passed on to the list.
        if (level < 0 || level >= CStockBoxFeed::kShownLevels || size < 0 || size > INT_MAX) return;
        list->UpdateBookLevel(f[0], static_cast<int>(level), f.D(2), static_cast<int>(size), side);
        if (hooks.levelTotals) hooks.levelTotals();
        break;
    }
    case 0x08:
        // If Level II rows have already begun the snapshot, the flag is down and their rows stay.
        if (firstLine.exchange(0)) {
            SetFrozen(true);
            redrawFrozen.store(1);
            ClearMontage();
        }
        break;
    case 0x06:
        // With firstLine still set no rows came, and the old ones are cleared; otherwise the new
        // rows are in place and drawing may resume.
        if (firstLine.load()) ClearMontage();
        else if (redrawFrozen.exchange(0)) SetFrozen(false);
        firstLine.store(0);
        break;
    case 0x07:
        if (firstLine.load()) ClearMontage();
        firstLine.store(0);
        break;
    default: break;
    }
}
