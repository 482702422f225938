// Cancel confirmations of the order server ('c') and of the market ('b'), and the market's
// cancel execution ('f').
#include <algorithm>

#include "net/FieldHelpers.h"
#include "trading/BasketStore.h"
#include "trading/TradeEngine.h"
#include "trading/TradeEngineEvents.h"

using namespace trade_events;

namespace {

// The values a refused cancel-replace had before it.
void RestorePrevious(COrderTicket& v) {
    // Open is what everything filled so far leaves of the old quantity, not only the last fill.
    const int filled = v.GetFilledQty();
    // The next change dialog starts from the entry price: where the replace moved it with the
    // price, it goes back with it, or a quantity-only change would send the refused price.
    if (v.GetEntryPrice() == v.GetPrice()) v.SetEntryPrice(v.GetPreviousPrice());
    // Set only after the entry price test above, which has to compare against the refused price
    // while the ticket still holds it.
    v.SetPrice(v.GetPreviousPrice());
    v.SetQuantity(v.GetPreviousQuantity());
    // With an old quantity of 500 and 200 filled, 300 are open again. With an old quantity of 100
    // and 200 filled, the sum is -100 and the floor makes it 0.
    v.SetUnfilledQty(std::max(0, SaturatedSum(v.GetQuantity(), -static_cast<long long>(filled))));
    v.SetTradeCondition(std::string(v.GetPreviousCondition()));
    v.SetStopPrice(v.GetPreviousStopPrice());
    v.SetQualifier(std::string(v.GetPreviousQualifier()));
    v.SetTIFType(v.GetPreviousTIFType());
    v.SetTIFPeriod(v.GetPreviousTIFPeriod());
    // Clears the mark that OnCancelReplaceEcho sets to 1, so the restored version no longer counts
    // as waiting for an answer.
    v.SetReplacePending(0);
}

// A done cancel-replace: its values are the ones to go back to from now on.
void CommitReplace(COrderTicket& v) {
    // Current and previous values are equal after this. If a replace from 10.00 to 10.50 is done
    // and a later request is refused, RestorePrevious goes back to 10.50, not to 10.00.
    v.SetPreviousPrice(v.GetPrice());
    v.SetPreviousQuantity(v.GetQuantity());
    v.SetPreviousStopPrice(v.GetStopPrice());
    v.SetPreviousCondition(std::string(v.GetTradeCondition()));
    v.SetPreviousQualifier(std::string(v.GetQualifier()));
    v.SetPreviousTIFType(v.GetTIFType());
    v.SetPreviousTIFPeriod(v.GetTIFPeriod());
    v.SetReplacePending(0);
}

// Status of 'c' and 'b' ('0' differs: 'B' and 'G').
bool ApplyCancelStatus(COrderTicket& v, char status, char accepted) {
    switch (status) {
    case '0': v.SetStatus(accepted); return true;
    case '1': v.SetStatus('C'); return true;
    case '2':
        v.SetStatus('c');
        // Runs before the caller stores the version and builds its rows, so both already carry the
        // old price and quantity.
        RestorePrevious(v);
        return true;
    // An unknown letter leaves the status copied from the newest version. Neither caller tests the
    // result, so the version is still added with its new reference and text.
    default: return false;
    }
}

// Fields from byte 5 (after SOH, type, comma, status, comma).
int SplitFrom5(const char* message, int textLength, CommaField* f, int n) {
    // Callers let lengths 4 and 5 through, which hold a status but no fields. The split still runs
    // over empty text then, because the callers read f without looking at the count returned.
    return textLength > 5 ? SplitCommaFields(message + 5, textLength - 5, f, n) : (SplitCommaFields("", 0, f, n), 0);
}

}  // namespace

// ---- 'c' --------------------------------------------------------------------------------------

