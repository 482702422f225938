// Drop copies ('d'): orders of the account accepted, executed or cancelled, whether or not this
// client entered them; and the echo of a cancel-replace that the account sent.
//
// A drop copy of another account is ignored like an echo of one: the server may copy every
// account of a user to each of its sessions. An executed drop copy takes the same fill
// effects as an execution (positions, tranches, realised profit, counters); it carries nothing
// in its version because a drop copy's execution is final, so a closed trade is recorded at once.
#include <cstring>

#include "net/FieldHelpers.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/ServerOrder.h"
#include "trading/TradeEngine.h"
#include "trading/TradeEngineEvents.h"
#include "trading/WindowMessages.h"

using namespace trade_events;

namespace {

using Fields = const char (*)[64];

char AccountKind(char type) { return (type == 'D' || type == 'P' || type == 'S') ? 'M' : type; }

void LogDropCopy(const char* head, Fields f) {
    // Each drop-copy line is followed by a blank line.
    Log("%s:Account:%s,Operate:%s,Trade ID:%s,Symbol:%s,Side:%s,Trade Condition:%s,Reference:%s,ExecID:%s,"
        "Executed Ref ID:%s,Price:%s,Shares:%s,Time:%s,Text:%s,Route:%s",
        head, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13]);
    g_TradeLog.WriteLine("");
}

// The text row of a drop copy (types 4 and 7): every field a text.
COrderRow DropCopyRow(uint8_t type, const COrderTicket& t, Fields f, std::string_view text) {
    COrderRow r;
    r.type = type;
    r.status = t.GetStatus();
    r.statusText = COrderTicket::GetStatusText(t.GetStatus());
    r.sideAndType = t.GetSideAndTypeText();
    r.quantity = f[10];
    r.filled = "0";
    r.unfilled = f[10];
    r.symbol = f[3];
    r.price = f[9];
    r.mmid = t.GetMMID();
    r.route = t.GetRoute();
    r.qualifier = t.GetQualifier();
    r.eventTime = f[11];
    r.orderId = f[2];
    r.serverText = std::string(text);
    r.condition = f[5];
    return r;
}

}  // namespace

void CTradeEngine::OnDropCopy(const char* message, short* length) {
    if (message == nullptr || length == nullptr) return;
    if (g_OrderSnapshotStarted.load() == 0) return;
    const int len = *length;
    if (len < 3 || message[0] != kFrameSoh || message[1] != 'd') {
        ++m_Dropped;
        return;
    }
    CommaField f[15];
    SplitCommaFields(message + 3, TextLength(message, len) - 3, f, 15);
    const std::string selected = g_SelectedAccount.Get();
    if (selected.empty() || selected != f[0]) return;
    int shares = 0;
    if (!ReadServerQuantity(f[10], shares)) {
        ++m_Dropped;
        return;
    }
    switch (f[1][0]) {
    case 'U': OnDropCopyAccepted(f); break;
    case 'T': OnDropCopyExecuted(f); break;
    case 'V': OnDropCopyCanceled(f); break;
    default: break;
    }
}

namespace {

// The ticket of a drop copy with `shares` open of `shares`. A drop copy names no time in force,
// qualifier or stop: an order the engine already follows (`known`, its newest version) keeps
// its own, so the copy leaves it changeable as it was.
COrderTicket MakeDropCopyTicket(Fields f, char accountType, int shares, const COrderTicket* known) {
    CServerOrder r;
    r.kind = 'S';
    r.orderId = f[2];
    r.symbol = f[3];
    // A side letter 'T' is a short sale.
    r.side = f[4][0] == 'T' ? 'S' : f[4][0];
    r.tradeType = f[4][0] == 'T' ? 'S' : AccountKind(accountType);
    r.condition = f[5];
    r.route = f[13];
    r.price = ToDouble(f[9]);
    r.quantity = shares;
    r.open = shares;
    r.statusTime = f[11];
    r.account = f[0];
    COrderTicket t;
    FillServerOrder(t, r, known);
    t.SetMarketReference(f[6]);
    t.SetExecId(f[7]);
    t.SetDropCopyAccount(f[8]);
    t.SetServerText(f[12]);
    return t;
}

}  // namespace

