// What the main server keeps for the account besides orders: general and specific alerts and
// the general alert events ('w'), stored basket lines ('r'), bullet grants ('x'), the bullet
// share rebuild ('k') and the balance figures (0x11).
//
// Lists the server sends again after a reconnect replace what they describe: a basket or bullet
// list's start marker empties the store it fills, an alert row replaces the alert of the same
// name (the name is the alert's key at the server), and the bullet rebuild starts from an empty
// map.
#include <climits>
#include <cstring>

#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/AlertRecords.h"
#include "trading/BasketStore.h"
#include "trading/DecimalText.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "trading/TradeEngineEvents.h"
#include "trading/WindowMessages.h"

using namespace trade_events;

namespace {

bool IsListMarker(const char* message, int length) {
    return length > 3 && (message[3] == '*' || message[3] == '@');
}

// The account kind of automatic orders: 'D', 'P' and 'S' count as margin.
char AccountKind(char type) { return (type == 'D' || type == 'P' || type == 'S') ? 'M' : type; }

}  // namespace

// ---- balances ---------------------------------------------------------------------------------

void CTradeEngine::OnAccountBalance(const char* message, short* length) {
    if (message == nullptr || length == nullptr || *length < 3 || message[0] != kFrameSoh ||
        static_cast<unsigned char>(message[1]) != 0x11) {
        ++m_Dropped;
        return;
    }
    const int len = *length;
    CommaField f[4];
    SplitCommaFields(message + 3, TextLength(message, len) - 3, f, 4);
    const std::string selected = g_SelectedAccount.Get();
    if (selected.empty() || selected != f[0]) return;
    const double dayTrading = ParseDecimalText(f[1]);
    const double overnight = ParseDecimalText(f[2]);
    const double cash = ParseDecimalText(f[3]);
    GetAccount()->Update([&](CAccountFigures& a) {
        a.dayTradingBuyingPower = dayTrading;
        a.overnightBuyingPower = overnight;
        a.cashBalance = cash;
    });
    RecomputeAccountValues();
    NotifyInfoBars(WriteCommaSignal(6));
}

// ---- baskets ----------------------------------------------------------------------------------

void CTradeEngine::OnBasketLine(const char* message, short* length) {
    if (message == nullptr || length == nullptr) return;
    const int len = *length;
    if (IsListMarker(message, len)) {
        // The server's copy is the whole store (every change pushes all of it), so a new list
        // replaces what an earlier log-in brought.
        if (message[3] == '*') GetBasketStore()->Clear();
        return;
    }
    auto received = ReadBasketLine(message, len);
    if (!received) {
        ++m_Dropped;
        return;
    }
    GetBasketStore()->Add(received->basket, std::make_unique<CBasketLine>(received->line));
}

// ---- bullets ----------------------------------------------------------------------------------

