#pragma once
// The object hotkey scripts see ("HotkeyScriptObject"), the site that reports their errors, and
// the interface through which the object reaches the stock box it runs for.
//
//   CScriptImplObj obj;                   // one per store / per maker dialog
//   obj.Reset(); obj.SetBox(&box); obj.SetLive(true);
//   pf::script::Engine engine;
//   engine.SetSite(&g_HotkeyScriptSite);
//   g_HotkeyScriptSite.SetItem(&obj);
//   engine.AddNamedItem("HotkeyScriptObject", obj.GetHostObject());
//   engine.Execute(text);
//
// hotkeys/ sits below stockbox/, so the box is reached only through IScriptBox, which the box
// implements. Threading: the user-interface thread only; runs are synchronous.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/Engine.h"
#include "platform/script/HostObject.h"
#include "trading/OrderTicket.h"

namespace pf {
class Wnd;
}

// The block the order methods hand to the box.
struct ScriptOrderRequest {
    COrderTicket order;
    int32_t priceMode = 1;      // 1: the offset is an amount, 0: a percentage
    double priceOffset = 0.0;
    char priceBase = 'L';       // 'L' last, 'B' best bid, 'A' best ask
};

// The box's Level I state as the script properties read it.
struct ScriptQuoteState {
    double high = 0, low = 0, open = 0, previousClose = 0;
    double bid = 0, ask = 0, last = 0, vwap = 0;
    int32_t bidSize = 0, askSize = 0, volume = 0, lastSize = 0;
    char exchange = ' ';        // listing exchange code
    char hardToBorrow = ' ';    // hard-to-borrow indicator
};

// One Level II row as shown (texts of at most 15 characters each).
struct ScriptBookRow {
    std::string mmid, price, size;
};

// What the script object uses of the stock box. Results follow the box's own actions.
class IScriptBox {
public:
    virtual ~IScriptBox() = default;

    // ---- quote state ----
    virtual ScriptQuoteState ScriptQuote() const = 0;
    virtual std::vector<std::string> ScriptRouteItems() const = 0;   // items of the route combo
    virtual std::string ScriptSymbolText() const = 0;                // the current symbol text
    virtual bool ScriptIsRouteAvailable(std::string_view route) const = 0;
    virtual int32_t ScriptAvailableLongShares() const = 0;
    virtual int32_t ScriptAvailableShortShares() const = 0;

    // ---- Level II (bid = true: the bid list, else the ask list) ----
    // Row `index` from 0; false when there is no such filled row.
    virtual bool ScriptBookRowAt(bool bid, int index, ScriptBookRow& row) const = 0;
    virtual int ScriptBookRowCount(bool bid) const = 0;
    virtual bool ScriptTopRouteWithMostShares(bool bid, std::string& route, int32_t& shares) const = 0;
    virtual bool ScriptIsEcnMmid(std::string_view mmid) const = 0;

    // ---- orders ----
    // True when the box may trade now (the reason, if not, is in the box's status line).
    virtual bool ScriptCheckReadyToTrade() = 0;
    // Reference of the last order sent; 0 a confirmation declined; -1 dialog cancelled or
    // quantity 0.
    virtual int32_t ScriptSendOrder(ScriptOrderRequest& request, int frequency, bool loadWindow) = 0;
    virtual int32_t ScriptDefaultShares() const = 0;   // the box document's default share count
    virtual bool ScriptCancelLastOrder() = 0;
    virtual bool ScriptCancelFirstOrder() = 0;
    virtual bool ScriptCancelAllOrders() = 0;
    virtual bool ScriptCancelBoxOrders() = 0;          // the box symbol's orders only
    // filter 0 all, 1 profitable, -1 losing.
    virtual bool ScriptSellAllLongs(ScriptOrderRequest& request, bool loadWindow, int filter) = 0;
    virtual bool ScriptBuyAllShorts(ScriptOrderRequest& request, bool loadWindow, int filter) = 0;
    virtual bool ScriptExitAllPositions(ScriptOrderRequest& request, bool loadWindow) = 0;
    virtual bool ScriptExitProfitablePositions(ScriptOrderRequest& request, bool loadWindow) = 0;
    virtual bool ScriptExitLosingPositions(ScriptOrderRequest& request, bool loadWindow) = 0;

