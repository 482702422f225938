// The futures order box's market-data path: the dispatcher copies the box's messages into the
// ring, the worker takes them apart and hands them over, and the user-interface thread applies
// them to the quote state, the labels and the three panes, in the order they came.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "futures/FuturesFeedFields.h"
#include "futures/FuturesFeedWorker.h"
#include "futures/FuturesPanes.h"
#include "futures/StockBoxFuturesView.h"
#include "futures/StockBoxFuturesViewDoc.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/Document.h"
#include "res/ResourceIds.h"
#include "res/ids/FuturesBox.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/SnapshotMessages.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

using namespace futures_feed;

namespace {

constexpr pf::COLORREF kGreen = pf::RGB(0, 128, 0);
constexpr pf::COLORREF kRed = pf::RGB(255, 0, 0);
// Order lines: the order id fits lastOrderId, the text the status line.
constexpr size_t kOrderIdChars = 35;
constexpr size_t kStatusChars = 256;

// Kinds whose field 0 is the symbol the message is about.
bool CarriesSymbol(char kind) {
    // Kinds not named here ('m', 'o', 't', 'i', '!') pass both symbol checks whatever symbol the
    // box shows; order lines are matched by order id or reference instead.
    return kind == '2' || kind == '3' || kind == '4' || kind == '6' || kind == 'W' || kind == 'Y';
}

// Order status ('m') and confirmation ('o') lines share the letters; the flag changes the colour
// for 'L', 'F', 'G' and 'P' alone. An unlisted letter gives black.
pf::COLORREF StatusColour(char letter, bool confirmation) {
    switch (letter) {
        case 'A': case 'S': return pf::RGB(128, 0, 0);
        case 'C': case 'D': case 'J': case 'X': return pf::RGB(255, 0, 0);
        case 'E': return pf::RGB(0, 128, 0);
        case 'L': return confirmation ? pf::RGB(0, 128, 128) : pf::RGB(0, 128, 0);
        case 'F': case 'G': case 'P': return confirmation ? pf::RGB(0, 0, 255) : pf::RGB(0, 128, 192);
        default: return pf::RGB(0, 0, 0);
    }
}

std::string TimeText(const std::string& field) { return CFuturesPrintFeed::TimeText(field); }

}  // namespace

// ---------------------------------------------------------------- parsing (any thread)

bool IsFuturesBoxKind(unsigned char kind) {
    switch (kind) {
        case '!': case '2': case '3': case '4': case '6': case 'W': case 'Y':
        case 'a': case 'i': case 'm': case 'o': case 't':
            return true;
        default:
            return false;
    }
}

// Returns true when `out` is ready to be queued. ParseMarketFrame goes first and settles a message
// with Apply or Skip; with Other the kind is left to the switch below, which relies on the `end`
// set by that call.
bool ParseFuturesBoxMessage(const char* message, int length, CFuturesBoxMessage& out) {
    int end = 0;
    switch (ParseMarketFrame(message, length, out, end)) {
        case FrameParse::Apply: return true;
        case FrameParse::Skip: return false;
        case FrameParse::Other: break;
    }
    switch (out.kind) {
        case 'W': {
            out.fields = SplitFieldStrings(message, 2, end, 6);
            const char c = CharAt(out.Field(1), 0);
            // Rows marked '*' or '$' stop here, while the '@' that closes a history passes,
            // because FeedWorker and ApplyHistory both act on it.
            return c != '*' && c != '$';
        }
        case 'm':
        case 'o':
            // The status letter at index 2 is read next, so the message must reach at least that
            // far.
            if (end < 3) return false;
            out.code = message[2];
            // Field 0 is the head (SOH, kind, status letter); the rest as the order lines give them.
            out.fields = SplitFieldStrings(message, 0, end, 4, kStatusChars);
            // The id is field 1 of a status line but field 2 of a confirmation, whose field 1 is
            // the order reference. Both are cut to the same length so that they still compare
            // equal later: a 40-character id becomes the same 35 characters in either line.
            if (out.fields.size() > 1 && out.kind == 'm' && out.fields[1].size() > kOrderIdChars)
                out.fields[1].resize(kOrderIdChars);
            if (out.fields.size() > 2 && out.kind == 'o' && out.fields[2].size() > kOrderIdChars)
                out.fields[2].resize(kOrderIdChars);
            return true;
        case '!':
        case 'i':
            return true;
        default:
            // 'a' is queued but has no use here.
            return false;
    }
}

