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
#include "trading/PostOrder.h"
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
    const std::string id(tradeId);
    {
        // Its next slice is before the trader already: a second report of the fill asks nothing.
        std::lock_guard<std::mutex> g(m_AskedLock);
        if (m_ReservesAsked.count(id) != 0) return;
    }

    // The reserve itself changes only once the slice goes (SendReserveSlice).
    COrderTicket j = *r;
    j.SetOrderId(std::to_string(NextOrderRefId()));
    const int display = r->GetLastFill();
    // A display size of 0 or below would send empty children forever: the rest goes at once.
    const bool continues = display > 0 && r->GetQuantity() > display;
    const int childQuantity = continues ? display : r->GetQuantity();
    j.SetQuantity(childQuantity);
    j.SetUnfilledQty(childQuantity);
    j.SetLastFill(0);
    if (j.GetSide() == 'B') {
        const std::string_view condition = j.GetTradeCondition();
        const double compare = (condition == "MKT" || condition == "MOO" || condition == "MOC") ? fillPrice : j.GetPrice();
        if (GetAccount()->GetMarginPriceThreshold() > compare) j.SetTradeType('C');
    }
    if (!ConfirmOrders()) {
        SendReserveSlice(id, std::move(j), true);
        return;
    }
    // The gate first, so nobody is asked to confirm a child that cannot leave.
    if (const OrderGateReason why = CheckOrderGate(j); why != OrderGateReason::None) {
        ReserveSliceRefused(GateOutcome(why), j, id);
        return;
    }
    {
        std::lock_guard<std::mutex> g(m_AskedLock);
        m_ReservesAsked.insert(id);
    }
    // Asked on the user-interface thread while the feed goes on; the answer acts there.
    AskTrader(OrderConfirmText(j.FormatDescription()), pf::MB_ICONERROR | pf::MB_YESNO, [this, id, j](int answer) {
        {
            std::lock_guard<std::mutex> g(m_AskedLock);
            m_ReservesAsked.erase(id);
        }
        SendReserveSlice(id, j, answer == pf::IDYES);
    });
}

void CTradeEngine::SendReserveSlice(const std::string& tradeId, COrderTicket j, bool yes) {
    auto reserves = GetReserveOrders();
    auto entry = reserves->FindEntry(tradeId);
    CTicketPtr r = entry ? entry->GetNewest() : nullptr;
    if (!r) {
        // Cancelled or reset while the trader read: nothing to send.
        Log("Reserve gone before its next order went, ID:%s", tradeId.c_str());
        return;
    }
    if (!yes) {
        // The trader stopped the reserve: it ends, and its row with it.
        DropReserve(tradeId);
        return;
    }
    // Asked here, before the reserve follows the slice: the session may have changed while the
    // trader read.
    if (const OrderGateReason why = CheckOrderGate(j); why != OrderGateReason::None) {
        ReserveSliceRefused(GateOutcome(why), j, tradeId);
        return;
    }
    const COrderTicket held = *r;
    const int display = r->GetLastFill();
    const bool continues = display > 0 && r->GetQuantity() > display;
    const std::string next = j.GetOrderId();
    // The reserve follows the slice before it leaves: the slice's answers may come on the
    // dispatcher thread before this thread runs again.
    if (continues) {
        entry->UpdateNewest([&](COrderTicket& t) { t.SetQuantity(t.GetQuantity() - display); });
        reserves->RenameEntry(tradeId, next);
    } else {
        reserves->Remove(tradeId);
    }
    ToTradeManagers(WriteReserveContinues({tradeId, next}));
    const PostOutcome out = SendOwnOrder(j);
    if (out.Sent()) return;
    // Refused on its way out after all: the reserve is as it was before the slice, and its rows
    // are built again from the lists.
    reserves->Remove(next);
    reserves->AddFront(held, tradeId);
    ToTradeManagers(WriteSignal(kWmReserveOrders));
    ReserveSliceRefused(out, j, tradeId);
}

void CTradeEngine::ReserveSliceRefused(const PostOutcome& out, const COrderTicket& slice, std::string_view id) {
    BoxOwnOrderNotSent("Reserve", out, slice);
    // The server lock holds every reserve as it is, as at each fill it comes in (no slice leaves,
    // no entry goes); the next log-in takes it up. Any other refusal ends it, with its row.
    if (out.gate != OrderGateReason::ServerLocked) DropReserve(id);
}
