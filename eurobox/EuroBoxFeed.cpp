// The European order box's feed: the ring's intake and the worker's handling of quote, book,
// route and order messages.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eurobox/EuroBox.h"
#include "platform/base/Codepage.h"
#include "net/FieldHelpers.h"
#include "net/MarketData.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/Resource.h"
#include "res/ids/EuroBox.h"
#include "res/ids/StockFeed.h"

namespace {

// Sized for the longest message split here, the Level 1 quote, whose highest field read is f[25].
// No caller may ask for more.
constexpr int kMaxFields = 26;

// The payload between `start` and the ETX (or the end), split at commas into 64-byte fields.
struct Fields {
    CommaField f[kMaxFields];
    int count = 0;
    Fields(const char* m, int length, int start, int n) {
        int end = length;
        while (end > start && (m[end - 1] == '\x03' || m[end - 1] == '\0' || m[end - 1] == '\x04')) --end;
        // A full Level I ends "<payload>\x04\x03": the marker is not part of the last field.
        count = start < end ? SplitCommaFields(m + start, end - start, f, n) : SplitCommaFields("", 0, f, n);
    }
    const char* operator[](int i) const { return f[i]; }
    // Gives '\0' past the end of a field, so callers can test a letter without first checking the
    // field's length.
    char At(int i, size_t k) const { return k < std::strlen(f[i]) ? f[i][k] : '\0'; }
};

// A price from the wire; what is not a finite number counts as 0 (nothing to show).
double Num(const char* text) {
    // atof gives 0 for text that is no number, but it also reads "nan" and "inf", which the next
    // line turns into 0.
    const double v = std::atof(text);
    return std::isfinite(v) ? v : 0.0;
}

std::string Fmt4(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", v);
    return b;
}

std::string Sizes(long long bid, long long ask) {
    char b[64];
    std::snprintf(b, sizeof b, "%lldx%lld", bid, ask);
    return b;
}

// The exchange character and the quote's class letter; a character not yet known is left out.
std::string ExchangeText(char exchange, char letter) {
    std::string s;
    if (exchange != '\0') s += exchange;
    if (letter != '\0') s += letter;
    return s;
}

// The byte before the ETX (or before the end when there is none).
char ByteBeforeEtx(const char* m, int length) {
    // Trailing zero bytes are skipped first, then a single ETX. A message ending "\x04\x03\0"
    // gives '\x04', which ApplyLevel1 takes as the mark of a full quote; one ending "5\x03" gives
    // '5'.
    int end = length;
    while (end > 0 && m[end - 1] == '\0') --end;
    if (end > 0 && m[end - 1] == '\x03') --end;
    return end > 0 ? m[end - 1] : '\0';
}

// Where the symbol starts, by the type byte.
int SymbolStart(char type) { return type == '3' || type == '6' ? 2 : 3; }

// The one reader of the European '8' lives in the market-data catalogue.
bool ReadBookFrame(const char* m, int length, CEuroBookMsg& out) {
    return ReadEuroBook(std::string_view(m, static_cast<size_t>(length)), out);
}

// UTF-8 text cut to a field without splitting a character.
template <size_t N>
void CopyUtf8ToField(char (&field)[N], std::string_view text) {
    // A text of N bytes or more is cut at N - 1 to leave room for the terminator. The loop then
    // steps back while the first dropped byte is a continuation byte. With an 8-byte field and a
    // two-byte character at bytes 6 and 7, n goes from 7 to 6 and the character is dropped whole.
    size_t n = text.size() < N ? text.size() : N - 1;
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

}  // namespace

// ---------------------------------------------------------------- intake (producer thread)

void CEuroBox::OnServerMessage(const char* message, short* length, int32_t /*source*/) {
    // Runs on the producer's thread, so it only filters by type and copies the message into the
    // ring; HandleFeedMessage does the rest on the worker. Two bytes are the least that hold a
    // type.
    if (message == nullptr || length == nullptr || *length < 2 || !initialised_.load()) return;
    const int n = *length;
    switch (message[1]) {
        case '2': case '3': case '4': case '6': case 'i': case 'm': case 'o': break;
        case '8':
            if (n < 3) return;
            // Live book updates pass at any time, but snapshot rows only while a snapshot is
            // awaited. ApplyBook tests the flag again, since it can change while a row waits in
            // the ring.
            if (message[2] == kEuroBookUpdate) break;
            if (message[2] == kEuroBookSnapshot && snapshotExpected_.load()) break;
            return;
        default: return;
    }
    ring_->Put(message, n);
}

// ---------------------------------------------------------------- worker

void CEuroBox::HandleFeedMessage(const char* message, int length) {
    if (message == nullptr || length < 2) return;
    // ApplyOrderLine sizes its text buffers by kSlotBytes, so a longer message is cut to that
    // here.
    if (length > CMessageRing::kSlotBytes) length = CMessageRing::kSlotBytes;
    // Counted once the message is fully applied (its texts, cells and posts made).
    struct CountWhenDone {
        // The destructor counts on every way out below this point, dropped messages included.
        // Being declared before the lock guards, it runs after they have let go and after the
        // deferred calls. Messages refused by the first test are not counted.
        std::atomic<uint64_t>& n;
        ~CountWhenDone() { n.fetch_add(1, std::memory_order_release); }
    } count{handled_};
    const char type = message[1];
    {
        // One hold covers the symbol check and the changes that follow, so the message is applied
        // to the symbol it was checked against.
        pf::CsGuard g(boxLock_);
        // Starts empty so that nothing left by an earlier message is carried out for this one.
        deferred_ = Deferred();
        // Market data of a symbol the box no longer shows (taken just before a change) is let go.
        if (type == '2' || type == '3' || type == '4' || type == '6' || type == '8') {
            // The symbol is the first field, at offset 2 for types '3' and '6' and offset 3 for
            // '2', '4' and '8', where m[2] holds a further code. Types 'i', 'm' and 'o' skip this
            // check.
            const int start = SymbolStart(type);
            if (length <= start) return;
            CommaField sym;
            SplitCommaFields(message + start, length - start, &sym, 1);
            if (!IsCurrentSymbol(sym)) return;
        }
        switch (type) {
            case 'i': PostUi(UiAction{UiAction::FillRoutes, {}, 0}); break;
            case '2': ApplyTrade(message, length); break;
            case '3': ApplyBidAsk(message, length); break;
            case '4': ApplyFieldUpdate(message, length); break;
            case '6': ApplyLevel1(message, length); break;
            case '8': ApplyBook(message, length); break;
            case 'm': case 'o': ApplyOrderLine(message, length); break;
            default: break;
        }
    }
    // Work that takes other locks, after BoxLock is released.
    Deferred d;
    {
        pf::CsGuard g(boxLock_);
        // The requests are moved to a local under a second short hold, so the calls below can use
        // them without the lock.
        d = std::move(deferred_);
        deferred_ = Deferred();
    }
    if (!d.unsubscribe.empty()) g_MainSubscriptions.Remove(d.unsubscribe, this, kSubscriptionMask);
    if (!d.broadcast.empty()) BroadcastLinkSymbol(this, d.broadcast.c_str(), 0);
}

// Needs quote.last and quote.previousClose to be up to date. A last of 10.5 against a close of 10
// shows "0.5000" and "5.0000%"; no change at all takes the up colour.
void CEuroBox::ShowChange() {
    const double change = quote.last - quote.previousClose;
    changeColor_ = change >= 0 ? kChangeUpColor : kChangeDownColor;
    // With no previous close yet, the percentage is 0 instead of a division by zero.
    const double percent = quote.previousClose > 0.000001 ? change / quote.previousClose * 100.0 : 0.0;
    SetControlText(IDC_EB_CHANGE, Fmt4(change));
    char b[64];
    std::snprintf(b, sizeof b, "%.4f%%", percent);
    SetControlText(IDC_EB_CHANGE_PERCENT, b);
}

void CEuroBox::ShowVwap() { SetControlText(IDC_EB_VWAP, Fmt4(quote.vwap)); }

// Compares with quote.previousBid, so it has to be called before the caller overwrites that. An
// equal bid keeps the earlier colour and downTick and causes no repaint.
void CEuroBox::BidTick(double newBid) {
    if (newBid > quote.previousBid) {
        bidTickColor_ = kTickUpColor;
        order.downTick = false;
    } else if (newBid < quote.previousBid) {
        bidTickColor_ = kTickDownColor;
        order.downTick = true;
    } else {
        return;
    }
    if (pf::Wnd* c = Control(IDC_EB_BEST_BID)) c->Invalidate();
}

// Blanks the labels only; the numbers in quote stay as they were.
void CEuroBox::ClearLevel1Texts() {
    static constexpr int kIds[] = {IDC_EB_HIGH, IDC_EB_LOW,  IDC_EB_CLOSE, IDC_EB_OPEN, IDC_EB_LAST,
                                   IDC_EB_CHANGE, IDC_EB_CHANGE_PERCENT, IDC_EB_SIZE, IDC_EB_VOLUME,
                                   IDC_EB_VWAP, IDC_EB_EXCHANGE, IDC_EB_BEST_BID, IDC_EB_BEST_ASK};
    for (int id : kIds) SetControlText(id, "");
}

void CEuroBox::ClearBooks() {
    bidList.ClearLevels();
    askList.ClearLevels();
}

// The code in m[2] decides how volume is read: '1' carries the total in field 3, '2' the total in
// field 5 when there is one, or else an amount to add from field 3. The price is in field 2 for
// any code.
void CEuroBox::ApplyTrade(const char* m, int length) {
    const Fields f(m, length, 3, 6);
    const char sub = length > 2 ? m[2] : '\0';
    if (sub == '1') {
        quote.volume = std::atoll(f[3]);
        SetControlText(IDC_EB_VOLUME, f[3]);
    } else if (sub == '2') {
        if (f.count >= 6) {
            quote.volume = std::atoll(f[5]);
            SetControlText(IDC_EB_VOLUME, f[5]);
        } else {
            // Without a total the trade's size is added: 1000 plus a field of 300 shows "1300".
            quote.volume += std::atoll(f[3]);
            char b[32];
            std::snprintf(b, sizeof b, "%lld", static_cast<long long>(quote.volume));
            SetControlText(IDC_EB_VOLUME, b);
        }
    }
    const double p = Num(f[2]);
    // The volume above has already been taken, so a message without a price still updates it and
    // leaves the prices alone.
    if (p == 0) return;
    quote.last = p;
    ShowChange();
    if (quote.high < p) quote.high = p;
    // A low of 0 means none is known yet. Without that test the first positive price could never
    // replace it.
    if (quote.low == 0 || quote.low > p) quote.low = p;
    // When no open is known, the first trade price stands in for it.
    if (!(quote.open > 0)) quote.open = p;
    SetControlText(IDC_EB_LAST, Fmt4(quote.last));
    SetControlText(IDC_EB_HIGH, Fmt4(quote.high));
    SetControlText(IDC_EB_LOW, Fmt4(quote.low));
    SetControlText(IDC_EB_OPEN, Fmt4(quote.open));
    // The average is not worked out from trades; the last value received is shown again.
    ShowVwap();
}

// Takes the message only when the third character of field 1 is a space. Bid price and size are in
// fields 2 and 3, ask price and size in 4 and 5, and a side that is zero or blank keeps its former
// value.
void CEuroBox::ApplyBidAsk(const char* m, int length) {
    const Fields f(m, length, 2, 6);
    if (f.At(1, 2) != ' ') return;
    const double bid = Num(f[2]), ask = Num(f[4]);
    if (bid > 0) {
        SetControlText(IDC_EB_BEST_BID, Fmt4(bid));
        // Has to run before previousBid is overwritten below, or no tick would be seen.
        BidTick(bid);
        quote.bid = bid;
    }
    if (ask > 0) {
        quote.ask = ask;
        SetControlText(IDC_EB_BEST_ASK, Fmt4(ask));
    }
    // These become the base for the next message's tick. When this message had no bid, quote.bid
    // still holds the earlier one.
    quote.previousBid = quote.bid;
    quote.previousAsk = quote.ask;
    const int bidSize = std::atoi(f[3]), askSize = std::atoi(f[5]);
    if (bidSize != 0) quote.bidSize = bidSize;
    if (askSize != 0) quote.askSize = askSize;
    // Both sizes share one label, so it is rebuilt from the record when either changes. With
    // 300x500 on show, a message with sizes 200 and 0 gives "200x500".
    if (bidSize != 0 || askSize != 0) SetControlText(IDC_EB_SIZE, Sizes(quote.bidSize, quote.askSize));
    SetControlText(IDC_EB_EXCHANGE, ExchangeText(quote.exchange, f.At(1, 1)));
}

// Updates a single value, chosen by the letter in m[2]. As in ApplyBidAsk, the third character of
// field 1 must be a space; a value of zero is ignored.
void CEuroBox::ApplyFieldUpdate(const char* m, int length) {
    const Fields f(m, length, 3, 3);
    if (f.At(1, 2) != ' ') return;
    const double v = Num(f[2]);
    if (v == 0) return;
    switch (length > 2 ? m[2] : '\0') {
        case 'A':
        case 'J':
            // A new last price also widens the day's range, as in ApplyTrade, but leaves the open
            // and the volume alone.
            quote.last = v;
            if (quote.high < v) quote.high = v;
            if (quote.low == 0 || quote.low > v) quote.low = v;
            SetControlText(IDC_EB_LAST, Fmt4(v));
            SetControlText(IDC_EB_HIGH, Fmt4(quote.high));
            SetControlText(IDC_EB_LOW, Fmt4(quote.low));
            ShowChange();
            ShowVwap();
            break;
        case 'E': quote.high = v; SetControlText(IDC_EB_HIGH, Fmt4(v)); break;
        case 'F': quote.low = v; SetControlText(IDC_EB_LOW, Fmt4(v)); break;
        case 'G': quote.open = v; SetControlText(IDC_EB_OPEN, Fmt4(v)); break;
        case 'I': quote.previousClose = v; SetControlText(IDC_EB_CLOSE, Fmt4(v)); break;
        // The record gets the number cut to a whole, while the label shows the text as it was
        // received.
        case 'V': quote.volume = static_cast<int64_t>(v); SetControlText(IDC_EB_VOLUME, f[2]); break;
        case 'W': quote.vwap = v; SetControlText(IDC_EB_VWAP, f[2]); break;
        default: break;
    }
}

// Handles three kinds of message in turn: a refusal marked by '*' or '$' in field 1, a full quote
// marked by '\x04' before the ETX, and otherwise a partial quote in which blank or zero prices
// change nothing.
void CEuroBox::ApplyLevel1(const char* m, int length) {
    const Fields f(m, length, 2, kMaxFields);
    const char status = f.At(1, 0);
    if (status == '*' || status == '$') {
        char text[512];
        if (status == '*') {
            // Only noted here, because removing the subscription takes other locks;
            // HandleFeedMessage does it once boxLock_ is free.
            deferred_.unsubscribe = f[0];
            std::snprintf(text, sizeof text, "'%s' %s", f[0], pf::LoadString(IDS_SYMBOL_NOT_FOUND).c_str());
        } else {
            std::snprintf(text, sizeof text, "%s '%s'(Level 1)", pf::LoadString(IDS_DATA_NOT_PERMITTED).c_str(), f[0]);
        }
        PostMessageBox(text, pf::MB_OK | pf::MB_ICONERROR);
        ClearLevel1Texts();
        SetControlText(IDC_EB_PRICE, "0");
        // An unknown symbol has no book either. A '$' refusal concerns Level 1 alone, so the books
        // are kept.
        if (status == '*') ClearBooks();
        return;
    }
    // The exchange makes one pending request give one broadcast. The twin's switch is tested
    // first, so where it is off the pending flag is left set.
    if (twin_.broadcastWithLevel1 && broadcastPending_.exchange(false)) deferred_.broadcast = f[0];

    if (ByteBeforeEtx(m, length) == '\x04') {
        // Once a full quote has been taken, further ones are dropped for as long as the flag stays
        // set.
        if (fullQuoteLoaded_.load()) return;
        fullQuoteLoaded_ = true;
        // The name is converted before it is cut, because CopyUtf8ToField looks for character
        // boundaries in UTF-8.
        CopyUtf8ToField(quote.securityName, WireTextToUser(f[20]));
        quote.vwap = Num(f[24]);
        const char indicator = f.At(23, 0);
        // A blank indicator keeps the earlier one. 'T' clears shortExempt and 't' sets it, and
        // both refresh the short button; '4' sets shortExempt without that refresh; any other
        // letter is just stored.
        if (indicator != '\0') {
            quote.shortSaleIndicator = indicator;
            if (indicator == 'T' || indicator == 't') {
                quote.shortExempt = indicator == 't';
                PostUi(UiAction{UiAction::ShortButton, {}, 0});
            } else if (indicator == '4') {
                quote.shortExempt = true;
            }
        }
        // Kept because later messages bring only the class letter; ExchangeText puts this
        // character in front of it.
        quote.exchange = f.At(1, 0);
        PostUi(UiAction{UiAction::FillRoutes, {}, 0});
        // A full quote replaces the values outright, zeros included, unlike the partial quote
        // further down.
        quote.open = Num(f[2]);
        quote.high = Num(f[3]);
        quote.low = Num(f[4]);
        quote.previousClose = Num(f[5]);
        quote.last = Num(f[6]);
        quote.bid = Num(f[7]);
        quote.ask = Num(f[8]);
        SetControlText(IDC_EB_OPEN, f[2]);
        SetControlText(IDC_EB_HIGH, f[3]);
        SetControlText(IDC_EB_LOW, f[4]);
        SetControlText(IDC_EB_CLOSE, f[5]);
        SetControlText(IDC_EB_LAST, f[6]);
        SetControlText(IDC_EB_BEST_BID, f[7]);
        SetControlText(IDC_EB_BEST_ASK, f[8]);
        // Gives the next bid something to be compared with; the full quote itself does not count
        // as a tick.
        quote.previousBid = quote.bid;
        quote.previousAsk = quote.ask;
        quote.bidSize = std::atoi(f[9]);
        quote.askSize = std::atoi(f[10]);
        SetControlText(IDC_EB_SIZE, std::string(f[9]) + "x" + f[10]);
        quote.volume = std::atoll(f[11]);
        SetControlText(IDC_EB_VOLUME, f[11]);
        SetControlText(IDC_EB_EXCHANGE, f[1]);
        ShowChange();
        SetControlText(IDC_EB_VWAP, f[24]);
        PostUi(UiAction{UiAction::PositionText, CurrentSymbol(), 0});
        CopyToField(quote.instrumentCode1, f[21]);
        CopyToField(quote.instrumentCode2, f[22]);
        // Works once per request: the first full quote fills the order price with the last price,
        // and clearing the flag keeps later quotes from overwriting what the user has entered
        // since.
        if (order.priceToFill) {
            order.priceToFill = false;
            order.price = quote.last;
            SetControlText(IDC_EB_PRICE, f[6]);
        }
        const char* currency = f[25];
        // A leading 'T' or 'F' is skipped, so "TEUR" is stored as "EUR".
        if (currency[0] == 'T' || currency[0] == 'F') ++currency;
        CopyToField(quote.currency, currency);
        return;
    }

    // Copies a price and its label only when the field holds a number other than zero, so a blank
    // field cannot wipe a known value.
    auto take = [&](int i, double& v, int id) {
        const double x = Num(f[i]);
        if (x != 0) {
            v = x;
            SetControlText(id, f[i]);
        }
    };
    take(2, quote.open, IDC_EB_OPEN);
    take(3, quote.high, IDC_EB_HIGH);
    take(4, quote.low, IDC_EB_LOW);
    take(5, quote.previousClose, IDC_EB_CLOSE);
    take(6, quote.last, IDC_EB_LAST);
    if (Num(f[7]) > 0) {
        quote.bid = Num(f[7]);
        SetControlText(IDC_EB_BEST_BID, f[7]);
    }
    if (Num(f[8]) > 0) {
        quote.ask = Num(f[8]);
        SetControlText(IDC_EB_BEST_ASK, f[8]);
    }
    // No tick is worked out on this path; the bid just taken becomes the base for the next
    // comparison.
    quote.previousBid = quote.bid;
    quote.previousAsk = quote.ask;
    const int bidSize = std::atoi(f[9]), askSize = std::atoi(f[10]);
    if (bidSize != 0) quote.bidSize = bidSize;
    if (askSize != 0) quote.askSize = askSize;
    if (bidSize != 0 || askSize != 0) SetControlText(IDC_EB_SIZE, Sizes(quote.bidSize, quote.askSize));
    if (std::atoll(f[11]) > 0) {
        quote.volume = std::atoll(f[11]);
        SetControlText(IDC_EB_VOLUME, f[11]);
    }
    // The class letter is the third character of field 1 here, but the second in ApplyBidAsk.
    SetControlText(IDC_EB_EXCHANGE, ExchangeText(quote.exchange, f.At(1, 2)));
    // Last and previous close may both have changed above, so the difference is worked out once,
    // after them.
    ShowChange();
    ShowVwap();
}

// Handles live updates first, which write one level and return, and then the snapshot, whose rows
// arrive one by one until a marker ends it. A frame that ReadBookFrame cannot read is dropped.
void CEuroBox::ApplyBook(const char* m, int length) {
    CEuroBookMsg b;
    if (!ReadBookFrame(m, length, b)) return;
    if (!b.snapshot) {
        if (!b.IsStockClass()) return;
        bidList.SetLevelCells(b.level, b.bid.price, b.bid.volume, b.bid.participants, true);
        askList.SetLevelCells(b.level, b.ask.price, b.ask.volume, b.ask.participants, true);
        // Level 0 is the best price on each side, so this row alone also feeds the best bid and
        // ask labels and the size.
        if (b.level == 0) {
            // A missing or non-finite price becomes 0, which the tests below take as no news for
            // that side.
            double bid = b.bid.Price().value_or(0), ask = b.ask.Price().value_or(0);
            if (!std::isfinite(bid)) bid = 0;
            if (!std::isfinite(ask)) ask = 0;
            if (bid > 0) {
                SetControlText(IDC_EB_BEST_BID, Fmt4(bid));
                // Compared before previousBid is overwritten further down. Unlike BidTick, this
                // sets the colour without touching order.downTick.
                if (bid > quote.previousBid) bidTickColor_ = kTickUpColor;
                else if (bid < quote.previousBid) bidTickColor_ = kTickDownColor;
                quote.bid = bid;
                if (pf::Wnd* c = Control(IDC_EB_BEST_BID)) c->Invalidate();
            }
            if (ask > 0) {
                quote.ask = ask;
                SetControlText(IDC_EB_BEST_ASK, Fmt4(ask));
            }
            quote.previousBid = quote.bid;
            quote.previousAsk = quote.ask;
            const long long bs = b.bid.Volume().value_or(0), as = b.ask.Volume().value_or(0);
            if (bs != 0) quote.bidSize = static_cast<int32_t>(bs);
            if (as != 0) quote.askSize = static_cast<int32_t>(as);
            if (bs != 0 || as != 0) SetControlText(IDC_EB_SIZE, Sizes(quote.bidSize, quote.askSize));
        }
        return;
    }
    // A row let in by the intake may be handled after an earlier marker has already ended the
    // snapshot; it is dropped here.
    if (!snapshotExpected_.load()) return;
    switch (b.marker) {
        case '@':
            // If no row came, the flag is still set and the lists still show their former levels,
            // so an empty snapshot clears them here. Otherwise the first row has already done so.
            if (firstSnapshotRow_.load()) {
                ClearBooks();
            }
            snapshotExpected_ = false;
            break;
        case '*':
            snapshotExpected_ = false;
            // After a refusal the book subscription is given up, through the same deferred step as
            // in ApplyLevel1.
            deferred_.unsubscribe = b.symbol;
            ClearBooks();
            break;
        case '$': {
            snapshotExpected_ = false;
            deferred_.unsubscribe = b.symbol;
            ClearBooks();
            char text[512];
            std::snprintf(text, sizeof text, "%s '%s'.(EURONEXT)", pf::LoadString(IDS_DATA_NOT_PERMITTED).c_str(),
                          b.symbol.c_str());
            PostMessageBox(text, pf::MB_OK | pf::MB_ICONERROR);
            break;
        }
        default:
            // The exchange lets only the first row clear the lists and switch repainting off; the
            // following rows add to what is there.
            if (firstSnapshotRow_.exchange(false)) {
                redrawOff_ = true;
                PostUi(UiAction{UiAction::SyncRedraw, {}, 0});
                ClearBooks();
            }
            bidList.SetLevelCells(b.level, b.bid.price, b.bid.volume, b.bid.participants, false);
            askList.SetLevelCells(b.level, b.ask.price, b.ask.volume, b.ask.participants, false);
            // More rows are to come, so the repaint step at the end is left to the marker that
            // closes the snapshot.
            return;
    }
    // Every end of a snapshot turns repaint back on.
    if (redrawOff_.exchange(false)) PostUi(UiAction{UiAction::SyncRedraw, {}, 0});
    // Both lists are redrawn at the end of a snapshot, each only if its window exists.
    if (pf::Wnd* c = bidList.GetSafeHwnd() != pf::HWND{} ? static_cast<pf::Wnd*>(&bidList) : nullptr) c->Invalidate();
    if (askList.GetSafeHwnd() != pf::HWND{}) askList.Invalidate();
}

// Two kinds of line are tied together by ids. An 'o' line is matched by its reference id and
// supplies the trade id; 'm' lines are then matched by that trade id. The text of a line matching
// neither is not shown.
void CEuroBox::ApplyOrderLine(const char* m, int length) {
    const char kind = m[1];
    const char letter = length > 2 ? m[2] : '\0';
    // Black stays for letters not listed below. Some letters depend on the kind: 'F' is blue on an
    // 'o' line and amber on an 'm' line.
    pf::COLORREF color = pf::RGB(0, 0, 0);
    bool position = false;
    switch (letter) {
        case 'A': case 'S': case 'Y': color = pf::RGB(128, 0, 0); break;
        case 'C': case 'D': case 'J': case 'X': color = pf::RGB(255, 0, 0); break;
        case 'E': color = pf::RGB(0, 128, 0); position = kind == 'm'; break;
        case 'T': color = pf::RGB(0, 128, 0); break;
        case 'L': color = kind == 'o' ? pf::RGB(0, 128, 128) : pf::RGB(0, 128, 0); break;
        case 'F':
            color = kind == 'o' ? pf::RGB(0, 0, 255) : pf::RGB(192, 128, 0);
            position = kind == 'm';
            break;
        case 'G': case 'P': color = kind == 'o' ? pf::RGB(0, 0, 255) : pf::RGB(192, 128, 0); break;
        case 'a': color = pf::RGB(0, 128, 128); break;
        case 'd': color = pf::RGB(0, 0, 255); break;
        default: break;
    }
    // Asked for ahead of the id tests, so an 'm' line with 'E' or 'F' refreshes the position even
    // when it belongs to another order.
    if (position) PostUi(UiAction{UiAction::PositionText, CurrentSymbol(), 0});
    SetMessageColor(color);
    char id[36];
    ExtractField(m, length, 1, id, sizeof id - 1);
    // Before the box's first order nothing is its own.
    if (id[0] == '\0') return;
    if (kind == 'm') {
        // lastTradeId is filled by a matching 'o' line below, so an 'm' line that arrives before
        // it does not match.
        if (std::strcmp(id, order.lastTradeId) != 0) return;
        char text[CMessageRing::kSlotBytes + 1];
        ExtractField(m, length, 2, text, CMessageRing::kSlotBytes);
        SetMessageText(pf::WholeUtf8(text));
        return;
    }
    if (std::strcmp(id, order.lastReferenceId) != 0) return;
    char tradeId[36];
    ExtractField(m, length, 2, tradeId, sizeof tradeId - 1);
    // Stored before the text is shown; from here on the 'm' lines of this order are recognised.
    CopyToField(order.lastTradeId, tradeId);
    char text[CMessageRing::kSlotBytes + 1];
    // The trade engine writes order lines in the program's own text, not the wire's code page.
    ExtractField(m, length, 3, text, CMessageRing::kSlotBytes);
    SetMessageText(pf::WholeUtf8(text));
}