// ---------------------------------------------------------------- intake and worker

void CStockBoxFuturesView::OnServerMessage(const char* message, short* length, int32_t /*source*/) {
    // Filters before a ring slot is used: at least two bytes, since the kind is read from
    // message[1], no more than a slot holds, and a kind the box handles. What fails is dropped
    // without notice.
    if (message == nullptr || length == nullptr) return;
    const int n = *length;
    if (n < 2 || n > CMessageRing::kSlotBytes || message[0] != kFrameSoh) return;
    if (!IsFuturesBoxKind(static_cast<unsigned char>(message[1]))) return;
    ring->Put(message, n, WindowMessageClass(message, n, ClassifyMessage(message, n)));
}

// Parses before taking the lock, so the user-interface thread never waits for a parse. It gets the
// handover and not the view, and so works on the handover's copy of the symbol; ApplyMessage
// checks against the view's own.
void CStockBoxFuturesView::FeedWorker(Handover& h, const char* message, int length) {
    CFuturesBoxMessage m;
    if (!ParseFuturesBoxMessage(message, length, m)) return;
    pf::HWND window{};
    {
        std::lock_guard<std::mutex> g(h.lock);
        // An empty symbol in the handover means the box shows no contract, and then each message
        // that carries a symbol is refused.
        if (CarriesSymbol(m.kind) && (h.symbol.empty() || m.Field(0) != h.symbol)) return;
        if (m.kind == 'W') {
            // History rows belong to the box's own request: none before it, none after its '@'.
            if (!h.historyPending) return;
            // The '@' itself is still queued, since ApplyHistory refreshes the list on it; rows
            // that come after it fail the test above.
            if (CharAt(m.Field(1), 0) == '@') h.historyPending = false;
        }
        // The ring bounds what waits; the handover holds what the user-interface thread has
        // not reached yet. Past the ring's size the oldest market data goes.
        window = h.QueueLocked(std::move(m), kRingSlots, [](const CFuturesBoxMessage& x) {
            // True for what may be dropped: trades, bid/ask, field updates and partial level 1
            // records. A full record, history, margins and order lines are not offered, as later
            // messages would not make up for them.
            return x.kind == '2' || x.kind == '3' || x.kind == '4' || (x.kind == '6' && !x.full);
        });
    }
    // Called after the lock is released, with the window that was read under it.
    h.Posted(window, WM_SERVER_DATA);
}

void CStockBoxFuturesView::StartWorker() { StartFeedWorker(worker, ring, handover, &FeedWorker, "FuturesBox"); }

void CStockBoxFuturesView::StopWorker() { StopFeedWorker(worker, "FuturesBox"); }

bool CStockBoxFuturesView::WorkerRunning() const { return worker != nullptr && !worker->HasEnded(); }

uint64_t CStockBoxFuturesView::HandedOver() const { return handover->handedOver.load(); }
uint64_t CStockBoxFuturesView::DroppedWaiting() const { return handover->dropped.load(); }

// Messages can wait in two places, the ring before the worker and the handover after it, so both
// are emptied.
void CStockBoxFuturesView::DropQueuedMessages() { DropQueuedFeed(*ring, *handover); }

pf::LRESULT CStockBoxFuturesView::OnServerData(pf::WPARAM, pf::LPARAM) {
    // Cleared before the queue is drained, not after: a message queued just after the drain has
    // found the queue empty must still be able to lead to a new post.
    handover->postOutstanding.store(false);
    ApplyPendingMessages();
    return 1;
}

// Returns how many messages were applied, or 0 when it may not run now. A nested call leaves its
// messages in the handover, and the outer loop finds them, since it swaps until the queue is
// empty. With five messages waiting and two more arriving meanwhile, the outer call makes two
// rounds and returns 7.
int CStockBoxFuturesView::ApplyPendingMessages() {
    // A message box of an earlier message is open: later messages wait behind it.
    if (applying || ready == 0 || closing != 0) return 0;
    applying = true;
    int n = 0;
    // What waits is taken in one go, so the worker meets the lock free almost always. A symbol
    // change meanwhile (a message box's loop) leaves the old symbol's messages in the batch;
    // ApplyMessage refuses them by their symbol.
    std::deque<CFuturesBoxMessage> batch;
    for (;;) {
        {
            std::lock_guard<std::mutex> g(handover->lock);
            if (handover->messages.empty()) break;
            batch.swap(handover->messages);
        }
        for (const CFuturesBoxMessage& m : batch) {
            ApplyMessage(m);
            applied.fetch_add(1);
            ++n;
        }
        // The next swap gives this deque to the worker's side, so it must be empty; otherwise the
        // messages just applied would be queued and applied again.
        batch.clear();
    }
    applying = false;
    return n;
}

