// Order confirmations: the order server's acceptance ('o') and the market's ('m'), and the
// fan-out steps every order-event handler shares.
#include <cstring>

#include "net/FieldHelpers.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "trading/BasketStore.h"
#include "trading/TradeEngine.h"
#include "trading/TradeEngineEvents.h"

using namespace trade_events;

// ---- shared steps -----------------------------------------------------------------------------

void CTradeEngine::NotifyOrderBoxes(std::string_view line, char kind, std::string_view market) {
    // The market matters only for stocks, where it picks the window kind, and a market not named
    // here reaches no window. Options and futures each go to two window kinds whatever the market
    // is.
    switch (kind) {
    case 'S':
        if (market == "US")
            ToKind(WindowKind::Stocks, line);
        else if (market == "FR" || market == "NL" || market == "BE")
            ToKind(WindowKind::Euronext, line);
        else if (market == "DE")
            ToKind(WindowKind::Xetra, line);
        break;
    case 'O':
        ToKind(WindowKind::Options, line);
        ToKind(WindowKind::OptionOrderBox, line);
        break;
    case 'F':
        ToKind(WindowKind::Futures, line);
        ToKind(WindowKind::FuturesDome, line);
        break;
    default: break;
    }
}

// Sends just a signal without data, for the one page that matches the kind. Other kinds, such as
// 'B', refresh nothing.
void CTradeEngine::RefreshPositionPages(char kind) {
    if (kind == 'S')
        ToTradeManagers(WriteSignal(kWmStockPositions));
    else if (kind == 'O')
        ToTradeManagers(WriteSignal(kWmOptionPositions));
    else if (kind == 'F')
        ToTradeManagers(WriteSignal(kWmFuturesPositions));
}

// The entry status is looked up by the id passed in, so callers change the entry's status and key
// first. Each window gets the order update before the refresh signal, and a fresh length variable,
// because the length is handed over by pointer.
void CTradeEngine::NotifyFuturesWindows(const COrderTicket& version, std::string_view orderId) {
    const char status = GetWorkingOrders()->GetEntryStatus(orderId);
    const std::string refresh = WriteSignal(0x04);
    for (WindowKind k : {WindowKind::Futures, WindowKind::FuturesDome}) {
        GetWindowRegistry(k).ForEachWindow([&](int, CFormViewUpdateWnd* w) {
            COrderTicket copy = version;   // each window gets its own, the version stays as stored
            w->OnOrderUpdate(&copy, status);
            short l = static_cast<short>(refresh.size());
            w->OnServerMessage(refresh.data(), &l, 0);
        });
    }
}

// The trade managers hear of a removal only if there was a reserve under this id, so callers may
// call it for any order that ended.
void CTradeEngine::DropReserve(std::string_view id) {
    if (GetReserveOrders()->Remove(id)) ToTradeManagers(WriteAutoOrderRemove(id));
}

// ---- 'o' --------------------------------------------------------------------------------------