    // The window that owns the script's message boxes.
    virtual pf::Wnd* ScriptOwnerWindow() = 0;
};

// The script object: the order block and run state, exposed as a pf::script::HostObject.
class CScriptImplObj {
public:
    static constexpr int kMemberCount = 59;
    // Member names in dispatch-id order (id = index + 1).
    static const std::array<std::string_view, kMemberCount>& MemberNames();
    static constexpr const char* kItemName = "HotkeyScriptObject";
    static constexpr const char* kOrigin = "VB Script & Hotkey";
    static constexpr const char* kAboutText = "This is 'Hotkey Script Engine'!";

    CScriptImplObj();
    // An engine that still holds the host object afterwards gets error 91 from every member.
    ~CScriptImplObj();
    CScriptImplObj(const CScriptImplObj&) = delete;
    CScriptImplObj& operator=(const CScriptImplObj&) = delete;

    // Load window 0, frequency 1, no box, not live, a fresh order, offset 0, mode 1, base 'L'.
    void Reset();
    void SetBox(IScriptBox* box) { m_pBox = box; }
    IScriptBox* GetBox() const { return m_pBox; }
    void SetLive(bool live) { m_nLive = live ? 1 : 0; }
    bool IsLive() const { return m_nLive != 0; }
    // Owner of the message boxes when there is no box (the maker dialog); may be null.
    void SetOwnerWindow(pf::Wnd* owner) { m_pOwner = owner; }
    pf::Wnd* OwnerWindow() const;

    // What AddNamedItem takes; its members work as long as this CScriptImplObj lives.
    std::shared_ptr<pf::script::HostObject> GetHostObject() const { return m_pHost; }

    // Run state, read by tests and the store.
    const ScriptOrderRequest& GetRequest() const { return m_Request; }
    int GetFrequency() const { return m_nFrequency; }
    bool GetLoadWindow() const { return m_nLoadWindow != 0; }

private:
    void BuildMembers();
    bool HasLiveBox() const { return m_nLive != 0 && m_pBox != nullptr; }
    int32_t OrderMethod(char side);

    ScriptOrderRequest m_Request;
    IScriptBox* m_pBox = nullptr;
    int32_t m_nLive = 0;
    int32_t m_nFrequency = 1;
    int32_t m_nLoadWindow = 0;
    pf::Wnd* m_pOwner = nullptr;
    std::shared_ptr<pf::script::HostObject> m_pHost;
};

// The engine's site for hotkey scripts: message boxes and error reports.
class CHotkeyScriptSite : public pf::script::ScriptSite {
public:
    // The object of the run or compile check in progress (replaced at each start).
    void SetItem(CScriptImplObj* item) { m_pItem = item; }
    CScriptImplObj* GetItem() const { return m_pItem; }

    // Shows "IActiveScriptSite::OnScriptError()\nLine %d: <line>\r\n<description>" once,
    // and records the line (0-based) and E_FAIL.
    void OnError(const pf::script::ScriptError& error) override;
    // The language's MsgBox shows a box only in a live run (a trial run answers OK).
    int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;

    // The error box's text.
    static std::string FormatError(const pf::script::ScriptError& error);

private:
    CScriptImplObj* m_pItem = nullptr;
};

extern CHotkeyScriptSite g_HotkeyScriptSite;
// 0-based line of the last script error, -1 when none.
extern long g_ScriptErrorLine;
// 0, or E_FAIL after a script error.
extern long g_ScriptErrorCode;

inline constexpr long kScriptE_FAIL = static_cast<long>(static_cast<int32_t>(0x80004005u));

// A negative result of an engine set-up step: shows "Error: 0x%08lx (%s)" and returns false
// (the caller refuses the script; the process goes on). True for 0 or more.
bool CheckScriptResult(long result, std::string_view step);