// ---------------------------------------------------------------- applying (user-interface thread)

void CStockBoxFuturesView::ApplyMessage(const CFuturesBoxMessage& m) {
    if (CarriesSymbol(m.kind) && (symbol.empty() || m.Field(0) != symbol)) return;
    // Every quote names its contract's notation, or the table knows it from another window.
    if (m.kind == '2' || m.kind == '3' || m.kind == '4' || m.kind == '6' || m.kind == 'W') {
        // These marks stand where a descriptor would, for a refused symbol or the end of a
        // history, and must not be read as a notation. The notation is taken ahead of the switch
        // because the handlers read and format their prices with fractionMode and fractionCode.
        const char status = CharAt(m.Field(1), 0);
        if (status != '*' && status != '$' && status != '@') TakeNotation(m.Field(1), m.kind == '6' && m.full);
    }
    switch (m.kind) {
        case '6': ApplyLevel1(m); break;
        case '2': ApplyTrade(m); break;
        case '3': ApplyBidAsk(m); break;
        case '4': ApplyFieldUpdate(m); break;
        case 'W': ApplyHistory(m); break;
        case 'Y': ApplyMargins(m); break;
        case 'm': ApplyOrderStatus(m); break;
        case 'o': ApplyOrderConfirmation(m); break;
        case '!':
            // The message serves as a signal only: the lock state is read from the global when the
            // message is applied, so several queued signals all end at the current state.
            if (g_ServerLock.load() != 0) DisableOrderButtons();
            else EnableOrderButtons();
            break;
        case 'i': FillRoutes(exchangeCode); break;
        case 't':
            // UpdatePositionText takes the quantities from the trade engine, not from the message,
            // so the refresh waits for the end of the list.
            if (m.positionListEnd) UpdatePositionText(symbol);
            break;
        default: break;
    }
}

// fractionCode counts only while fractionMode is 1; a blank stands for plain decimals. PriceText
// makes the same choice, so the number kept and the text shown follow one notation.
double CStockBoxFuturesView::ReadPrice(const std::string& text) const {
    return ReadFuturesPrice(text, fractionMode == 1 ? fractionCode : ' ');
}

std::string CStockBoxFuturesView::PriceText(const std::string& text) const {
    return FuturesPriceText(text, fractionMode == 1 ? fractionCode : ' ');
}

void CStockBoxFuturesView::TakeNotation(const std::string& descriptor, bool record) {
    TakeFuturesReading(symbol, descriptor, record, fractionMode, fractionCode);
}

// The fraction formatters get the size and the sign apart, the decimal branch prints the signed
// number. Last 99.5 against a close of 100 gives -0.5: sign -1, size 0.5, red, and "-0.500000" in
// decimals. No change counts as a rise and is green. `compact` matters in fraction mode only.
void CStockBoxFuturesView::ShowNetChange(bool compact) {
    const double change = lastPrice - prevClose;
    const int sign = change >= 0 ? 1 : -1;
    changeColor = sign > 0 ? kGreen : kRed;
    std::string text;
    if (fractionMode == 1) {
        text = compact ? FormatFractionPriceCompact(change * sign, sign, fractionCode)
                       : FormatFractionPrice(change * sign, sign, fractionCode);
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%f", change);
        text = buf;
    }
    SetControlText(IDC_FB_CHANGE, text);
}

void CStockBoxFuturesView::ShowVwap() {
    // The colour depends on both lastPrice and vwap, so the handlers call this after changing
    // either one. Equal values show green.
    vwapColor = lastPrice >= vwap ? kGreen : kRed;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", vwap);
    SetControlText(IDC_FB_VWAP, buf);
}

// The margins live in the quote's settlement fields: settlementPrice2 is the initial margin,
// settlementPrice1 the maintenance margin. With 5000 and 4500 the spread field shows the
// difference, 500.
void CStockBoxFuturesView::ShowMargins() {
    const double initial = quote.settlementPrice2;
    const double maintenance = quote.settlementPrice1;
    if (initial > 0) {
        SetControlText(IDC_FB_INITIAL, Format7(initial));
    } else {
        SetControlText(IDC_FB_INITIAL, "");
        SetControlText(IDC_FB_SPREAD, "");
    }
    if (maintenance > 0) {
        SetControlText(IDC_FB_SPREAD, Format7(initial - maintenance));
        SetControlText(IDC_FB_MAINT, Format7(maintenance));
    } else {
        SetControlText(IDC_FB_MAINT, "");
        SetControlText(IDC_FB_SPREAD, "");
    }
}

