#pragma once
// CWorkingOrderMap: the futures ladder's private copies of its symbol's working orders, keyed
// by order id, each with the ladder's own two bookkeeping numbers. COpenOrdersDlg lists the
// orders of one side at one price from such a map and hands back which to cancel; the ladder
// does the cancelling.
//
// Threading: the map is filled on the ladder's worker thread, updated on the dispatcher thread
// and read on the user-interface thread, so every operation holds the map's own lock and every
// read hands out copies, never a pointer into the map.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/threads/CriticalSection.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"

// One copied order and the ladder's two numbers for it (-1 until the ladder sets them).
struct CWorkingOrder {
    std::string orderId;
    COrderTicket ticket;
    int32_t ladderRow = -1;
    int32_t ladderSlot = -1;
};

class CWorkingOrderMap {
public:
    CWorkingOrderMap() = default;
    ~CWorkingOrderMap() { Clear(); }
    CWorkingOrderMap(const CWorkingOrderMap&) = delete;
    CWorkingOrderMap& operator=(const CWorkingOrderMap&) = delete;

    // Copies every pending order of `orders` whose newest version has this symbol and kind and
    // something left unfilled. An order already held keeps its ladder numbers.
    void LoadWorkingOrders(const COrderList& orders, std::string_view symbol, char kind);
    // The same over the trade engine's working orders; nothing while there is no engine.
    void LoadWorkingOrders(std::string_view symbol, char kind) {
        if (const CTradeEngine* engine = g_TradeEngine)
            if (const std::shared_ptr<COrderList> orders = engine->GetWorkingOrders())
                LoadWorkingOrders(*orders, symbol, kind);
    }
    // 'P' with something unfilled stores (or replaces, keeping the ladder numbers) the copy;
    // 'D' or nothing unfilled removes it.
    void OnOrderUpdate(const COrderTicket& ticket, char action);
    void Clear();

    int Count() const;
    std::optional<CWorkingOrder> Find(std::string_view orderId) const;
    // False when the order is not held.
    bool SetLadderFields(std::string_view orderId, int32_t row, int32_t slot);
    // Copies of the orders that pass `keep`, in the map's order.
    std::vector<CWorkingOrder> Select(const std::function<bool(const COrderTicket&)>& keep) const;

private:
    mutable pf::CriticalSection lock_;
    std::map<std::string, CWorkingOrder, std::less<>> orders_;
};

class COpenOrdersDlg : public pf::Dialog {
public:
    enum { IDD = IDD_OPEN_ORDERS };
    static constexpr size_t kMaxOrderIdChars = 63;
    static constexpr double kPriceTolerance = 1e-8;

    explicit COpenOrdersDlg(pf::Wnd* parent = nullptr);

    CWorkingOrderMap* m_pOrderMap = nullptr;
    std::string m_selectedOrderId;   // set by "CANCEL SELECTED"
    char m_side = 'B';               // only orders of this side are listed
    char m_kindFilter = 'A';         // 'S' stops, 'L' limit and market, 'A' all, other: nothing
    double m_price = 0.0;            // only orders at this entry price are listed
    int32_t m_action = 0;            // 1 cancel all, 2 cancel selected
    int32_t m_moveFlag = 0;          // 1: the buttons read "MOVE ALL" / "MOVE SELECTED"

    // True when the order is listed for this side, kind filter and price.
    static bool Matches(const COrderTicket& ticket, char side, char kindFilter, double price);

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnCancelAll();
    void OnCancelSelected();

private:
    pf::ListCtrl m_orderList;

    PF_DECLARE_MESSAGE_MAP()
};
