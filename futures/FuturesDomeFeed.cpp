// The DOM window's market-data path: the dispatcher copies the symbol's messages into the
// ring, the worker takes them apart and hands them over, and the user-interface thread applies
// them to the quote state and the labels, in the order they came.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "futures/FuturesDepth.h"
#include "futures/FuturesDome.h"
#include "futures/FuturesDomeDoc.h"
#include "futures/FuturesFeedFields.h"
#include "futures/FuturesFeedWorker.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "ordertools/OpenOrdersDlg.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/SnapshotMessages.h"

using namespace futures_feed;

namespace {

// A change of zero or more takes green, and a VWAP takes green only while the last price is above
// it.
constexpr pf::COLORREF kGreen = pf::RGB(0, 128, 0);
constexpr pf::COLORREF kRed = pf::RGB(255, 0, 0);

// Kinds whose field 0 is the symbol the message is about.
bool CarriesSymbol(char kind) {
    // The kinds left out ('m', 't' and the two control bytes) pass the symbol checks of both
    // FeedWorker and ApplyMessage, because they concern orders and positions and not one
    // contract's quote.
    return kind == '2' || kind == '3' || kind == '4' || kind == '6' || kind == 'Y';
}

// Market data a newer message replaces; the product record and margins come once.
bool IsDroppable(const CFuturesDomeMessage& m) {
    // The parsed message no longer holds its raw text, so a two-byte frame of start byte and kind
    // is rebuilt for ClassifyMessage. A full '6' snapshot is excluded by m.full, since it brings
    // the contract's tick size, currency and margins, which later quotes do not repeat.
    const char frame[2] = {kFrameSoh, m.kind};
    return !m.full && m.kind != 'Y' && ClassifyMessage(frame, 2) == MessageClass::MarketData;
}

}  // namespace

// ---------------------------------------------------------------- parsing (any thread)

bool IsFuturesDomeKind(unsigned char kind) {
    // A first filter, run on the dispatcher before anything is copied. A kind that passes here
    // must still get through ParseFuturesDomeMessage on the worker before it reaches the window.
    switch (kind) {
        case 0x04: case 0x05: case '!': case '2': case '3': case '4': case '6': case '8':
        case 'J': case 'W': case 'Y': case 'i': case 'm': case 'o': case 't':
            return true;
        default:
            return false;
    }
}

// Returns true only when `out` holds something ApplyMessage should see. ParseMarketFrame decides
// the market kinds by itself, and only frames it reports as Other go on to the switch below. No
// window state is read, so any thread may call it.
bool ParseFuturesDomeMessage(const char* message, int length, CFuturesDomeMessage& out) {
    int end = 0;
    switch (ParseMarketFrame(message, length, out, end)) {
        case FrameParse::Apply: return true;
        case FrameParse::Skip: return false;
        case FrameParse::Other: break;
    }
    switch (out.kind) {
        case 'm':
            // The code letter sits at index 2, behind the start byte and the kind, so a frame that
            // ends before index 3 has none to read.
            if (end < 3) return false;
            out.code = message[2];
            return out.code == 'E' || out.code == 'F' || out.code == 'L';
        case 0x04:
        case 0x05:
            return true;
        default:
            // '!', '8', 'i', 'J', 'W', 'o' and anything else: nothing to apply here.
            return false;
    }
}

// ---------------------------------------------------------------- intake and worker

void CFuturesDome::OnServerMessage(const char* message, short* length, int32_t /*source*/) {
    // Runs on the dispatcher, so it only checks and copies. A frame needs at least its start byte
    // and kind, and one longer than a ring slot is dropped whole, not cut.
    if (message == nullptr || length == nullptr) return;
    const int n = *length;
    if (n < 2 || n > CMessageRing::kSlotBytes || message[0] != kFrameSoh) return;
    if (!IsFuturesDomeKind(static_cast<unsigned char>(message[1]))) return;
    ring->Put(message, n, WindowMessageClass(message, n, ClassifyMessage(message, n)));
}