void CStockBoxFuturesView::SetBestLevels(const std::string& bidText, const std::string& bidSize,
                                         const std::string& askText, const std::string& askSize) {
    // A size the message left out is the one shown before; but a stored 0 is no size at all,
    // and as "0" it would take the pane's top row away.
    auto paneSize = [](const std::string& field, int stored) {
        // The message's own text wins, even "0". If it is empty, a stored 12 gives "12" and a
        // stored 0 gives an empty string.
        return !field.empty() ? field : stored != 0 ? std::to_string(stored) : std::string();
    };
    const std::string bidShown = paneSize(bidSize, quote.bidSize);
    const std::string askShown = paneSize(askSize, quote.askSize);
    // An empty price text with a size means that only the size is new; with both empty the pane is
    // left alone. bidPrice and askPrice go along as numbers, so callers must update them before
    // the call.
    if (bidPane != nullptr && (!bidText.empty() || !bidShown.empty()))
        bidPane->List().SetBestLevel(bidText, bidPrice, bidShown);
    if (askPane != nullptr && (!askText.empty() || !askShown.empty()))
        askPane->List().SetBestLevel(askText, askPrice, askShown);
}

// Handles full and partial records. The block under m.full sets the contract's data; the part
// after it runs for both and lets an empty price, size or volume field keep the earlier value.
void CStockBoxFuturesView::ApplyLevel1(const CFuturesBoxMessage& m) {
    const std::string& key = m.Field(0);
    const std::string& d = m.Field(1);
    if (CharAt(d, 0) == '*' || CharAt(d, 0) == '$') {
        g_OptionSubscriptions.Remove(key, this, kMask);
        const std::string text = CharAt(d, 0) == '*' ? "'" + key + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND)
                                                 : pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + key + "'";
        // The message box runs its own message loop. `applying` is still true then, so a nested
        // WM_SERVER_DATA applies nothing, and the batch that `m` and `key` refer to stays as it
        // is.
        pf::MessageBox(this, text, pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_OK);
        return;
    }
    // The link broadcast waits for the first record that is not a refusal, since the branch above
    // returns before it. Clearing the flag makes it happen once for each symbol change.
    if (symbolChanged == 1) {
        symbolChanged = 0;
        BroadcastLinkSymbol(this, key.c_str(), 2);
    }

    if (m.full) {
        if (!m.Field(17).empty()) tickStep = Decimal(m.Field(17));
        exchangeCode = CharAt(d, 0);
        contractText = m.Field(20);
        std::string currency = m.Field(25);
        // One leading 'T' or 'F' is not part of the currency: "TUSD" is stored as "USD".
        if (!currency.empty() && (currency[0] == 'T' || currency[0] == 'F')) currency.erase(0, 1);
        quote.SetCurrency(currency);

        const char c = CharAt(d, 1);
        // In fraction mode the tick comes from the fraction code and replaces the one read from
        // field 17 above, so this must stay after that line.
        if (fractionMode == 1) tickStep = FractionTickSize(fractionCode);
        // With decimal prices a second descriptor character of '2' gives '2' and 'h' gives '0';
        // other characters leave the code as it was. Fraction mode gives '0' in each case.
        if (fractionMode == 1 || (c >= 'g' && c <= 'i')) formatCode[0] = '0';
        else if (c >= '0' && c <= '9') formatCode[0] = c;
        // The VWAP is a decimal average whatever the contract's notation, as the DOM reads it.
        vwap = Decimal(m.Field(24));
        // Must follow the assignment of contractText, which goes into the position text and the
        // title.
        UpdatePositionText(symbol);
        if (!m.Field(19).empty()) tickValue = Decimal(m.Field(19));
        // A flag set by ApplyMargins means that the selected account's own margin is in place, and
        // the record's general figure must not overwrite it. Each margin has its own flag.
        if (!m.Field(15).empty() && quote.settlementFlag1 == 0) quote.settlementPrice1 = Decimal(m.Field(15));
        if (!m.Field(16).empty() && quote.settlementFlag2 == 0) quote.settlementPrice2 = Decimal(m.Field(16));
        ShowMargins();
        FillRoutes(exchangeCode);
    }

    if (!m.Field(11).empty()) {
        totalVolume = Int32(m.Field(11));
        SetControlText(IDC_FB_VOLUME, m.Field(11));
    }
    struct PriceField {
        size_t index;
        double* value;
        uint32_t label;   // 0: none
    };
    // Maps field numbers to members and labels. Bid and ask have no label here, as their prices go
    // to the print list and the panes.
    const PriceField prices[] = {
        {6, &lastPrice, IDC_FB_LAST}, {7, &bidPrice, 0},           {8, &askPrice, 0},
        {5, &prevClose, IDC_FB_CLOSE}, {2, &openPrice, IDC_FB_OPEN}, {3, &highPrice, IDC_FB_HIGH},
        {4, &lowPrice, IDC_FB_LOW},
    };
    // All values are read before the net change is shown, because it needs lastPrice and prevClose
    // and one record may bring both.
    for (const PriceField& p : prices)
        if (!m.Field(p.index).empty()) *p.value = ReadPrice(m.Field(p.index));
    ShowNetChange(false);
    for (const PriceField& p : prices)
        if (p.label != 0 && !m.Field(p.index).empty()) SetControlText(p.label, PriceText(m.Field(p.index)));

    // The order price is filled from the last price once after each ResetQuoteDisplay; later
    // records leave it alone, so they do not overwrite a price entered since.
    if (priceNotFilled != 0 && !m.Field(6).empty()) {
        orderPrice = lastPrice;
        priceNotFilled = 0;
        SetControlText(IDC_FB_PRICE, m.Field(6));
    }

    if (CPrintListCtrl* list = PrintList()) {
        list->SetBestBid(bidPrice);
        list->SetBestAsk(askPrice);
    }
    std::string bidSizeText = m.Field(9), askSizeText = m.Field(10);
    if (bidSizeText.empty()) bidSizeText = std::to_string(quote.bidSize);
    else quote.bidSize = Int32(bidSizeText);
    if (askSizeText.empty()) askSizeText = std::to_string(quote.askSize);
    else quote.askSize = Int32(askSizeText);
    // The panes get the raw size fields and not the filled-in texts. With no bid size sent and 0
    // stored, the label shows "0x…" while the bid pane gets an empty size.
    SetBestLevels(m.Field(7).empty() ? std::string() : PriceText(m.Field(7)), m.Field(9),
                  m.Field(8).empty() ? std::string() : PriceText(m.Field(8)), m.Field(10));
    SetControlText(IDC_FB_SIZE, bidSizeText + "x" + askSizeText);
    ShowVwap();
}

