// The engine's questions and notices to the trader. They are asked on the user-interface
// thread without waiting (the handlers run on the dispatcher thread, which never waits for a
// person); the engine acts on an answer there.
#include <memory>
#include <utility>

#include "platform/ui/dlg/MessageBox.h"
#include "trading/OrderTicket.h"
#include "trading/PostOrder.h"
#include "trading/TradeEngine.h"
#include "trading/TradeEngineEvents.h"

void CTradeEngine::AskTrader(const std::string& text, unsigned flags, std::function<void(int)> then) {
    std::weak_ptr<int> life = m_Life;
    pf::AfxMessageBoxAsync(text, flags, [life = std::move(life), then = std::move(then)](int answer) {
        if (life.lock() && then) then(answer);
    });
}

void CTradeEngine::BoxOwnOrderNotSent(const char* what, const PostOutcome& out, COrderTicket order) {
    const std::string why = NotSentText(out);
    trade_events::Log("%s order not sent, ID:%s: %s", what, order.GetOrderId(), why.c_str());
    pf::AfxMessageBoxAsync(why + "\r\n\r\n" + order.FormatDescription(), pf::MB_OK | pf::MB_ICONERROR);
}

PostOutcome CTradeEngine::SendOwnOrder(COrderTicket& order) {
    // Sent now, however long the trader read.
    const std::string now = OrderTimeNow();
    order.SetStatusTime(now);
    order.SetSendTime(now);
    return PostFollowedOrder(GetWorkingOrders(), order);
}