void CTradeEngine::OnOrderConfirm(const char* message, int length) {
    const int textLength = TextLength(message, length);
    // The status is read from byte 3, so four bytes are the least that can be used. Here the
    // fields are split from the start of the message, which is why the ids begin at field 2.
    if (textLength < 4) {
        ++m_Dropped;
        return;
    }
    CommaField f[7];
    SplitCommaFields(message, textLength, f, 7);
    const char status = message[3];
    const char* tradeId = f[2];
    const char* tokenId = f[3];
    const char* time = f[6];
    int quantity = 0;
    // An unreadable quantity stops the message before the working order or its reserve is touched.
    if (!ReadServerQuantity(f[4], quantity)) {
        ++m_Dropped;
        return;
    }
    Log("OrderServer Confirm:%c,TradeID:%s,TokenID:%s,Qty:%s,ReasonID:%s,Time:%s", status, tradeId, tokenId, f[4],
        f[5], time);

    auto working = GetWorkingOrders();
    auto versions = working->FindEntry(tokenId);
    // Until it is confirmed, an order is stored under the token id it was sent with. If no entry
    // is found the trader is told, but control still goes on to the reserve step at the end.
    CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    if (!versions) {
        // Told on the user-interface thread: the feed does not wait for the trader to read it.
        pf::AfxMessageBoxAsync(IDS_ORDER_CHAIN_NOT_FOUND, pf::MB_OK);
    } else if (newest) {
        // Changes are made on a copy that becomes a new version at the front; the versions already
        // stored stay as the order's history.
        COrderTicket v = *newest;
        const char kind = v.GetOrderKind();
        v.SetStatusTime(time);
        // A confirmation comes before any fill, so the whole confirmed quantity is also the
        // unfilled one.
        v.SetQuantity(quantity);
        v.SetUnfilledQty(quantity);
        std::string reason;
        bool added = false;
        if (status == '0') {
            v.SetStatus('M');
            v.SetOrderId(tradeId);
            // Moving the entry to the trade id is what lets OnMarketConfirm find the order, since
            // it searches by that id alone. The entry is looked up again under its new key before
            // the version is added.
            if (working->RenameEntry(tokenId, tradeId) == 1) {
                if (auto renamed = working->FindEntry(tradeId)) renamed->AddFront(v);
            } else {
                // The TradeID does not fit as a key: keep the order under its reference.
                versions->AddFront(v);
            }
            added = true;
        } else if (status == '1' || status == '2') {
            // '2' ends the order like a rejection: the windows are told it ended, so the
            // engine records it the same way rather than leaving a pending order behind.
            v.SetStatus('J');
            reason = COrderTicket::GetReasonText(ToInt(f[5]));
            v.SetServerText(reason);
            versions->AddFront(v);
            // The key stays the token id, because a rejected order is never renamed; the messages
            // about it below therefore use the token id too.
            working->SetEntryStatus(tokenId, 'D');
            added = true;
        }
        if (!added) return;   // any other status changes nothing, and has no reserve step

        // Bullet windows get event 0x05 with the quantity and, if the order ended, 0x06 with the
        // filled quantity after it.
        if (IsBulletBuy(kind, v)) {
            ToBullets(BulletEvent(0x05, v, Int(v.GetQuantity()), v.GetStatusTime(), v.GetOrderId()));
            if (status == '1' || status == '2')
                ToBullets(BulletEvent(0x06, v, Int(v.GetFilledQty()), v.GetStatusTime(), v.GetOrderId()));
            return;   // a bullet buy has no rows, order boxes or reserve
        }
        if (status == '0') {
            if (IsBulletSell(kind, v)) {
                // The accepted shares are counted as used at once, before any fill. If the market
                // later ends the order, OnMarketConfirm takes the unfilled part off again; a
                // rejection in this handler has added nothing and so has nothing to give back.
                GetBulletShares().AddUsed(v.GetSymbol(), quantity);
                ToBullets(WriteBulletAvailability(v.GetSymbol()));
            }
            // Only a listed order has rows. The row already carries the trade id, and the id
            // change that follows gives the trade managers both ids.
            if (v.GetListed() == 1) {
                COrderRow row = RowOf(v, kWmOrderRow);
                row.status = 'M';
                row.quantity = f[4];
                row.filled = "0";
                row.unfilled = f[4];
                row.eventTime = time;
                row.orderId = tradeId;
                row.serverText.clear();
                row.liquidity.clear();
                ToTradeManagers(WriteOrderRow(row));
                ToTradeManagers(WriteOrderIdChange({v.FormatFillDescription(), tradeId, tokenId, v.GetStatus()}));
                RefreshPositionPages(kind);
                if (kind == 'F') NotifyFuturesWindows(v, tradeId);
            }
        } else if ((status == '1' || status == '2') && v.GetListed() == 1) {
            // A rejection sends three messages in order: the row with the reason, the change for
            // the open orders, and the same row again as an end row without the reason.
            COrderRow row = RowOf(v, kWmOrderRow);
            row.quantity = f[4];
            row.filled = "0";
            row.unfilled = f[4];
            row.eventTime = time;
            row.orderId = tokenId;
            row.serverText = reason;
            row.liquidity.clear();
            ToTradeManagers(WriteOrderRow(row));
            ToTradeManagers(OpenOrderChange(v, tokenId));
            row.type = kWmEndRow;
            row.serverText.clear();
            ToTradeManagers(WriteOrderRow(row));
            if (kind == 'F') NotifyFuturesWindows(v, tokenId);
        }
        // This step lies outside the test for listed orders, so the order boxes hear of unlisted
        // orders as well. OnMarketConfirm differs: there they are told about listed ones only.
        const std::string_view market = MarketOf(v);
        if (!market.empty()) {
            COrderConfirmEvent e{v.GetStatus(), tokenId, tradeId, v.FormatDescription()};
            NotifyOrderBoxes(WriteOrderConfirmEvent(e), kind, market);
        }
    }

    // The reserve follows its child order's key, whether or not the child was found.
    auto reserves = GetReserveOrders();
    if (status == '0') {
        // The reserve is renamed first and then found under the new key, so that the id stored in
        // its newest ticket agrees with the key. Without a successful rename the trade managers
        // are told nothing.
        if (reserves->RenameEntry(tokenId, tradeId) == 1) {
            if (auto r = reserves->FindEntry(tradeId))
                r->UpdateNewest([&](COrderTicket& t) { t.SetOrderId(tradeId); });
            ToTradeManagers(WriteAutoOrderIdChange({tokenId, tradeId}));
        }
    } else if (status == '1' || status == '2') {
        if (reserves->Remove(tokenId)) ToTradeManagers(WriteAutoOrderRemove(tradeId));
    }
}

