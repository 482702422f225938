// Executions ('e'): the fill's version, its effects on positions and profit, the windows, and
// the next child order of a reserve whose child was completely filled.
#include <cstring>

#include "net/FieldHelpers.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "trading/BasketStore.h"
#include "trading/OrderGate.h"
#include "trading/TradeEngine.h"
#include "trading/TradeEngineEvents.h"

using namespace trade_events;

namespace {

bool EndsOrder(const COrderTicket& v) {
    const char s = v.GetStatus();
    return v.GetUnfilledQty() == 0 || s == 'X' || s == '4' || s == 'T';
}

}  // namespace

void CTradeEngine::OnExecution(const char* message, int length) {
    const int textLength = TextLength(message, length);
    if (textLength < 4) {
        ++m_Dropped;
        return;
    }
    CommaField f[12];
    SplitCommaFields(message, textLength, f, 12);
    int volume = 0, unfilled = 0;
    if (!ReadServerQuantity(f[6], volume) || !ReadServerQuantity(f[7], unfilled)) {
        ++m_Dropped;
        return;
    }
    const char status = message[3];
    const char* tradeId = f[2];
    const char* time = f[9];
    Log("Market Execute:%c,TradeID:%s,Reference:%s,ExecID:%s,Price:%s,Volume:%s,Unfill:%s,Commission:%s,Time:%s,MMID:%s",
        status, tradeId, f[3], f[4], f[5], f[6], f[7], f[8], time, f[10]);
    const double price = ToDouble(f[5]);

    auto working = GetWorkingOrders();
    auto versions = working->FindEntry(tradeId);
    CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    if (newest) {
        COrderTicket v = *newest;
        const char kind = v.GetOrderKind();
        v.SetMarketReference(f[3]);
        v.SetExecId(f[4]);
        v.SetPrice(price);
        v.SetLastFill(volume);
        v.SetUnfilledQty(unfilled);
        v.SetStatusTime(time);
        v.SetServerText("");
        if (f[10][0] != '\0') v.SetMMID(f[10]);
        v.SetLiquidityFlag(f[11][0]);
        switch (status) {
        case '0':
            if (unfilled == 0) {
                v.SetStatus('E');
                working->SetEntryStatus(tradeId, 'D');
            } else {
                v.SetStatus('F');
            }
            break;
        case '2': v.SetStatus('X'); working->SetEntryStatus(tradeId, 'D'); break;
        case '4': v.SetStatus('4'); working->SetEntryStatus(tradeId, 'D'); break;
        case 'J': v.SetStatus('H'); working->SetEntryStatus(tradeId, 'P'); break;
        case 'K': v.SetStatus('K'); break;
        case 'T': v.SetStatus('T'); working->SetEntryStatus(tradeId, 'D'); break;
        default: break;
        }

        if (status != '0') {
            if (IsBulletSell(kind, v)) {
                GetBulletShares().AddUsed(v.GetSymbol(), -v.GetUnfilledQty());
                ToBullets(WriteBulletAvailability(v.GetSymbol()));
            }
            if (kind == 'S' && (v.GetSellCloseFlag() == 1 || v.GetBuyCloseFlag() == 1)) {
                RecordClosedTrade(v.GetRealizedPnl(), v.GetClosedCost(), v.GetSellCloseFlag() == 1 ? 'S' : 'B');
                v.SetRealizedPnl(0);
                v.SetClosedCost(0);
                v.SetSellCloseFlag(0);
                v.SetBuyCloseFlag(0);
            }
        }

        ApplyFillEffects({kind, status, volume, price, unfilled}, v);
        versions->AddFront(v);

        if (IsBulletBuy(kind, v)) {
            ToBullets(WriteBulletAvailability(v.GetSymbol()));
            ToBullets(BulletEvent(0x05, v, Int(v.GetUnfilledQty()), time, tradeId));
            if (EndsOrder(v)) ToBullets(BulletEvent(0x06, v, Int(v.GetFilledQty()), time, tradeId));
            return;   // a bullet buy tells only the bullet windows
        }
        {
            RecomputeAccountValues();
            if (kind == 'O') RefreshPositionPages('S');
            RefreshPositionPages(kind);
            ToKind(WindowKind::AccountManager, WriteAccountChange(4));
            ToKind(WindowKind::InfoBarView, WriteSignal(0x05));
            if (v.GetListed() == 1) {
                COrderRow row = RowOf(v, kWmOrderRow);
                row.filled = Int(volume);
                row.eventTime = time;
                row.orderId = tradeId;
                row.serverText.clear();
                row.liquidity = RowLetter(v.GetLiquidityFlag());
                ToTradeManagers(WriteOrderRow(row));
                ToTradeManagers(OpenOrderChange(v, tradeId));
                if (EndsOrder(v)) {
                    row.type = kWmEndRow;
                    row.filled = Int(v.GetFilledQty());
                    ToTradeManagers(WriteOrderRow(row));
                }
                if (kind == 'F') NotifyFuturesWindows(v, tradeId);
                const std::string_view market = MarketOf(v);
                if (!market.empty())
                    NotifyOrderBoxes(WriteMarketEvent({v.GetStatus(), tradeId, v.FormatDescription()}), kind, market);
            }
        }
    }

    // The reserve step: nothing is sent or dropped while the server holds the lock.
    if (g_ServerLock.load() != 0) return;
    if (status == '0' && unfilled == 0)
        ContinueReserve(tradeId, price);
    else if (status == '2' || status == '4' || status == 'J')
        DropReserve(tradeId);
}