void CTradeEngine::OnDropCopyAccepted(Fields f) {
    LogDropCopy("DropCopyAccepted", f);
    auto working = GetWorkingOrders();
    auto entry = working->FindEntry(f[2]);
    const CTicketPtr known = entry ? entry->GetNewest() : nullptr;
    COrderTicket t = MakeDropCopyTicket(f, GetAccount()->GetAccountType(), ToInt(f[10]), known.get());
    t.SetLastFill(0);
    t.SetStatus('P');
    if (entry) entry->AddFront(t);
    else working->AddFront(t, f[2]);

    ToTradeManagers(WriteOrderRow(DropCopyRow(kWmOrderRow, t, f, f[12])));
    ToTradeManagers(OpenOrderChange(t, f[2]));
    ToTradeManagers(WriteSignal(kWmStockPositions));
}

void CTradeEngine::OnDropCopyCanceled(Fields f) {
    LogDropCopy("DropCopyCanceled", f);
    auto working = GetWorkingOrders();
    auto entry = working->FindEntry(f[2]);
    const CTicketPtr known = entry ? entry->GetNewest() : nullptr;
    COrderTicket t = MakeDropCopyTicket(f, GetAccount()->GetAccountType(), ToInt(f[10]), known.get());
    t.SetLastFill(0);
    t.SetStatus('L');
    if (entry) entry->AddFront(t);
    else working->AddFront(t, f[2]);

    ToTradeManagers(WriteOrderRow(DropCopyRow(kWmOrderRow, t, f, f[12])));
    ToTradeManagers(OpenOrderChange(t, f[2]));
    ToTradeManagers(WriteOrderRow(DropCopyRow(kWmEndRow, t, f, "")));
    ToTradeManagers(WriteSignal(kWmStockPositions));
}

void CTradeEngine::OnDropCopyExecuted(Fields f) {
    LogDropCopy("DropCopyExecuted", f);
    const int shares = ToInt(f[10]);
    if (shares <= 0) {
        // No fill to apply: counting it would lower the executed volume.
        ++m_Dropped;
        return;
    }
    auto working = GetWorkingOrders();
    auto entry = working->FindEntry(f[2]);
    const CTicketPtr known = entry ? entry->GetNewest() : nullptr;
    COrderTicket t = MakeDropCopyTicket(f, GetAccount()->GetAccountType(), shares, known.get());
    const double price = ToDouble(f[9]);
    // The fill's price is not the order's: a known order keeps the price a change starts from.
    if (known) t.SetEntryPrice(known->GetEntryPrice());
    t.SetUnfilledQty(0);
    t.SetLastFill(shares);
    t.SetLiquidityFlag(f[14][0]);
    t.SetStatus('E');

    int orderQuantity = shares;
    long long filledTotal = shares;
    if (entry) {
        entry->AddQuantity(shares);
        if (CTicketPtr newest = entry->GetNewest()) {
            if (newest->GetQuantity() != 0) orderQuantity = newest->GetQuantity();
            filledTotal = static_cast<long long>(shares) + newest->GetFilledQty();
        }
        t.SetQuantity(orderQuantity);
        entry->AddFront(t);
    } else {
        working->AddFront(t, f[2]);
    }

    COrderTicket effects = t;
    ApplyFillEffects({'S', '0', shares, price, 0}, effects);
    RecomputeAccountValues();
    ToTradeManagers(WriteSignal(kWmStockPositions));
    ToKind(WindowKind::AccountManager, WriteAccountChange(4));
    ToKind(WindowKind::InfoBarView, WriteSignal(0x05));

    COrderRow row = DropCopyRow(kWmOrderRow, t, f, f[12]);
    row.filled = f[10];
    row.unfilled = "0";
    row.tif = TifText(t.GetTIFType());
    row.liquidity = RowLetter(t.GetLiquidityFlag());
    ToTradeManagers(WriteOrderRow(row));

    COrderRow end = row;
    end.type = kWmEndRow;
    end.quantity = Int(orderQuantity);
    end.filled = std::to_string(filledTotal > INT32_MAX ? INT32_MAX : filledTotal);
    end.serverText.clear();
    end.stopPrice = RowPrice(t.GetStopPrice());
    end.currency.clear();
    ToTradeManagers(WriteOrderRow(end));

    // A reserve's slice sent on an earlier connection reports its fill this way after a new
    // log-in: once filled in full the reserve goes on as it does on an execution.
    if (g_ServerLock.load() == 0 && known && shares >= known->GetUnfilledQty()) ContinueReserve(f[2], price);
}