// ---- 'm' --------------------------------------------------------------------------------------

void CTradeEngine::OnMarketConfirm(const char* message, int length) {
    const int textLength = TextLength(message, length);
    if (textLength < 4) {
        ++m_Dropped;
        return;
    }
    CommaField f[9];
    SplitCommaFields(message, textLength, f, 9);
    const char status = message[3];
    const char* tradeId = f[2];
    const char* time = f[5];
    const char* text = f[8];
    Log("Market Confirm:%c,TradeID:%s,Reference:%s,ExecID:%s,Time:%s,ReasonID:%s,Text:%s", status, tradeId, f[3], f[4],
        time, f[6], text);

    auto working = GetWorkingOrders();
    auto versions = working->FindEntry(tradeId);
    CTicketPtr newest = versions ? versions->GetNewest() : nullptr;
    // An unknown trade id brings up no message box here, unlike in OnOrderConfirm; the handler
    // goes straight to the reserve step.
    if (newest) {
        COrderTicket v = *newest;
        const char kind = v.GetOrderKind();
        v.SetMarketReference(f[3]);
        v.SetExecId(f[4]);
        v.SetServerText(text);
        v.SetStatusTime(time);
        if (status == '0') {
            // The meaning of an acceptance depends on the state before it: a newest version with
            // status 'Y' becomes 'd', any other becomes 'P'. The old status must be read before it
            // is overwritten.
            v.SetStatus(v.GetStatus() == 'Y' ? 'd' : 'P');
        } else if (status == '1') {
            v.SetStatus('J');
            working->SetEntryStatus(tradeId, 'D');
        }
        // A version is added whatever the status was, because the reference, execution id, text
        // and time are new in any case. OnOrderConfirm instead returns on a status it does not
        // know.
        versions->AddFront(v);
        const bool ended = status == '1' || status == '2';

        if (ended && IsBulletSell(kind, v)) {
            // Gives back what OnOrderConfirm counted but the market did not fill: 300 shares
            // accepted and 200 still unfilled adds -200, which leaves 100 in use.
            GetBulletShares().AddUsed(v.GetSymbol(), -v.GetUnfilledQty());
            ToBullets(WriteBulletAvailability(v.GetSymbol()));
        }
        if (IsBulletBuy(kind, v)) {
            ToBullets(BulletEvent(0x05, v, Int(v.GetUnfilledQty()), v.GetStatusTime(), v.GetOrderId()));
            if (ended) ToBullets(BulletEvent(0x06, v, Int(v.GetFilledQty()), v.GetStatusTime(), v.GetOrderId()));
            // Leaving here also skips the reserve step at the end, as in OnOrderConfirm.
            return;
        }
        if (v.GetListed() == 1) {
            // With any other status the rows and position pages stay as they are, but the futures
            // windows and order boxes below are still told.
            if (status == '0' || ended) {
                COrderRow row = RowOf(v, kWmOrderRow);
                row.eventTime = time;
                row.orderId = tradeId;
                row.serverText = text;
                row.liquidity.clear();
                ToTradeManagers(WriteOrderRow(row));
                ToTradeManagers(OpenOrderChange(v, tradeId));
                // The end row follows the ordinary one and reuses it, with the filled quantity set
                // from the version and the server's text removed.
                if (ended) {
                    row.type = kWmEndRow;
                    row.filled = Int(v.GetFilledQty());
                    row.serverText.clear();
                    ToTradeManagers(WriteOrderRow(row));
                }
                RefreshPositionPages(kind);
            }
            // Runs after the entry status was set above, so for a rejected order the windows
            // already receive 'D'.
            if (kind == 'F') NotifyFuturesWindows(v, tradeId);
            const std::string_view market = MarketOf(v);
            if (!market.empty())
                NotifyOrderBoxes(WriteMarketEvent({v.GetStatus(), tradeId, v.FormatDescription()}), kind, market);
        }
    }
    // Stands outside the search for the order, so an ended order's reserve is dropped even when
    // the order itself was not found.
    if (status == '1' || status == '2') DropReserve(tradeId);
}