// Works from the handover alone and touches no window member, since those belong to the
// user-interface thread. Parsing is done before the lock is taken, which keeps the time the two
// threads can block each other short.
void CFuturesDome::FeedWorker(Handover& h, const char* message, int length) {
    CFuturesDomeMessage m;
    if (!ParseFuturesDomeMessage(message, length, m)) return;
    pf::HWND window{};
    {
        std::lock_guard<std::mutex> g(h.lock);
        // The handover has its own copy of the symbol, read under the lock. The test only thins
        // the queue: the window's symbol may change while a message waits, so ApplyMessage tests
        // it again.
        if (CarriesSymbol(m.kind) && m.Field(0) != h.symbol) return;
        // While the panes are not set up the messages wait here; past the limit the oldest
        // market data goes. Order notices and the product record are never dropped.
        window = h.QueueLocked(std::move(m), kRingSlots, IsDroppable);
    }
    // The window is told after the lock is released, so the user-interface thread does not wake up
    // only to wait for it.
    h.Posted(window, WM_DOME_FEED);
}

// The worker gets the ring and the handover, and FeedWorker is the function it runs for a message
// taken from the ring.
void CFuturesDome::StartWorker() { StartFeedWorker(worker, ring, handover, &FeedWorker, "FuturesDome"); }

void CFuturesDome::StopWorker() { StopFeedWorker(worker, "FuturesDome"); }

// A worker that has ended by itself counts as not running, even while the pointer is still set.
bool CFuturesDome::WorkerRunning() const { return worker != nullptr && !worker->HasEnded(); }

// Both counters are atomic, so they can be read without the handover's lock.
uint64_t CFuturesDome::HandedOver() const { return handover->handedOver.load(); }
uint64_t CFuturesDome::DroppedWaiting() const { return handover->dropped.load(); }

// Messages can wait in two places, raw in the ring and parsed in the handover, so both are passed
// to be emptied.
void CFuturesDome::DropQueuedMessages() { DropQueuedFeed(*ring, *handover); }

pf::LRESULT CFuturesDome::OnDomeFeed(pf::WPARAM, pf::LPARAM) {
    // Cleared before the queue is drained. Were it cleared afterwards, a message queued between
    // the last empty check and the clearing could find a post still marked as outstanding and be
    // left waiting without one.
    handover->postOutstanding.store(false);
    ApplyPendingMessages();
    return 0;
}

// Drains the handover in arrival order and returns how many messages were applied. It returns 0
// and leaves the queue as it is while any of the three panes is not ready, or when it is entered
// again from inside itself.
int CFuturesDome::ApplyPendingMessages() {
    // A message box of an earlier message is open: later messages wait behind it.
    if (applying) return 0;
    if (initialised == 0 || timeOfSaleReady == 0 || depthReady == 0) return 0;
    applying = true;
    int n = 0;
    for (;;) {
        CFuturesDomeMessage m;
        {
            // The lock covers only the taking of one message. ApplyMessage may open a modal
            // message box, and holding the lock through that would stall the worker for as long as
            // the box is open.
            std::lock_guard<std::mutex> g(handover->lock);
            if (handover->messages.empty()) break;
            m = std::move(handover->messages.front());
            handover->messages.pop_front();
        }
        ApplyMessage(m);
        // Counted after the message has taken effect, and atomically, so another thread can read
        // the total.
        applied.fetch_add(1);
        ++n;
    }
    // Reached only once the queue was seen empty, so whatever arrived behind an open message box
    // has been applied by the outer loop as well.
    applying = false;
    return n;
}

// ---------------------------------------------------------------- applying (user-interface thread)

bool CFuturesDome::IsOwnSymbol(const std::string& field) const { return !symbol.empty() && field == symbol; }