void CTradeEngine::OnCancelConfirm(const char* message, int length) {
    const int textLength = TextLength(message, length);
    // The status is byte 3, so a shorter text has none to read.
    if (textLength < 4) {
        ++m_Dropped;
        return;
    }
    CommaField f[3];
    SplitFrom5(message, textLength, f, 3);
    const char status = message[3];
    const char* tradeId = f[0];
    Log("OrderServer Cancel Confirm:%c,TradeID:%s,Reference:%s,ReasonID:%s", status, tradeId, f[1], f[2]);

    auto working = GetWorkingOrders();
    auto versions = working->FindEntry(tradeId);
    CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    if (!newest) return;
    // Changes go into a copy that is then added in front, which keeps the earlier version in the
    // order's history.
    COrderTicket v = *newest;
    const char kind = v.GetOrderKind();
    // A missing or non-numeric reason field reads as 0, so the text is then the one for reason 0.
    const std::string reason = COrderTicket::GetReasonText(ToInt(f[2]));
    v.SetMarketReference(f[1]);
    v.SetServerText(reason);
    ApplyCancelStatus(v, status, 'B');
    versions->AddFront(v);

    if (IsBulletBuy(kind, v)) {
        ToBullets(BulletEvent(0x05, v, Int(v.GetUnfilledQty()), v.GetStatusTime(), tradeId));
        // Type 5 above carries the open quantity, type 6 the total filled. After a '2' the open
        // quantity is the one RestorePrevious worked out.
        if (status == '1' || status == '2')
            ToBullets(BulletEvent(0x06, v, Int(v.GetFilledQty()), v.GetStatusTime(), tradeId));
        return;
    }
    // The version is already stored here, so an unlisted order keeps its state up to date and only
    // the window messages are skipped.
    if (v.GetListed() != 1) return;
    COrderRow row = RowOf(v, kWmOrderRow);
    // This message brings no time of its own, and RowOf filled in the one left from an earlier
    // version.
    row.eventTime.clear();
    row.orderId = tradeId;
    row.serverText = reason;
    row.liquidity.clear();
    ToTradeManagers(WriteOrderRow(row));
    ToTradeManagers(OpenOrderChange(v, tradeId));
    if (kind == 'F' && status == '0') NotifyFuturesWindows(v, tradeId);
    const std::string_view market = MarketOf(v);
    if (!market.empty()) NotifyOrderBoxes(WriteMarketEvent({v.GetStatus(), tradeId, v.FormatDescription()}), kind, market);
}

// ---- 'b' --------------------------------------------------------------------------------------

void CTradeEngine::OnMarketCancelConfirm(const char* message, int length) {
    const int textLength = TextLength(message, length);
    if (textLength < 4) {
        ++m_Dropped;
        return;
    }
    CommaField f[7];
    SplitFrom5(message, textLength, f, 7);
    const char status = message[3];
    const char* tradeId = f[0];
    const char* time = f[3];
    // The text to show comes in the message itself here, whereas 'c' looks it up by number. The
    // reason number in f[4] goes only to the log.
    const char* text = f[6];
    Log("Market Cancel Confirm:%c,TradeID:%s,Reference:%s,ExecID:%s,Time:%s,ReasonID:%s,Text:%s", status, tradeId, f[1],
        f[2], time, f[4], text);

    auto working = GetWorkingOrders();
    auto versions = working->FindEntry(tradeId);
    CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    if (!newest) return;
    COrderTicket v = *newest;
    const char kind = v.GetOrderKind();
    v.SetMarketReference(f[1]);
    v.SetStatusTime(time);
    v.SetExecId(f[2]);
    v.SetServerText(text);
    ApplyCancelStatus(v, status, 'G');
    versions->AddFront(v);

    // Tested ahead of the bullet branch, so an unlisted bullet buy tells no window here, while
    // OnCancelConfirm tells the bullet windows first.
    if (v.GetListed() != 1) return;
    if (IsBulletBuy(kind, v)) {
        ToBullets(BulletEvent(0x05, v, Int(v.GetUnfilledQty()), time, tradeId));
        return;
    }
    COrderRow row = RowOf(v, kWmOrderRow);
    row.eventTime = time;
    row.orderId = tradeId;
    row.serverText = text;
    row.liquidity.clear();
    ToTradeManagers(WriteOrderRow(row));
    ToTradeManagers(OpenOrderChange(v, tradeId));
    if (kind == 'F' && status == '0') NotifyFuturesWindows(v, tradeId);
    const std::string_view market = MarketOf(v);
    if (!market.empty()) NotifyOrderBoxes(WriteMarketEvent({v.GetStatus(), tradeId, v.FormatDescription()}), kind, market);
}

// ---- 'f' --------------------------------------------------------------------------------------