void CStockBoxFuturesView::ApplyTrade(const CFuturesBoxMessage& m) {
    long long size = -1;   // -1: no size (a sub-kind without one, or a volume that went back)
    if (m.code == '1') {
        const int32_t volume = Int32(m.Field(3));
        // Sub-kind '1' carries the day's running volume, so the trade's size is the growth: from
        // 1000 to 1012 is a trade of 12. The subtraction is done in 64 bits so that it cannot
        // overflow.
        size = static_cast<long long>(volume) - totalVolume;
        totalVolume = volume;
    } else if (m.code == '2') {
        size = Int32(m.Field(3));
        // Sub-kind '2' carries the size itself and perhaps the day's volume. Without the latter
        // the size is added: 1000 and a trade of 5 give 1005, held within the 32-bit range.
        const int32_t dayVolume = Int32(m.Field(5));
        totalVolume = dayVolume != 0 ? dayVolume : ClampInt32(static_cast<long long>(totalVolume) + size);
    }
    SetControlText(IDC_FB_VOLUME, std::to_string(totalVolume));

    const std::string& price = m.Field(2);
    // A trade without a price still counts for the volume above, but touches no price and adds no
    // print row.
    if (Decimal(price) == 0.0) return;
    const std::string text = PriceText(price);
    lastPrice = ReadPrice(price);
    ShowNetChange(false);
    SetControlText(IDC_FB_LAST, text);
    if (highPrice < lastPrice) {
        highPrice = lastPrice;
        SetControlText(IDC_FB_HIGH, text);
    }
    // 0 means that no low is known yet. Without that test a low of 0 would stay below each
    // positive price and never be replaced.
    if (lowPrice == 0 || lowPrice > lastPrice) {
        lowPrice = lastPrice;
        SetControlText(IDC_FB_LOW, text);
    }
    // With no open known, the first priced trade supplies it.
    if (openPrice <= 0) {
        openPrice = lastPrice;
        SetControlText(IDC_FB_OPEN, text);
    }
    if (CPrintListCtrl* list = PrintList())
        list->AddPrintRowDouble(text, lastPrice, size >= 0 ? std::to_string(size) : std::string(),
                                TimeText(m.Field(4)), m.Field(1), "", 0, 'L');
    ShowVwap();
}