// Applies one message to the quote state and the labels. The notation is taken first because the
// price readers called by the handlers below depend on fractionMode and fractionCode.
void CFuturesDome::ApplyMessage(const CFuturesDomeMessage& m) {
    if (CarriesSymbol(m.kind) && !IsOwnSymbol(m.Field(0))) return;
    // Every quote names its contract's notation, or the table knows it from another window.
    if (m.kind == '2' || m.kind == '3' || m.kind == '4' || m.kind == '6') {
        // A first character of '*' or '$' marks a refusal, not a contract descriptor, so no
        // notation may be read from it. ApplyLevel1 turns it into a message box.
        const char status = CharAt(m.Field(1), 0);
        // Only the first full snapshot of a symbol counts as the product record here. ApplyLevel1
        // sets productSeen later in the same message, so the test still sees 0 for that one.
        if (status != '*' && status != '$') TakeNotation(m.Field(1), m.kind == '6' && m.full && productSeen == 0);
    }
    switch (m.kind) {
        case '6': ApplyLevel1(m); break;
        case '2': ApplyTrade(m); break;
        case '3': ApplyBidAsk(m); break;
        case '4': ApplyFieldUpdate(m); break;
        case 'Y': ApplyMargins(m); break;
        case 'm':
            if (m.code == 'E' || m.code == 'F' || m.code == 'L') UpdatePositionDisplay(symbol);
            break;
        case 't':
            // The position display is recomputed once, at the end of the list, and not for the
            // entries before it.
            if (m.positionListEnd) UpdatePositionDisplay(symbol);
            break;
        // 0x05 reloads the working orders from the engine and then refreshes, while 0x04 only
        // refreshes.
        case 0x05: ApplyOpenOrders(); break;
        case 0x04: OnRefreshOpenOrders(0, 0); break;
        default: break;
    }
}