void CTradeEngine::OnMarketCancelExecute(const char* message, int length) {
    const int textLength = TextLength(message, length);
    if (textLength < 4) {
        ++m_Dropped;
        return;
    }
    CommaField f[4];
    SplitFrom5(message, textLength, f, 4);
    const char status = message[3];
    const char* tradeId = f[0];
    const char* time = f[3];
    Log("Market Cancel Execute:%c,TradeID:%s,Reference:%s,ExecID:%s,Time:%s", status, tradeId, f[1], f[2], time);

    auto working = GetWorkingOrders();
    auto versions = working->FindEntry(tradeId);
    CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    if (!newest) return;
    COrderTicket v = *newest;
    const char kind = v.GetOrderKind();
    v.SetMarketReference(f[1]);
    v.SetStatusTime(time);
    v.SetExecId(f[2]);
    v.SetServerText("");

    // Two statuses move here: the ticket's own and that of its entry in the working list. 'M' and
    // '7' leave the entry's alone, as does an unknown letter, which still gets its version with
    // the new reference and time.
    switch (status) {
    case '0':
        v.SetStatus('L');
        working->SetEntryStatus(tradeId, 'D');
        if (IsBulletSell(kind, v)) {
            // Gives back what was never sold: an order for 500 with 200 filled lowers the used
            // count by 300. The availability message follows so that it is written after the
            // change.
            GetBulletShares().AddUsed(v.GetSymbol(), -v.GetUnfilledQty());
            ToBullets(WriteBulletAvailability(v.GetSymbol()));
        }
        if (kind == 'S' && (v.GetSellCloseFlag() == 1 || v.GetBuyCloseFlag() == 1)) {
            RecordClosedTrade(v.GetRealizedPnl(), v.GetClosedCost(), v.GetSellCloseFlag() == 1 ? 'S' : 'B');
            // The next version starts as a copy of this one. Left in place, these amounts and
            // flags would make a later message record the same closed trade again.
            v.SetRealizedPnl(0);
            v.SetClosedCost(0);
            v.SetSellCloseFlag(0);
            v.SetBuyCloseFlag(0);
        }
        break;
    case '2': v.SetStatus('D'); working->SetEntryStatus(tradeId, 'D'); break;
    case '3':
    case '8': v.SetStatus('L'); working->SetEntryStatus(tradeId, 'D'); break;
    case '4': v.SetStatus('4'); working->SetEntryStatus(tradeId, 'D'); break;
    case '7': v.SetStatus('D'); break;
    case 'M':
        v.SetStatus('a');
        // The replace went through, so its values become the ones a later refusal returns to.
        CommitReplace(v);
        break;
    default: break;
    }
    versions->AddFront(v);

    if (IsBulletBuy(kind, v)) {
        ToBullets(BulletEvent(0x05, v, Int(v.GetUnfilledQty()), time, tradeId));
        if (status == '0') ToBullets(BulletEvent(0x06, v, Int(v.GetFilledQty()), time, tradeId));
        return;
    }
    const bool listed = v.GetListed() == 1;
    if (listed) {
        COrderRow row = RowOf(v, kWmOrderRow);
        row.eventTime = time;
        row.orderId = tradeId;
        row.serverText.clear();
        row.liquidity.clear();
        ToTradeManagers(WriteOrderRow(row));
        ToTradeManagers(OpenOrderChange(v, tradeId));
        if (status == '0') {
            // The end row reuses the row just sent, changing only type and filled. After fills of
            // 100 and then 200, the first row says 200, the last fill, and this one 300, the
            // total.
            row.type = kWmEndRow;
            row.filled = Int(v.GetFilledQty());
            ToTradeManagers(WriteOrderRow(row));
        }
        if (kind == 'F') NotifyFuturesWindows(v, tradeId);
    }
    // Outside the listed test, so it also holds for unlisted orders. With the reserve gone,
    // ContinueReserve and SendReserveSlice find no entry under this ID and send no further slice.
    if (status == '0' || status == '3' || status == '8') {
        RefreshPositionPages(kind);
        DropReserve(tradeId);
    }
    // Kept apart from the listed block above so that the order boxes hear of the change after the
    // position pages and the reserve are dealt with.
    if (listed) {
        const std::string_view market = MarketOf(v);
        if (!market.empty())
            NotifyOrderBoxes(WriteMarketEvent({v.GetStatus(), tradeId, v.FormatDescription()}), kind, market);
    }
}