void CStockBoxFuturesView::ApplyBidAsk(const CFuturesBoxMessage& m) {
    std::string bidSizeText = m.Field(3);
    std::string askSizeText = m.Field(5);
    if (bidSizeText.empty()) bidSizeText = std::to_string(quote.bidSize);
    else quote.bidSize = Int32(bidSizeText);
    if (askSizeText.empty()) askSizeText = std::to_string(quote.askSize);
    else quote.askSize = Int32(askSizeText);
    SetControlText(IDC_FB_SIZE, bidSizeText + "x" + askSizeText);
    // The raw text is tested as a decimal to see whether a price was sent at all; the value itself
    // is read in the contract's notation. A missing or zero price keeps the stored one.
    if (Decimal(m.Field(2)) > 0.000001) bidPrice = ReadPrice(m.Field(2));
    if (Decimal(m.Field(4)) > 0.000001) askPrice = ReadPrice(m.Field(4));
    if (CPrintListCtrl* list = PrintList()) {
        list->SetBestBid(bidPrice);
        list->SetBestAsk(askPrice);
    }
    // A price the message did not set is no new best level, only its size may be.
    const bool bidSet = Decimal(m.Field(2)) > 0.000001, askSet = Decimal(m.Field(4)) > 0.000001;
    SetBestLevels(bidSet ? PriceText(m.Field(2)) : std::string(), m.Field(3),
                  askSet ? PriceText(m.Field(4)) : std::string(), m.Field(5));
}

void CStockBoxFuturesView::ApplyFieldUpdate(const CFuturesBoxMessage& m) {
    const std::string& value = m.Field(2);
    // An empty or zero value is no update for any code, the new-day code 'L' included.
    if (Decimal(value) == 0.0) return;
    const double v = ReadPrice(value);
    // 'V' carries a count, not a price, so its text is shown as it came.
    const std::string text = m.code == 'V' ? value : PriceText(value);
    switch (m.code) {
        case 'E':
            highPrice = v;
            SetControlText(IDC_FB_HIGH, text);
            break;
        case 'F':
            lowPrice = v;
            SetControlText(IDC_FB_LOW, text);
            break;
        case 'G':
            openPrice = v;
            SetControlText(IDC_FB_OPEN, text);
            break;
        case 'I':
            prevClose = v;
            SetControlText(IDC_FB_CLOSE, text);
            ShowNetChange(false);
            break;
        // Sets the last price without a trade: high and low follow as in ApplyTrade, but the
        // volume, the open and the print list stay untouched.
        case 'J':
            lastPrice = v;
            ShowNetChange(true);
            SetControlText(IDC_FB_LAST, text);
            if (highPrice < v) {
                highPrice = v;
                SetControlText(IDC_FB_HIGH, text);
            }
            if (lowPrice == 0 || lowPrice > v) {
                lowPrice = v;
                SetControlText(IDC_FB_LOW, text);
            }
            ShowVwap();
            break;
        case 'L':
            // A new trading day: the last price and its change stay until the next trade.
            SetControlText(IDC_FB_CLOSE, text);
            SetControlText(IDC_FB_OPEN, "0");
            SetControlText(IDC_FB_HIGH, "0");
            SetControlText(IDC_FB_LOW, "0");
            SetControlText(IDC_FB_SIZE, "0x0");
            SetControlText(IDC_FB_VOLUME, "0");
            if (bidPane != nullptr) bidPane->List().ClearRows();
            if (askPane != nullptr) askPane->List().ClearRows();
            prevClose = v;
            // Zero marks these as unknown, so the next trade sets them anew: a first trade at 4510
            // becomes high, low and open at once.
            bidPrice = askPrice = highPrice = lowPrice = openPrice = vwap = 0;
            // The stored sizes must go as well, or SetBestLevels would put yesterday's size into
            // the panes just cleared when a message brings a price alone.
            quote.bidSize = quote.askSize = 0;
            totalVolume = 0;
            break;
        case 'V':
            totalVolume = Int32(value);
            SetControlText(IDC_FB_VOLUME, value);
            break;
        case 'W':
            vwap = Decimal(value);
            ShowVwap();
            break;
        default:
            break;
    }
}