// Turns the contract's code into a number of decimals: "2" gives 2, and anything but a digit gives
// 0.
int CFuturesDome::DecimalsCount() const {
    const char c = CharAt(decimalsCode, 0);
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// Outside fraction mode a blank code is passed, whatever fractionCode holds, so the text is read
// as a plain decimal.
double CFuturesDome::ReadPrice(const std::string& text) const {
    return ReadFuturesPrice(text, fractionMode == 1 ? fractionCode : ' ');
}

std::string CFuturesDome::PriceText(const std::string& text) const {
    if (fractionMode == 1) return FuturesPriceText(text, fractionCode);
    // Every decimal price of the contract with the decimals its quotes name.
    return FuturesDecimalText(symbol, ReadPrice(text), text);
}

void CFuturesDome::TakeNotation(const std::string& descriptor, bool record) {
    TakeFuturesReading(symbol, descriptor, record, fractionMode, fractionCode);
}

void CFuturesDome::ShowNetChange() {
    const double change = lastPrice - prevClose;
    const int sign = change >= 0 ? 1 : -1;
    changeColor = sign > 0 ? kGreen : kRed;
    std::string text;
    if (fractionMode == 1) {
        // The fraction formatter takes size and sign apart, hence fabs. The decimal branch keeps
        // the sign in the number.
        text = FormatFractionPrice(std::fabs(change), sign, fractionCode);
    } else {
        text = Format7(change);
        TrimDecimals(text, DecimalsCount());
    }
    SetControlText(IDC_FD_CHANGE, text);
}

void CFuturesDome::ShowVwap() {
    // The colour depends on the last price too, so the handlers for trades and last prices call
    // this even when the average itself has not moved.
    vwapColor = lastPrice > vwap ? kGreen : kRed;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", vwap);
    // A decimal contract's average as its prices; a fraction-priced one's in decimals.
    SetControlText(IDC_FD_VWAP, fractionMode == 1 ? std::string(buf) : FuturesDecimalText(symbol, vwap, buf));
}

// Shows both margins and their difference: 1500 initial and 1200 maintenance give a spread of 300.
// A margin of zero or less leaves its own label blank.
void CFuturesDome::ShowMargins() {
    const double initial = InitialMargin();
    const double maintenance = MaintenanceMargin();
    if (initial > 0) {
        SetControlText(IDC_FD_INITIAL, Format7(initial));
    } else {
        SetControlText(IDC_FD_INITIAL, "");
        SetControlText(IDC_FD_SPREAD, "");
    }
    if (maintenance > 0) {
        std::string spread = Format7(initial - maintenance);
        TrimDecimals(spread, DecimalsCount());
        SetControlText(IDC_FD_SPREAD, spread);
        SetControlText(IDC_FD_MAINT, Format7(maintenance));
    } else {
        SetControlText(IDC_FD_MAINT, "");
        SetControlText(IDC_FD_SPREAD, "");
    }
}

// Handles both the full snapshot and the shorter quote of kind '6'. The descriptor in field 1
// gives the exchange in its first character, the decimals code in its second and the instrument
// kind in its third; anything but 'F' there is ignored.
void CFuturesDome::ApplyLevel1(const CFuturesDomeMessage& m) {
    const std::string& key = m.Field(0);
    const std::string& d = m.Field(1);
    if (CharAt(d, 0) == '*' || CharAt(d, 0) == '$') {
        // The subscription is given up before the box opens, because the box is modal and this
        // call does not return until the user closes it.
        g_OptionSubscriptions.Remove(key, this, kMaskDome);
        const std::string text = CharAt(d, 0) == '*' ? "'" + key + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND)
                                                 : pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + key + "'";
        pf::MessageBox(this, text, pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_OK);
        return;
    }
    if (CharAt(d, 2) != 'F') return;
    // Linked windows are told of a new symbol only here, once the server has answered with a
    // futures quote, so a mistyped symbol is not passed on. Clearing the flag first makes it
    // happen once per change.
    if (symbolChanged == 1) {
        symbolChanged = 0;
        BroadcastLinkSymbol(this, key.c_str(), 2);
    }

    if (m.full) {
        // The server may send the snapshot again; only the first one of a symbol counts.
        if (productSeen == 1) return;
        productSeen = 1;
        contractText = m.Field(20);
        std::string currency = m.Field(25);
        // A leading 'T' or 'F' is not part of the currency: "FUSD" becomes "USD".
        if (!currency.empty() && (currency[0] == 'T' || currency[0] == 'F')) currency.erase(0, 1);
        quote.SetCurrency(currency);
        exchangeCode = CharAt(d, 0);
        tickSize = Decimal(m.Field(17));
        vwap = Decimal(m.Field(24));

        const char c = CharAt(d, 1);
        decimalsCode = std::string(1, c);
        // Fraction-priced contracts and the codes 'g' to 'i' have no digit to count decimals with,
        // so they are stored as "0".
        if (fractionMode == 1 || (c >= 'g' && c <= 'i')) decimalsCode = "0";
        // Replaces the tick size read from field 17 above. The code it needs was set by
        // TakeNotation before this method was called.
        if (fractionMode == 1) tickSize = FractionTickSize(fractionCode);
        // Must come after contractText is set, because the position text and the window title
        // include it.
        UpdatePositionDisplay(symbol);
        if (!m.Field(19).empty()) tickValue = Decimal(m.Field(19));
        // Margins from an account message take precedence. Once ApplyMargins has set a flag, the
        // record's general figure no longer overwrites that margin, in whichever order the two
        // messages arrive.
        if (!m.Field(15).empty() && quote.settlementFlag1 == 0) quote.settlementPrice1 = Decimal(m.Field(15));
        if (!m.Field(16).empty() && quote.settlementFlag2 == 0) quote.settlementPrice2 = Decimal(m.Field(16));
        ShowMargins();
    }

    if (!m.Field(11).empty()) {
        totalVolume = Int32(m.Field(11));
        SetControlText(IDC_FD_VOLUME, m.Field(11));
    }
    struct PriceField {
        size_t index;
        double* value;
        int label;   // 0: none
    };
    // Maps message fields to members and labels. Bid and ask have no label here; they are kept
    // because hotkey orders price from them.
    const PriceField prices[] = {
        {6, &lastPrice, IDC_FD_LAST}, {7, &bidPrice, 0},           {8, &askPrice, 0},
        {5, &prevClose, IDC_FD_CLOSE}, {2, &openPrice, IDC_FD_OPEN}, {3, &highPrice, IDC_FD_HIGH},
        {4, &lowPrice, IDC_FD_LOW},
    };
    // All values are stored before anything is shown, since the net change needs the new last
    // price and the new close together. An empty field keeps the value already held.
    for (const PriceField& p : prices)
        if (!m.Field(p.index).empty()) *p.value = ReadPrice(m.Field(p.index));
    ShowNetChange();
    for (const PriceField& p : prices)
        if (p.label != 0 && !m.Field(p.index).empty()) SetControlText(p.label, PriceText(m.Field(p.index)));

    if (!m.Field(9).empty()) quote.bidSize = Int32(m.Field(9));
    if (!m.Field(10).empty()) quote.askSize = Int32(m.Field(10));
    // Built from the remembered sizes, so a quote naming only a bid of 12 beside an earlier ask of
    // 7 shows "12x7".
    SetControlText(IDC_FD_SIZE, std::to_string(quote.bidSize) + "x" + std::to_string(quote.askSize));

    if (m.full) {
        // The stop-price field starts at the last price of the first snapshot; later quotes leave
        // it alone, so they do not overwrite what the user has set.
        stopPrice = lastPrice;
        SetControlText(IDC_FD_STOP, m.Field(6));
    }
    ShowVwap();
}