// ---- the cancel-replace echo ------------------------------------------------------------------

void CTradeEngine::OnCancelReplaceEcho(const char* message, int length) {
    const int textLength = TextLength(message, length);
    if (textLength < 3) {
        ++m_Dropped;
        return;
    }
    CommaField f[20];
    SplitCommaFields(message + 3, textLength - 3, f, 20);
    const std::string selected = g_SelectedAccount.Get();
    if (selected.empty() || selected != f[3]) return;
    int quantity = 0;
    if (!ReadServerQuantity(f[5], quantity)) {
        ++m_Dropped;
        return;
    }
    if (char* bar = std::strchr(f[1], '|')) *bar = '\0';

    std::string sideAndType;
    auto working = GetWorkingOrders();
    auto entry = working->FindEntry(f[18]);
    CTicketPtr newest = entry ? entry->GetNewest() : nullptr;
    if (newest) {
        COrderTicket v = *newest;
        v.SetStatus('Y');
        v.SetPreviousPrice(v.GetPrice());
        v.SetPrice(ToDouble(f[4]));
        // The next change starts from the price this replace asked for, as after one sent here.
        v.SetEntryPrice(v.GetPrice());
        const int filled = v.GetFilledQty();
        v.SetPreviousQuantity(v.GetQuantity());
        v.SetQuantity(quantity);
        // What is open is what the new quantity leaves after everything filled so far.
        const long long open = static_cast<long long>(v.GetQuantity()) - filled;
        v.SetUnfilledQty(open > 0 ? static_cast<int>(open > INT32_MAX ? INT32_MAX : open) : 0);
        v.SetPreviousTIFType(v.GetTIFType());
        v.SetTIFType(f[7][0]);
        v.SetPreviousTIFPeriod(v.GetTIFPeriod());
        v.SetTIFPeriod(ToInt(f[8]));
        v.SetMMID(f[10]);
        v.SetPreviousCondition(v.GetTradeCondition());
        v.SetTradeCondition(f[11]);
        v.SetPreviousQualifier(v.GetQualifier());
        v.SetQualifier(f[13]);
        v.SetPreviousStopPrice(v.GetStopPrice());
        v.SetStopPrice(ToDouble(f[14]));
        v.SetOpenCloseCode(f[15]);
        v.SetOptionRight(f[17][0]);
        v.SetReplacePending(1);
        entry->AddFront(v);
        sideAndType = v.GetSideAndTypeText();

        COrderRow r;
        r.type = kWmOrderRow;
        r.status = 'Y';
        r.statusText = pf::LoadString(IDS_STATUS_REPLACE_SENT);
        r.sideAndType = sideAndType;
        r.quantity = f[5];
        r.unfilled = f[5];
        r.symbol = f[1];
        r.price = f[4];
        r.mmid = f[10];
        r.route = f[12];
        r.qualifier = f[13];
        r.tif = TifText(f[7][0]);
        r.eventTime = f[19];
        r.orderId = f[18];
        r.condition = f[11];
        r.stopPrice = f[14];
        ToTradeManagers(WriteOrderRow(r));
    } else {
        // No version to change: the line still names the order as the echo describes it.
        COrderTicket echo;
        echo.SetOrderKind(f[0][0]);
        echo.SetSide(f[6][0]);
        echo.SetTradeType(f[9][0]);
        echo.SetTradeCondition(f[11]);
        sideAndType = echo.GetSideAndTypeText();
    }
    Log("%s %s,Qty:%s,Fill:%s,Unfill:%s,Symbol:%s,Price:%s,MMID:%s,Route:%s,Qualifier:%s,TIFType:%s,ID:%s",
        "SENT CANCEL REPLACE", sideAndType.c_str(), f[5], "", f[5], f[1], f[4], f[10], f[12], f[13], f[7], f[18]);
}