void CStockBoxFuturesView::ApplyHistory(const CFuturesBoxMessage& m) {
    CPrintListCtrl* list = PrintList();
    if (list == nullptr) return;
    const std::string& d = m.Field(1);
    // The end mark carries no row; it refreshes the list once after the rows appended before it.
    if (CharAt(d, 0) == '@') {
        list->RefreshRows();
        return;
    }
    const char code = fractionMode == 1 ? fractionCode : ' ';
    list->AppendHistoryRowDouble(FuturesPriceText(m.Field(3), code), ReadFuturesPrice(m.Field(3), code), m.Field(5),
                                 TimeText(m.Field(2)), d);
}

void CStockBoxFuturesView::ApplyMargins(const CFuturesBoxMessage& m) {
    // Margins belong to an account, so those of an account other than the selected one are
    // ignored.
    if (m.Field(1) != g_SelectedAccount.Get()) return;
    // An empty field says nothing about its margin.
    const std::string& initialText = m.Field(2);
    const std::string& maintenanceText = m.Field(3);
    // A sent "0" is a margin of zero and is taken; an empty field leaves the stored margin and its
    // flag alone.
    const bool initialSet = !initialText.empty() && Decimal(initialText) >= 0;
    const bool maintenanceSet = !maintenanceText.empty() && Decimal(maintenanceText) >= 0;
    if (initialSet) {
        quote.settlementPrice2 = Decimal(initialText);
        quote.settlementFlag2 = 1;
        SetControlText(IDC_FB_INITIAL, initialText);
    }
    if (maintenanceSet) {
        quote.settlementPrice1 = Decimal(maintenanceText);
        quote.settlementFlag1 = 1;
        SetControlText(IDC_FB_MAINT, maintenanceText);
    }
    if (!initialSet && !maintenanceSet) return;
    // Uses the stored value for a side the message left out: an initial margin of 5000 alone, with
    // 4000 stored as maintenance, shows 1000.
    SetControlText(IDC_FB_SPREAD, Format7(quote.settlementPrice2 - quote.settlementPrice1));
    FillRoutes(exchangeCode);
}

void CStockBoxFuturesView::ApplyOrderStatus(const CFuturesBoxMessage& m) {
    statusColor = StatusColour(m.code, false);
    // The quantities may have changed with these letters, whichever order the line is about, so
    // the position is read again.
    if (m.code == 'E' || m.code == 'L' || m.code == 'F') UpdatePositionText(symbol);
    // Only the box's own order: an empty id belongs to no order of the box.
    if (lastOrderId[0] != '\0' && m.Field(1) == lastOrderId) SetControlText(IDC_FB_STATUS, m.Field(2));
    Invalidate();
}

void CStockBoxFuturesView::ApplyOrderConfirmation(const CFuturesBoxMessage& m) {
    statusColor = StatusColour(m.code, true);
    // Ties the box's order to its id: the line that repeats lastOrderRef brings the id, and
    // ApplyOrderStatus matches later status lines against the copy kept here. A reference of 0
    // means that there is no order to match.
    if (lastOrderRef != 0 && !m.Field(1).empty() && Int32(m.Field(1)) == lastOrderRef) {
        const std::string& id = m.Field(2);
        // Leaves room for the terminating zero; a longer id is cut.
        const size_t n = std::min(id.size(), sizeof lastOrderId - 1);
        std::memcpy(lastOrderId, id.data(), n);
        lastOrderId[n] = '\0';
        SetControlText(IDC_FB_STATUS, m.Field(3));
    }
    Invalidate();
}

// ---------------------------------------------------------------- reset, position and title

void CStockBoxFuturesView::ResetQuoteDisplay() {
    // Lets the next record with a last price fill the order price again.
    priceNotFilled = 1;
    const CStockBoxFuturesViewDoc* doc = GetBoxDoc();
    orderQuantity = useDefaultQuantity != 0 && doc != nullptr ? doc->defaultQuantity : 1;
    SetControlText(IDC_FB_QUANTITY, std::to_string(orderQuantity));
    formatCode[0] = '0';
    quote.Reset();
    // Must come before TakeNotation, since a reset after it would undo the notation it finds.
    fractionMode = 0;
    fractionCode = ' ';
    // A contract whose notation is known already reads right before its own record comes.
    TakeNotation(std::string(), false);
    exchangeCode = ' ';
    tickValue = 0;
    contractText.clear();
    lastPrice = bidPrice = askPrice = prevClose = openPrice = highPrice = lowPrice = vwap = 0;
    totalVolume = 0;
    tifPeriod = 0;
    for (uint32_t id : {IDC_FB_MAINT, IDC_FB_INITIAL, IDC_FB_SPREAD, IDC_FB_HIGH, IDC_FB_LOW, IDC_FB_CLOSE,
                        IDC_FB_OPEN, IDC_FB_LAST, IDC_FB_CHANGE, IDC_FB_SIZE, IDC_FB_VOLUME, IDC_FB_VWAP,
                        IDC_FB_PRICE, IDC_FB_STOP_LIMIT})
        SetControlText(id, "");
}