void CFuturesDome::ApplyTrade(const CFuturesDomeMessage& m) {
    // Code '1' carries the day's total, code '2' the size of this trade to be added. The sum is
    // made in 64 bits and then limited: 2147483600 plus 100 stays at 2147483647 and does not wrap
    // to a negative number.
    if (m.code == '1') totalVolume = Int32(m.Field(3));
    else if (m.code == '2') totalVolume = ClampInt32(static_cast<long long>(totalVolume) + Int32(m.Field(3)));
    SetControlText(IDC_FD_VOLUME, std::to_string(totalVolume));

    const std::string& price = m.Field(2);
    // A trade without a price changes the volume only.
    if (price.empty()) return;
    const std::string text = PriceText(price);
    lastPrice = ReadPrice(price);
    ShowNetChange();
    SetControlText(IDC_FD_LAST, text);
    if (highPrice < lastPrice) {
        highPrice = lastPrice;
        SetControlText(IDC_FD_HIGH, text);
    }
    // Zero stands for "no low yet", as after a new day. A first trade at 4500 then sets high, low
    // and open to 4500 together.
    if (lowPrice == 0 || lowPrice > lastPrice) {
        lowPrice = lastPrice;
        SetControlText(IDC_FD_LOW, text);
    }
    if (openPrice <= 0) {
        openPrice = lastPrice;
        SetControlText(IDC_FD_OPEN, text);
    }
    ShowVwap();
}

// Either side may be missing from the message: an empty size shows the remembered one, and an
// empty price leaves bidPrice or askPrice as it was.
void CFuturesDome::ApplyBidAsk(const CFuturesDomeMessage& m) {
    std::string bidSizeText = m.Field(3);
    std::string askSizeText = m.Field(5);
    if (bidSizeText.empty()) bidSizeText = std::to_string(quote.bidSize);
    else quote.bidSize = Int32(bidSizeText);
    if (askSizeText.empty()) askSizeText = std::to_string(quote.askSize);
    else quote.askSize = Int32(askSizeText);
    SetControlText(IDC_FD_SIZE, bidSizeText + "x" + askSizeText);
    if (!m.Field(2).empty()) bidPrice = ReadPrice(m.Field(2));
    if (!m.Field(4).empty()) askPrice = ReadPrice(m.Field(4));
}

void CFuturesDome::ApplyFieldUpdate(const CFuturesDomeMessage& m) {
    const std::string& value = m.Field(2);
    // A value that reads as zero is ignored for every code, so an update cannot blank a price, and
    // a new-day message without a close does not reset the day.
    if (Decimal(value) == 0.0) return;
    const double v = ReadPrice(value);
    const std::string text = PriceText(value);
    switch (m.code) {
        case 'E':
            highPrice = v;
            SetControlText(IDC_FD_HIGH, text);
            break;
        case 'F':
            lowPrice = v;
            SetControlText(IDC_FD_LOW, text);
            break;
        case 'G':
            openPrice = v;
            SetControlText(IDC_FD_OPEN, text);
            break;
        case 'I':
            prevClose = v;
            SetControlText(IDC_FD_CLOSE, text);
            ShowNetChange();
            break;
        // A last price without a trade: it moves high and low as ApplyTrade does, but adds no
        // volume and does not set the open.
        case 'J':
            lastPrice = v;
            ShowNetChange();
            SetControlText(IDC_FD_LAST, text);
            if (highPrice < v) {
                highPrice = v;
                SetControlText(IDC_FD_HIGH, text);
            }
            if (lowPrice == 0 || lowPrice > v) {
                lowPrice = v;
                SetControlText(IDC_FD_LOW, text);
            }
            ShowVwap();
            break;
        case 'L':
            // A new trading day: the last price and its change stay until the next trade.
            prevClose = v;
            SetControlText(IDC_FD_CLOSE, text);
            // Zeros here are what ApplyTrade takes as "not yet set", so the first trade of the new
            // day fills open, high and low again.
            openPrice = highPrice = lowPrice = bidPrice = askPrice = 0;
            quote.bidSize = quote.askSize = 0;
            totalVolume = 0;
            vwap = 0;
            SetControlText(IDC_FD_OPEN, "0");
            SetControlText(IDC_FD_HIGH, "0");
            SetControlText(IDC_FD_LOW, "0");
            SetControlText(IDC_FD_SIZE, "0x0");
            SetControlText(IDC_FD_VOLUME, "0");
            break;
        case 'V':
            // Volume is a count and the average of code 'W' a plain decimal, so neither uses `v`,
            // which was read in the contract's price notation.
            totalVolume = Int32(value);
            SetControlText(IDC_FD_VOLUME, value);
            break;
        case 'W':
            vwap = Decimal(value);
            ShowVwap();
            break;
        default:
            break;
    }
}