void CTradeEngine::OnBulletShares(const char* message, short* length) {
    if (message == nullptr || length == nullptr) return;
    const int len = *length;
    if (len < 3 || message[0] != kFrameSoh || message[1] != 'x') {
        ++m_Dropped;
        return;
    }
    if (IsListMarker(message, len)) {
        if (message[3] == '*') ResetBulletPositions();
        return;
    }
    const int textLength = TextLength(message, len);
    char symbol[61];
    char shares[31];
    ExtractField(message + 3, textLength - 3, 0, symbol, 60);
    ExtractField(message + 3, textLength - 3, 1, shares, 30);
    const int n = ParseIntegerText(shares);

    auto list = GetBulletPositions();
    if (!list) return;
    CPositionTranche t;
    t.quantity = n;
    t.kind = 'B';
    t.price = 0.0;
    pf::CsGuard g(list->Lock());
    if (!list->AddTranche(t, symbol)) {
        ++m_Dropped;
        return;
    }
    const long long sum = static_cast<long long>(list->GetQuantity(symbol)) + n;
    list->SetQuantity(symbol, sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
}

void CTradeEngine::RebuildBulletShares() {
    // From an empty map, so a log-in's data that comes again after a reconnect does not count
    // the grants twice.
    auto bullets = GetBulletPositions();
    auto shorts = GetStockShorts();
    auto working = GetWorkingOrders();
    m_BulletShares->Clear();
    m_BulletShares->Rebuild(bullets.get(), shorts.get(), working.get());
}

// ---- alerts -----------------------------------------------------------------------------------

void CTradeEngine::OnAlertMessage(const char* message, short* length) {
    if (message == nullptr || length == nullptr) return;
    const int len = *length;
    if (len < 4 || message[0] != kFrameSoh || message[1] != 'w') {
        ++m_Dropped;
        return;
    }
    switch (message[3]) {
    case 's': OnSpecificAlertRow(message, len); return;
    case 'g': OnGeneralAlertRow(message, len); return;
    case 'e': {
        int end = TextLength(message, len);
        if (end < len && message[end] == kFrameEtx) ++end;
        const std::string_view frame(message, static_cast<size_t>(end));
        // The frame as received; a line break inside would forge a second event line.
        std::string line(frame);
        for (char& c : line)
            if (c == '\n' || c == '\r') c = ' ';
        g_GeneralAlertLog.WriteLine(line);
        DeliverToWindows(WindowKind::Alerts, frame);
        return;
    }
    default: return;
    }
}

void CTradeEngine::OnGeneralAlertRow(const char* message, int length) {
    auto def = ReadGeneralAlertRow(message, length, g_SelectedAccount.Get());
    if (!def) return;
    pf::CsGuard g(m_AlertsLock);
    for (auto& existing : m_GeneralAlerts)
        if (std::strcmp(existing->GetName(), def->GetName()) == 0) {
            *existing = *def;
            return;
        }
    m_GeneralAlerts.push_back(std::make_shared<CAlertDefinition>(*def));
}

void CTradeEngine::OnSpecificAlertRow(const char* message, int length) {
    auto received = ReadSpecificAlertRow(message, length, g_SelectedAccount.Get());
    if (!received) return;
    CPriceAlert& alert = received->alert;
    // Fired here; its delete waits to go behind this log-in.
    if (IsFiredAlertDeletePending(alert.GetName())) return;

    // The alert of the same name, when the server sends its list again: its automatic-order
    // row is kept under the same reference id instead of a second row appearing.
    std::string oldRefId;
    std::string oldSymbol;
    bool replacing = false;
    {
        pf::CsGuard g(m_AlertsLock);
        for (const auto& existing : m_PriceAlerts)
            if (std::strcmp(existing->GetName(), alert.GetName()) == 0) {
                replacing = true;
                oldRefId = existing->GetRefId();
                oldSymbol = existing->GetSymbol();
                break;
            }
    }

    const bool autoOrder = alert.GetAutoOrderFlag() == 'T';
    bool announce = false;
    if (autoOrder) {
        if (!oldRefId.empty()) {
            alert.SetRefId(oldRefId);
        } else {
            alert.SetRefId(std::to_string(NextOrderRefId()));
            announce = true;
        }
    } else if (!oldRefId.empty()) {
        ToTradeManagers(WriteAutoOrderRemove(oldRefId));
    }
    if (announce) {
        CAutoOrderRow row;
        row.side = alert.GetSide();
        row.quantity = received->quantityText;
        row.quantity2 = received->quantityText;
        row.symbol = alert.GetSymbol();
        row.triggerPrice = received->triggerPriceText;
        row.route = alert.GetRoute();
        row.orderType = alert.GetOrderType();
        row.accountKind = AccountKind(GetAccount()->GetAccountType());
        row.tif = alert.GetTif();
        row.qualifier = alert.GetQualifier();
        row.referenceId = alert.GetRefId();
        ToTradeManagers(WriteAutoOrderAdd(row));
    }

    {
        pf::CsGuard g(m_AlertsLock);
        bool replaced = false;
        if (replacing)
            for (auto& existing : m_PriceAlerts)
                if (std::strcmp(existing->GetName(), alert.GetName()) == 0) {
                    *existing = alert;
                    replaced = true;
                    break;
                }
        if (!replaced) m_PriceAlerts.push_back(std::make_shared<CPriceAlert>(alert));
    }

    if (*alert.GetSymbol() != '\0')
        if (auto frame = ComposeFrame("A,1,1,", {alert.GetSymbol()})) SendFrameToServer(*frame, kTargetMain);
    // A replaced alert that watched another symbol no longer keeps that one's quotes alive.
    if (replacing && !oldSymbol.empty() && oldSymbol != alert.GetSymbol())
        g_MainSubscriptions.UnsubscribeUnused(oldSymbol, kSubLevel1);
}
