/*
 * Parses an echoed order or cancel, updates the working orders, then reports the change as a
 * trade-manager row and a trade-log line. InnerText finds the message inside the frame. A new
 * order is split into comma fields, checked, gathered in a CServerOrder and turned into a ticket
 * by FillServerOrder, while a cancel needs only its order id and works from the ticket already
 * stored. The list changes before anything is shown or logged, so a malformed echo produces
 * neither row nor line.
 */
#include "trading/OrderEchoes.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/OrderList.h"
#include "trading/OrderMessages.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/ServerOrder.h"
#include "trading/ServerQuantity.h"
#include "trading/WindowMessages.h"

namespace {

// The fixed fields read below end at index 19 and the tags start at 21, so 37 leaves room for 16
// tags (21 to 36).
constexpr int kEchoFields = 37;

// The text after SOH up to the ETX (or the end), for the field splitter.
bool InnerText(const char* frame, size_t length, const char*& text, int& textLength) {
    // Two bytes are the minimum so that both callers can read text[0]. SOH followed directly by
    // ETX still passes, with a text length of 0; text[0] is then the ETX, which matches no message
    // kind.
    if (frame == nullptr || length < 2 || frame[0] != kFrameSoh) return false;
    size_t end = length;
    for (size_t i = 1; i < length; ++i)
        if (frame[i] == kFrameEtx || frame[i] == '\0') {
            end = i;
            break;
        }
    // Without a terminator, end is still the whole length. The cap also keeps the cast to int in
    // range.
    if (end > 4096) return false;
    text = frame + 1;
    // The terminator is not counted: SOH, C, comma, 7, ETX has end 4 and a text length of 3. The
    // text is not cut off in place, so callers must pass the length along with it.
    textLength = static_cast<int>(end - 1);
    return true;
}

// Text that does not start with a number gives 0, and so do "nan", "inf" and values that overflow
// to infinity, so no non-finite price reaches a ticket.
double Number(const char* s) {
    errno = 0;
    const double v = std::strtod(s, nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// Text without a leading number gives 0; values beyond the int range stop at its limits.
int Integer(const char* s) {
    const long v = std::strtol(s, nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// A letter field; an empty one is a blank rather than a NUL.
char Letter(const char* s) { return s[0] != '\0' ? s[0] : ' '; }

std::string LogText(std::string_view s) { return TradeLogText(s); }

}  // namespace

EchoResult OnSentEcho(const char* frame, size_t length, int listed, COrderList& workingOrders) {
    const char* text = nullptr;
    int textLength = 0;
    if (!InnerText(frame, length, text, textLength)) return EchoResult::Malformed;
    const char kind = text[0];
    if (kind != 'F' && kind != 'O' && kind != 'S') return EchoResult::Malformed;

    CommaField f[kEchoFields];
    const int count = SplitCommaFields(text, textLength, f, kEchoFields);
    const std::string account = g_SelectedAccount.Get();
    // The account is field 3, so a message with fewer than four fields cannot be matched to an
    // account and is treated as foreign. This runs before the other fields are checked, so a bad
    // id or quantity is reported only for the selected account.
    if (count < 4 || account.empty() || account != f[3]) return EchoResult::OtherAccount;
    // The id becomes the key of the list entry, so it must meet the same length limit that
    // COrderList applies.
    if (f[18][0] == '\0' || std::strlen(f[18]) > COrderList::kMaxId) return EchoResult::Malformed;
    int quantity = 0;
    if (!ReadServerQuantity(f[5], quantity)) return EchoResult::Malformed;

    // The symbol ends at the first '|': "ABC|X" becomes "ABC"; without a '|' the whole field is
    // kept.
    const std::string symbol(f[1], std::strcspn(f[1], "|"));
    CServerOrder r;
    r.kind = kind;
    r.orderId = f[18];
    r.symbol = symbol;
    r.underlying = f[2];
    r.side = Letter(f[6]);
    r.tradeType = Letter(f[9]);
    r.condition = f[11];
    r.route = f[12];
    r.qualifier = f[13];
    r.mmid = f[10];
    r.openClose = f[15];
    r.tif = Letter(f[7]);
    r.tifPeriod = Integer(f[8]);
    r.price = Number(f[4]);
    r.stopPrice = Number(f[14]);
    r.quantity = quantity;
    // Nothing is filled yet, so the open quantity equals the ordered one.
    r.open = quantity;
    const std::string now = OrderTimeNow();
    r.statusTime = now;
    r.account = f[3];
    r.user = f[16];
    COrderTicket t;
    FillServerOrder(t, r);
    t.SetListed(listed);
    t.SetOptionRight(Letter(f[17]));
    t.SetContractText(f[19]);
    t.SetSendTime(now);
    t.SetLastFill(0);
    t.SetStatus('S');
    // Optional values follow as tags of the form ?1<digit>=<value>, in any order; "?16=2.5" sets
    // the OCO price to 2.5. Unknown digits and other fields are skipped, and a repeated tag
    // overwrites the earlier value.
    for (int i = 21; i < count; ++i) {
        const char* tag = f[i];
        // The tests run left to right and stop at the first mismatch, so a field shorter than four
        // characters is not read past its NUL.
        if (tag[0] != '?' || tag[1] != '1' || tag[2] < '0' || tag[2] > '9' || tag[3] != '=') continue;
        const char* value = tag + 4;
        switch (tag[2]) {
            case '0': t.SetDisplayFlag(Letter(value)); break;
            case '4': t.SetDisplayType(Integer(value)); break;
            case '5': t.SetLiquidityFlag(Letter(value)); break;
            case '6': t.SetOcoPrice(Number(value)); break;
            case '7': t.SetOcoText(value); break;
            case '8': t.SetOcoSecondPrice(Number(value)); break;
            case '9': t.SetCurrency(value); break;
            default: break;
        }
    }
    // Must succeed before the row and the log line are written, or the windows would show an order
    // that the list does not hold.
    if (!workingOrders.AddFront(t, t.GetOrderId())) return EchoResult::Malformed;

    const std::string sideAndType = t.GetSideAndTypeText();
    const char* tif = TifText(t.GetTIFType());
    // An unlisted order is still stored and logged; only the row is left out.
    if (listed == 1) {
        COrderRow row;
        row.type = kWmOrderRow;
        row.status = 'S';
        row.statusText = pf::LoadString(IDS_STATUS_SENT);
        row.sideAndType = sideAndType;
        row.quantity = f[5];
        row.filled = "0";
        row.unfilled = f[5];
        row.symbol = t.GetSymbol();
        row.price = f[4];
        row.mmid = t.GetMMID();
        row.route = t.GetRoute();
        row.qualifier = t.GetQualifier();
        row.tif = tif;
        row.orderId = t.GetOrderId();
        row.condition = t.GetTradeCondition();
        row.liquidity = RowLetter(DescriptionLiquidityLetter(t.GetLiquidityFlag()));
        row.stopPrice = f[14];
        row.currency = t.GetCurrency();
        DeliverToWindows(WindowKind::TradeManager, WriteOrderRow(row));
    }
    g_TradeLog.Printf("SENT %s,Qty:%s,Fill:,Unfill:%s,Symbol:%s,Price:%s,MMID:%s,Route:%s,Qualifier:%s,TIFType:%s,ID:%s\n",
                      LogText(sideAndType).c_str(), LogText(f[5]).c_str(), LogText(f[5]).c_str(),
                      LogText(t.GetSymbol()).c_str(), LogText(f[4]).c_str(), LogText(t.GetMMID()).c_str(),
                      LogText(t.GetRoute()).c_str(), LogText(t.GetQualifier()).c_str(), tif,
                      LogText(t.GetOrderId()).c_str());
    return EchoResult::Added;
}

// The echo supplies just the id; every other value in the row and log line comes from the newest
// stored version.
EchoResult OnCancelEcho(const char* frame, size_t length, COrderList& workingOrders) {
    const char* text = nullptr;
    int textLength = 0;
    if (!InnerText(frame, length, text, textLength) || text[0] != 'C') return EchoResult::Malformed;
    // One byte more than the limit passed to ExtractField, for the closing NUL.
    char id[51];
    ExtractField(text, textLength, 1, id, 50);
    if (id[0] == '\0') return EchoResult::Malformed;

    // The shared pointer keeps the versions alive even if the entry is removed from the list
    // meanwhile.
    const std::shared_ptr<CTicketList> versions = workingOrders.FindEntry(id);
    const CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    if (!newest) {
        g_TradeLog.Printf("SEND CANCEL ,Qty:,Fill:,Unfill:,Symbol:,Price:,MMID:,Route:,Qualifier:,TIFType:,ID:%s\n",
                          LogText(id).c_str());
        return EchoResult::NotFound;
    }
    // Stored versions are const and may be held elsewhere, so the status changes on a copy that
    // becomes the new front version.
    COrderTicket copy = *newest;
    copy.SetStatus('A');
    versions->AddFront(copy);

    const std::string sideAndType = copy.GetSideAndTypeText();
    const char* tif = TifText(copy.GetTIFType());
    const std::string quantity = std::to_string(copy.GetQuantity());
    const std::string lastFill = std::to_string(copy.GetLastFill());
    const std::string unfilled = std::to_string(copy.GetUnfilledQty());
    const std::string price = RowPrice(copy.GetPrice());

    COrderRow row;
    row.type = kWmOrderRow;
    row.status = 'A';
    row.statusText = pf::LoadString(IDS_STATUS_CANCEL_SENT);
    row.sideAndType = sideAndType;
    row.quantity = quantity;
    row.filled = lastFill;
    row.unfilled = unfilled;
    row.symbol = copy.GetSymbol();
    row.price = price;
    row.mmid = copy.GetMMID();
    row.route = copy.GetRoute();
    row.qualifier = copy.GetQualifier();
    row.tif = tif;
    // The row carries the echoed id, the log line the ticket's own. They can differ after
    // RenameEntry, which changes the entry's id but not its tickets.
    row.orderId = id;
    row.condition = copy.GetTradeCondition();
    row.stopPrice = RowPrice(copy.GetStopPrice());
    row.currency = copy.GetCurrency();
    DeliverToWindows(WindowKind::TradeManager, WriteOrderRow(row));

    g_TradeLog.Printf(
        "SEND CANCEL %s,Qty:%s,Fill:%s,Unfill:%s,Symbol:%s,Price:%s,MMID:%s,Route:%s,Qualifier:%s,TIFType:%s,ID:%s\n",
        LogText(sideAndType).c_str(), quantity.c_str(), lastFill.c_str(), unfilled.c_str(), LogText(copy.GetSymbol()).c_str(),
        price.c_str(), LogText(copy.GetMMID()).c_str(), LogText(copy.GetRoute()).c_str(),
        LogText(copy.GetQualifier()).c_str(), tif, LogText(copy.GetOrderId()).c_str());
    return EchoResult::Added;
}