void CFuturesDome::ApplyMargins(const CFuturesDomeMessage& m) {
    // Margins are per account; those of an account other than the selected one are ignored.
    if (m.Field(1) != g_SelectedAccount.Get()) return;
    // An empty field says nothing about its margin.
    const std::string& initialText = m.Field(2);
    const std::string& maintenanceText = m.Field(3);
    const bool initialSet = !initialText.empty() && Decimal(initialText) >= 0;
    const bool maintenanceSet = !maintenanceText.empty() && Decimal(maintenanceText) >= 0;
    if (initialSet) {
        quote.settlementPrice2 = Decimal(initialText);
        // The flag keeps a product record that arrives later from replacing the account's figure.
        quote.settlementFlag2 = 1;
        SetControlText(IDC_FD_INITIAL, initialText);
    }
    if (maintenanceSet) {
        quote.settlementPrice1 = Decimal(maintenanceText);
        quote.settlementFlag1 = 1;
        SetControlText(IDC_FD_MAINT, maintenanceText);
    }
    if (initialSet || maintenanceSet) {
        // As the product record shows it: shortened to the contract's decimals.
        std::string spread = Format7(InitialMargin() - MaintenanceMargin());
        TrimDecimals(spread, DecimalsCount());
        SetControlText(IDC_FD_SPREAD, spread);
    }
}

// Rebuilds the map from the engine's orders, not from the message, which has no fields used here.
// Clearing first drops orders that are no longer working or belong to an earlier symbol.
void CFuturesDome::ApplyOpenOrders() {
    workingOrders->Clear();
    if (!symbol.empty()) workingOrders->LoadWorkingOrders(symbol, 'F');
    SetControlText(IDC_FD_MARKER, workingOrders->Count() > 0 ? "L" : "");
    OnRefreshOpenOrders(0, 0);
}

// Brings quantity, prices, labels and working orders back to the start for the current symbol, so
// `symbol` must already hold the new one when this runs.
void CFuturesDome::ResetQuote() {
    const CFuturesDomeDoc* doc = GetDomeDoc();
    // The window's own useDefaultQuantity decides, and the document supplies the number. Without a
    // document, or with the default switched off, the quantity is 1.
    orderQuantity = useDefaultQuantity != 0 && doc != nullptr ? doc->defaultQuantity : 1;
    quantityStep = doc != nullptr ? doc->quantityStep : 1;
    ShowOrderQuantity();

    lastPrice = bidPrice = askPrice = prevClose = openPrice = highPrice = lowPrice = vwap = 0;
    totalVolume = 0;
    decimalsCode = "0";
    // The old contract's notation is cleared before TakeNotation, so a symbol not yet known reads
    // as decimal and does not inherit the previous contract's fractions.
    fractionMode = 0;
    fractionCode = ' ';
    // A contract whose notation is known already reads right before its own record comes.
    TakeNotation(std::string(), false);
    exchangeCode = ' ';
    for (int id : {IDC_FD_HIGH, IDC_FD_LOW, IDC_FD_CLOSE, IDC_FD_OPEN, IDC_FD_LAST, IDC_FD_CHANGE, IDC_FD_SIZE,
                   IDC_FD_VOLUME, IDC_FD_VWAP, IDC_FD_MAINT, IDC_FD_INITIAL, IDC_FD_SPREAD, IDC_FD_MARKER})
        SetControlText(id, "");

    workingOrders->Clear();
    if (!symbol.empty()) workingOrders->LoadWorkingOrders(symbol, 'F');
    if (workingOrders->Count() > 0) SetControlText(IDC_FD_MARKER, "L");
    quote.Reset();
}