// Builds the position text, the window title and, if asked for, the order quantity from the trade
// engine's current lists. Without an engine both quantities count as 0.
void CStockBoxFuturesView::UpdatePositionText(const std::string& symbolKey) {
    if (symbolKey.empty() && contractText.empty()) return;
    int availableLong = 0, availableShort = 0;
    if (g_TradeEngine != nullptr) {
        const std::shared_ptr<COrderList> orders = g_TradeEngine->GetWorkingOrders();
        const auto longs = g_TradeEngine->GetFuturesLongs();
        const auto shorts = g_TradeEngine->GetFuturesShorts();
        // The box's pending orders are futures orders (kind 3).
        const int held = longs ? longs->GetQuantity(symbolKey) : 0;
        const int sells = orders ? orders->SumPendingCashSells(symbolKey, 3, 0) +
                                       orders->SumPendingMarginSells(symbolKey, 3, 0)
                                 : 0;
        // Pending sells reduce what is still free, but never below 0: 10 held with 4 in pending
        // sells leaves 6, with 12 it leaves 0. Shorts are reduced by pending buys in the same way.
        availableLong = held - std::min(sells, held);
        const int owed = shorts ? shorts->GetQuantity(symbolKey) : 0;
        const int buys = orders ? std::min(orders->SumPendingBuys(symbolKey, 3, 0), owed) : 0;
        availableShort = owed - buys;
    }
    char buf[64];
    std::string longText;
    if (availableLong > 0) {
        std::snprintf(buf, sizeof buf, "Long %d ", availableLong);
        longText = buf;
    }
    if (availableShort == 0) {
        positionText = longText + " " + contractText;
    } else {
        std::snprintf(buf, sizeof buf, " Short %d ", availableShort);
        positionText = longText + buf + contractText;
    }

    // The document's title holds the position of the last update after its first '-'.
    const pf::Document* document = GetDocument();
    std::string title = document != nullptr ? document->GetTitle() : std::string();
    const size_t dash = title.find('-');
    // Cuts the earlier position and the blank before it, so updates do not pile up: "Futures --
    // Long 2" goes back to "Futures" before the new text is added.
    if (dash != std::string::npos) title.resize(dash > 0 && title[dash - 1] == ' ' ? dash - 1 : dash);
    titleText = title + " -- " + positionText;
    // SendMessage returns only after the handler has run, so titleText has to be complete before
    // this call.
    SendMessage(WM_UPDATE_TITLE, 0, 0);

    // The quantity follows the free position, the long side first, then the short; with neither it
    // goes back to the document's default or 1.
    if (quantityFromPosition != 0) {
        if (availableLong > 0) {
            orderQuantity = availableLong;
        } else if (availableShort == 0) {
            const CStockBoxFuturesViewDoc* doc = GetBoxDoc();
            orderQuantity = useDefaultQuantity != 0 && doc != nullptr ? doc->defaultQuantity : 1;
        } else {
            orderQuantity = availableShort;
        }
        SetControlText(IDC_FB_QUANTITY, std::to_string(orderQuantity));
    }
}

// The box keeps prices, volume and tick data in its own members, so they are laid over a copy of
// `quote`. Sizes, currency and margins come from `quote` itself.
CQuoteSnapshot CStockBoxFuturesView::QuoteCopy() const {
    CQuoteSnapshot s = quote;
    s.open = openPrice;
    s.high = highPrice;
    s.low = lowPrice;
    s.previousClose = prevClose;
    s.last = lastPrice;
    s.bid = bidPrice;
    s.ask = askPrice;
    s.volume = totalVolume;
    s.vwap = vwap;
    s.futuresCode = fractionCode;
    s.futuresDigit = formatCode[0];
    s.futuresPrice1 = tickValue;
    s.futuresPrice2 = tickStep;
    s.description = contractText;
    return s;
}