void CTradeEngine::OnLogInDataDone() {
    // The outage may have filled or ended a slice: its execution or cancel came while nobody
    // listened, and only the listed state tells.
    if (g_ServerLock.load() != 0) return;
    auto working = GetWorkingOrders();
    for (const COrderEntryInfo& e : GetReserveOrders()->Entries()) {
        auto slice = working->FindEntry(e.id);
        CTicketPtr v = slice ? slice->GetNewest() : nullptr;
        if (!v) {
            Log("Reserve kept, its order not listed at the log-in, ID:%s", e.id.c_str());
            continue;
        }
        const char status = v->GetStatus();
        if (status == 'E') ContinueReserve(e.id, v->GetPrice());
        else if (status != '\0' && std::strchr("4JLOTX", status) != nullptr) DropReserve(e.id);
    }
}

void CTradeEngine::ContinueReserve(std::string_view tradeId, double fillPrice) {
    auto reserves = GetReserveOrders();
    auto entry = reserves->FindEntry(tradeId);
    CTicketPtr r = entry ? entry->GetNewest() : nullptr;
    if (!r) return;

    COrderTicket j = *r;
    j.SetOrderId(std::to_string(NextOrderRefId()));
    const int display = r->GetLastFill();
    // A display size of 0 or below would send empty children forever: the rest goes at once.
    const bool continues = display > 0 && r->GetQuantity() > display;
    const int childQuantity = continues ? display : r->GetQuantity();
    j.SetQuantity(childQuantity);
    j.SetUnfilledQty(childQuantity);
    j.SetLastFill(0);
    if (continues)
        entry->UpdateNewest([&](COrderTicket& t) { t.SetQuantity(t.GetQuantity() - display); });
    else
        reserves->Remove(tradeId);

    if (j.GetSide() == 'B') {
        const std::string_view condition = j.GetTradeCondition();
        const double compare = (condition == "MKT" || condition == "MOO" || condition == "MOC") ? fillPrice : j.GetPrice();
        if (GetAccount()->GetMarginPriceThreshold() > compare) j.SetTradeType('C');
    }
    const std::string now = OrderTimeNow();
    j.SetStatusTime(now);
    j.SetSendTime(now);

    // The gate first, so nobody is asked to confirm a child that cannot leave.
    const OrderGateReason why = CheckOrderGate(j);
    if (why != OrderGateReason::None) Log("Reserve order not sent, ID:%s: %s", j.GetOrderId(), OrderGateText(why).c_str());
    bool send = why == OrderGateReason::None;
    if (send && ConfirmOrders()) {
        const std::string text = pf::LoadString(IDS_ORDER_CONFIRM_HEAD) + "\r\n\r\n" + j.FormatDescription() +
                                 "\r\n\r\n" + pf::LoadString(IDS_ORDER_CONFIRM_TAIL);
        send = pf::AfxMessageBox(text, pf::MB_ICONERROR | pf::MB_YESNO) == static_cast<int>(pf::IDYES);
    }
    if (!send) {
        // The user (or the gate) stopped the reserve: its row goes rather than naming a child never sent,
        // and no entry is left behind under an id no later fill will carry.
        DropReserve(tradeId);
        return;
    }
    auto working = GetWorkingOrders();
    working->AddFront(j, j.GetOrderId());
    if (!PostOrder(j).Sent()) {
        // Never followed as working when it did not leave: the reserve ends here.
        working->Remove(j.GetOrderId());
        if (continues) DropReserve(tradeId);
        return;
    }
    ToTradeManagers(WriteReserveContinues({std::string(tradeId), j.GetOrderId()}));
    if (continues) reserves->RenameEntry(tradeId, j.GetOrderId());
}
