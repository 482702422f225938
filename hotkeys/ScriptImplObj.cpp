/*
 * Presents a stock box to hotkey scripts as a set of named members on a host object. BuildMembers
 * registers one lambda per member, and those that need the box look it up at call time, so a box
 * can be set or cleared without registering again. The setter members fill the one shared
 * m_Request, which the order and exit members then hand to the box; its values last from call to
 * call until Reset. Members that trade or cancel need both a live run and a box, while the quote
 * and book readers need only a box. The site turns script errors and the language's MsgBox into
 * message boxes, owned by the window of its current item.
 */
#include "hotkeys/ScriptImplObj.h"

#include <cstdio>
#include <cstdlib>

#include "platform/script/Convert.h"
#include "platform/ui/dlg/MessageBox.h"

namespace ps = pf::script;

CHotkeyScriptSite g_HotkeyScriptSite;
long g_ScriptErrorLine = -1;
long g_ScriptErrorCode = 0;

namespace {

ps::Value Str(std::string_view s) { return ps::Value::Str8(s); }
// Goes through the script's own string conversion first, so a value that is not text, such as a
// number, arrives as its text.
std::string ArgText(const ps::Value& v) { return ps::ToU8(ps::ToStr(v)); }

// The box's message boxes come to the front: a script runs inside a key press.
int ShowBox(pf::Wnd* owner, std::string_view text, unsigned flags) {
    return pf::MessageBox(owner, text, pf::GetAppTitle(), flags | pf::MB_SETFOREGROUND);
}

// A Level II cell as the getters read it: at most 15 characters.
std::string Cell(const std::string& text) { return text.size() > 15 ? text.substr(0, 15) : text; }

// The host object outlives its owner when an engine keeps it: members of a detached one fail.
class ScriptHost : public ps::HostObject {
public:
    using ps::HostObject::HostObject;
    // Called from the owner's destructor. The registered lambdas hold raw pointers into the owner,
    // so none of them may run after this.
    void Detach() { attached_ = false; }
    ps::Value Invoke(std::string_view lname, ps::InvokeKind kind, std::vector<ps::Value>& args) override {
        // Tested before the dispatch, so no lambda is reached once the owner is gone.
        if (!attached_) ps::Throw(ps::err::ObjectNotSet, std::string(lname));
        return ps::HostObject::Invoke(lname, kind, args);
    }

private:
    bool attached_ = true;
};

}  // namespace

const std::array<std::string_view, CScriptImplObj::kMemberCount>& CScriptImplObj::MemberNames() {
    // BuildMembers registers its members in this same order, from High (id 1) to StockShort (id
    // 59). A new member goes at the same place in both lists, and kMemberCount grows with it.
    static const std::array<std::string_view, kMemberCount> names = {
        "High", "Low", "Open", "PreClose", "BestBid", "BestAsk", "BidSize", "AskSize", "Volume",
        "Exchange", "HardToBorrow", "Last", "LastSize", "VWap", "Routes", "Symbol", "LongPosition",
        "ShortPosition", "HelpAbout", "MsgBox", "CheckRoute", "GetBidMMID", "GetBid", "GetBidVol",
        "GetAskMMID", "GetAsk", "GetAskVol", "GetBidCount", "GetAskCount", "GetBidRouteWithMostShares",
        "GetAskRouteWithMostShares", "GetBidVolWithMostShares", "GetAskVolWithMostShares", "IsECN",
        "SetQty", "SetTIFPeriod", "SetMMID", "SetTradeCondition", "SetRoute", "SetQualifier",
        "SetDisplayType", "SetFrequency", "SetTIFType", "SetLoadWindow", "CancelLastOrder",
        "CancelFirstOrder", "CancelAllOrders", "CancelOrdersForActiveStockBox", "SellAllLongs",
        "BuyAllShorts", "ExitAllPositions", "ExitAllPPositions", "ExitAllNPositions", "SetPriceType",
        "SetPriceIncrement", "SetPricePercent", "StockBuy", "StockSell", "StockShort"};
    return names;
}

// The host must exist before BuildMembers runs, because that dereferences m_pHost. It is made as a
// ScriptHost, which the cast in the destructor relies on.
CScriptImplObj::CScriptImplObj() : m_pHost(std::make_shared<ScriptHost>(kItemName)) { BuildMembers(); }

CScriptImplObj::~CScriptImplObj() {
    static_cast<ScriptHost&>(*m_pHost).Detach();
    // The site may already point at another object whose run started later; that one must stay.
    if (g_HotkeyScriptSite.GetItem() == this) g_HotkeyScriptSite.SetItem(nullptr);
}

// Clears the box and the live flag too, so SetBox and SetLive must come after it. The owner window
// is kept, and so are the registered members, which read these fields through pointers.
void CScriptImplObj::Reset() {
    m_nLoadWindow = 0;
    m_nFrequency = 1;
    m_pBox = nullptr;
    m_nLive = 0;
    m_Request.order.Reset();
    m_Request.priceOffset = 0.0;
    m_Request.priceMode = 1;
    m_Request.priceBase = 'L';
}

// The box's window wins while a box is set; m_pOwner is the fallback and may be null.
pf::Wnd* CScriptImplObj::OwnerWindow() const { return m_pBox != nullptr ? m_pBox->ScriptOwnerWindow() : m_pOwner; }

// Common path of StockBuy, StockSell and StockShort. Without a live box it returns 0, the same
// value the box gives for a declined confirmation, so a trial run sends nothing.
int32_t CScriptImplObj::OrderMethod(char side) {
    if (!HasLiveBox()) return 0;
    COrderTicket& order = m_Request.order;
    // A market order takes the last price at the moment of the call, replacing any price already
    // in the block. The comparison is exact, so "mkt" does not match.
    if (std::string_view(order.GetTradeCondition()) == "MKT") order.SetPrice(m_pBox->ScriptQuote().last);
    // Quantity 0 stands for "not chosen by the script". The default is written into the shared
    // block: with a default of 100, a first StockBuy stores 100, and a later StockSell starts from
    // that stored quantity.
    if (order.GetQuantity() == 0) order.SetQuantity(m_pBox->ScriptDefaultShares());
    order.SetOrigin(kOrigin);
    // Written on each call, so one script can buy and then sell with the same block.
    order.SetSide(side);
    return m_pBox->ScriptSendOrder(m_Request, m_nFrequency, m_nLoadWindow != 0);
}

void CScriptImplObj::BuildMembers() {
    ps::HostObject& h = *m_pHost;
    // The address of the member, not its value: m_pBox is still null when this runs in the
    // constructor, and the lambdas must see later SetBox calls. The address stays valid because
    // the object cannot be copied.
    IScriptBox* const* box = &m_pBox;
    // The pointer to member selects the field once, at registration. Each read then asks the box
    // for a new quote state, so two properties read one after the other may come from different
    // moments.
    auto quote = [box](double ScriptQuoteState::*field) {
        return [box, field] { return ps::Value::Double(*box ? (*box)->ScriptQuote().*field : 0.0); };
    };
    // The integer fields also go out as doubles, which hold any 32-bit value exactly.
    auto quoteInt = [box](int32_t ScriptQuoteState::*field) {
        return [box, field] { return ps::Value::Double(*box ? (*box)->ScriptQuote().*field : 0); };
    };
    auto quoteChar = [box](char ScriptQuoteState::*field) {
        return [box, field] {
            // The script gets the character's code, not a text: 'N' reads as 78 and a blank as 32.
            // The cast through signed char makes codes above 127 negative on every platform, e.g.
            // 0xE9 gives -23. No box gives 0.
            return ps::Value::Int(*box ? static_cast<int16_t>(static_cast<signed char>((*box)->ScriptQuote().*field)) : 0);
        };
    };
    // Adapts a function without a result to the method signature; the script receives an empty
    // value.
    auto sub = [](auto fn) {
        return [fn](ps::Args a) {
            fn(a);
            return ps::Value();
        };
    };
    // A Level II row by its number (1 = first); false when there is none.
    auto row = [box](bool bid, const ps::Value& n, ScriptBookRow& out) {
        const int number = ps::ToInt(n);
        // GetBid(1) asks the box for index 0. Zero and negative numbers stop here and never reach
        // the box.
        return *box && number >= 1 && (*box)->ScriptBookRowAt(bid, number - 1, out);
    };
    auto rowMmid = [row](bool bid) {
        return [row, bid](ps::Args a) {
            ScriptBookRow r;
            return Str(row(bid, a[0], r) ? Cell(r.mmid) : std::string());
        };
    };
    // atof reads the leading number of the cell, so "12.50" gives 12.5 and a text that starts with
    // no number gives 0. A missing row gives 0 as well, so a script cannot tell the two apart.
    auto rowPrice = [row](bool bid) {
        return [row, bid](ps::Args a) {
            ScriptBookRow r;
            return ps::Value::Double(row(bid, a[0], r) ? std::atof(Cell(r.price).c_str()) : 0.0);
        };
    };
    auto rowSize = [row](bool bid) {
        return [row, bid](ps::Args a) {
            ScriptBookRow r;
            return ps::Value::Long(row(bid, a[0], r) ? static_cast<int32_t>(std::atol(Cell(r.size).c_str())) : 0);
        };
    };
    auto count = [box](bool bid) {
        return [box, bid] { return ps::Value::Int(*box ? static_cast<int16_t>((*box)->ScriptBookRowCount(bid)) : 0); };
    };
    // The route counts only when the box answers true; otherwise the script gets an empty text,
    // whatever was written to the local.
    auto topRoute = [box](bool bid) {
        return [box, bid] {
            std::string route;
            int32_t shares = 0;
            return Str(*box && (*box)->ScriptTopRouteWithMostShares(bid, route, shares) ? route : std::string());
        };
    };
    auto topShares = [box](bool bid) {
        return [box, bid] {
            std::string route;
            int32_t shares = 0;
            return ps::Value::Long(*box && (*box)->ScriptTopRouteWithMostShares(bid, route, shares) ? shares : 0);
        };
    };
    // The state is tested at call time and before m_pBox is dereferenced. In a trial run the
    // member answers False and the box is not called.
    auto live = [this](auto fn) {
        return [this, fn] { return ps::Value::Bool(HasLiveBox() && fn(*m_pBox)); };
    };
    // Like live, but for actions that receive m_Request: the origin is stamped first, as
    // OrderMethod does for single orders.
    auto liveOrder = [this](auto fn) {
        return [this, fn] {
            if (!HasLiveBox()) return ps::Value::Bool(false);
            m_Request.order.SetOrigin(kOrigin);
            return ps::Value::Bool(fn(*m_pBox));
        };
    };
    // Members without arguments that are methods, not properties: assigning to one is refused.
    auto method0 = [&h](const char* name, auto fn) {
        h.Method(name, 0, 0, [fn](ps::Args) { return fn(); });
    };
    // The setters write through these pointers without a live check, so a trial run fills the
    // block just as a live one does.
    ScriptOrderRequest* req = &m_Request;
    COrderTicket* order = &m_Request.order;

    h.Property("High", quote(&ScriptQuoteState::high));
    h.Property("Low", quote(&ScriptQuoteState::low));
    h.Property("Open", quote(&ScriptQuoteState::open));
    h.Property("PreClose", quote(&ScriptQuoteState::previousClose));
    h.Property("BestBid", quote(&ScriptQuoteState::bid));
    h.Property("BestAsk", quote(&ScriptQuoteState::ask));
    h.Property("BidSize", quoteInt(&ScriptQuoteState::bidSize));
    h.Property("AskSize", quoteInt(&ScriptQuoteState::askSize));
    h.Property("Volume", quoteInt(&ScriptQuoteState::volume));
    h.Property("Exchange", quoteChar(&ScriptQuoteState::exchange));
    h.Property("HardToBorrow", quoteChar(&ScriptQuoteState::hardToBorrow));
    h.Property("Last", quote(&ScriptQuoteState::last));
    h.Property("LastSize", quoteInt(&ScriptQuoteState::lastSize));
    h.Property("VWap", quote(&ScriptQuoteState::vwap));
    h.Property("Routes", [box] {
        std::string text;
        if (*box)
            for (const std::string& item : (*box)->ScriptRouteItems()) text += " " + item;
        return Str(text + " ");
    });
    h.Property("Symbol", [box] { return Str(*box ? (*box)->ScriptSymbolText() : std::string()); });
    // Needs a live run, unlike the quote properties above: a trial run reads 0 even when a box is
    // set.
    h.Property("LongPosition", [this] { return ps::Value::Long(HasLiveBox() ? m_pBox->ScriptAvailableLongShares() : 0); });
    h.Property("ShortPosition", [this] { return ps::Value::Long(HasLiveBox() ? m_pBox->ScriptAvailableShortShares() : 0); });
    h.Method("HelpAbout", 0, 0, sub([this](ps::Args) { ShowBox(OwnerWindow(), kAboutText, pf::MB_OK); }));
    h.Method("MsgBox", 1, 1, sub([this](ps::Args a) {
                 const std::string text = ArgText(a[0]);
                 // Only the live flag counts here, not the box, since OwnerWindow copes without
                 // one. The argument is converted before the test, so that conversion happens in a
                 // trial run too.
                 if (m_nLive != 0) ShowBox(OwnerWindow(), text, pf::MB_OK | pf::MB_ICONINFORMATION);
             }));
    h.Method("CheckRoute", 1, 1, [box](ps::Args a) {
        const std::string route = ArgText(a[0]);
        return ps::Value::Bool(*box && (*box)->ScriptIsRouteAvailable(route));
    });
    h.Method("GetBidMMID", 1, 1, rowMmid(true));
    h.Method("GetBid", 1, 1, rowPrice(true));
    h.Method("GetBidVol", 1, 1, rowSize(true));
    h.Method("GetAskMMID", 1, 1, rowMmid(false));
    h.Method("GetAsk", 1, 1, rowPrice(false));
    h.Method("GetAskVol", 1, 1, rowSize(false));
    method0("GetBidCount", count(true));
    method0("GetAskCount", count(false));
    method0("GetBidRouteWithMostShares", topRoute(true));
    method0("GetAskRouteWithMostShares", topRoute(false));
    method0("GetBidVolWithMostShares", topShares(true));
    method0("GetAskVolWithMostShares", topShares(false));
    h.Method("IsECN", 1, 1, [box](ps::Args a) {
        const std::string mmid = ArgText(a[0]);
        // Without a box the answer is True, whereas CheckRoute answers False.
        return ps::Value::Bool(!*box || (*box)->ScriptIsEcnMmid(mmid));
    });
    h.Method("SetQty", 1, 1, sub([order](ps::Args a) { order->SetQuantity(ps::ToLong(a[0])); }));
    h.Method("SetTIFPeriod", 1, 1, sub([order](ps::Args a) { order->SetTIFPeriod(ps::ToInt(a[0])); }));
    h.Method("SetMMID", 1, 1, sub([order](ps::Args a) { order->SetMMID(ArgText(a[0])); }));
    h.Method("SetTradeCondition", 1, 1, sub([order](ps::Args a) { order->SetTradeCondition(ArgText(a[0])); }));
    h.Method("SetRoute", 1, 1, sub([order](ps::Args a) { order->SetRoute(ArgText(a[0])); }));
    h.Method("SetQualifier", 1, 1, sub([order](ps::Args a) { order->SetQualifier(ArgText(a[0])); }));
    h.Method("SetDisplayType", 1, 1, sub([order](ps::Args a) { order->SetDisplayType(ps::ToInt(a[0])); }));
    h.Method("SetFrequency", 1, 1, sub([this](ps::Args a) {
                 const int16_t n = ps::ToInt(a[0]);
                 // Zero and negative values are ignored: after SetFrequency 3, SetFrequency 0
                 // leaves 3.
                 if (n > 0) m_nFrequency = n;
             }));
    // An empty text leaves the letter as it is: a NUL letter would end the order's frame.
    h.Method("SetTIFType", 1, 1, sub([order](ps::Args a) {
                 const std::string text = ArgText(a[0]);
                 // Only the first character is used, so "DAY" sets 'D'.
                 if (!text.empty()) order->SetTIFType(text[0]);
             }));
    h.Method("SetLoadWindow", 1, 1, sub([this](ps::Args a) { m_nLoadWindow = ps::ToBool(a[0]) ? 1 : 0; }));
    method0("CancelLastOrder", live([](IScriptBox& b) { return b.ScriptCancelLastOrder(); }));
    method0("CancelFirstOrder", live([](IScriptBox& b) { return b.ScriptCancelFirstOrder(); }));
    method0("CancelAllOrders", live([](IScriptBox& b) { return b.ScriptCancelAllOrders(); }));
    method0("CancelOrdersForActiveStockBox", live([](IScriptBox& b) { return b.ScriptCancelBoxOrders(); }));
    method0("SellAllLongs", liveOrder([this](IScriptBox& b) {
                   // The side must be in the block before the box receives it. Filter 0 below
                   // takes all long positions, not just the profitable or losing ones.
                   m_Request.order.SetSide('S');
                   return b.ScriptSellAllLongs(m_Request, m_nLoadWindow != 0, 0);
               }));
    method0("BuyAllShorts", liveOrder([this](IScriptBox& b) {
                   m_Request.order.SetSide('B');
                   return b.ScriptBuyAllShorts(m_Request, m_nLoadWindow != 0, 0);
               }));
    // The three exit members write no side, unlike the two above; the box gets the block as it
    // stands.
    method0("ExitAllPositions", liveOrder([this](IScriptBox& b) { return b.ScriptExitAllPositions(m_Request, m_nLoadWindow != 0); }));
    method0("ExitAllPPositions",
               liveOrder([this](IScriptBox& b) { return b.ScriptExitProfitablePositions(m_Request, m_nLoadWindow != 0); }));
    method0("ExitAllNPositions",
               liveOrder([this](IScriptBox& b) { return b.ScriptExitLosingPositions(m_Request, m_nLoadWindow != 0); }));
    h.Method("SetPriceType", 1, 1, sub([req](ps::Args a) {
                 const std::string text = ArgText(a[0]);
                 // Only the first letter matters: "Bid" and "b" both select 'B'. An empty or
                 // unknown text keeps the earlier base.
                 switch (text.empty() ? '\0' : text[0]) {
                     case 'A': case 'a': req->priceBase = 'A'; break;
                     case 'B': case 'b': req->priceBase = 'B'; break;
                     case 'L': case 'l': req->priceBase = 'L'; break;
                     default: break;
                 }
             }));
    // Shares priceOffset with SetPricePercent, so the last call wins: an increment of 0.05
    // followed by a percent of 2 leaves offset 2 in mode 0.
    h.Method("SetPriceIncrement", 1, 1, sub([req](ps::Args a) {
                 req->priceOffset = ps::ToDouble(a[0]);
                 req->priceMode = 1;
             }));
    h.Method("SetPricePercent", 1, 1, sub([req](ps::Args a) {
                 req->priceOffset = ps::ToDouble(a[0]);
                 req->priceMode = 0;
             }));
    method0("StockBuy", [this] { return ps::Value::Long(OrderMethod('B')); });
    method0("StockSell", [this] { return ps::Value::Long(OrderMethod('S')); });
    // A short sale has its own side letter, 'T', apart from the 'S' of a plain sale.
    method0("StockShort", [this] { return ps::Value::Long(OrderMethod('T')); });
}

// ---------------------------------------------------------------- site

std::string CHotkeyScriptSite::FormatError(const ps::ScriptError& error) {
    // Holds only the prefix, at most 18 characters even for the longest int. The source line is
    // appended as a string, so its length has no limit here.
    char line[32];
    std::snprintf(line, sizeof line, "Line %d: ", error.line);
    return std::string("IActiveScriptSite::OnScriptError()\n") + line + error.lineText + "\r\n" + error.Message();
}

void CHotkeyScriptSite::OnError(const ps::ScriptError& error) {
    ShowBox(m_pItem != nullptr ? m_pItem->OwnerWindow() : nullptr, FormatError(error), pf::MB_OK);
    g_ScriptErrorLine = error.line - 1;
    g_ScriptErrorCode = kScriptE_FAIL;
}

int CHotkeyScriptSite::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
    // 1 is the code of the OK button, so a script that tests the answer goes on as if OK had been
    // pressed.
    if (m_pItem == nullptr || !m_pItem->IsLive()) return 1;
    return pf::MessageBox(m_pItem->OwnerWindow(), prompt, title.empty() ? pf::GetAppTitle() : title,
                          static_cast<unsigned>(buttons) | pf::MB_SETFOREGROUND);
}

bool CheckScriptResult(long result, std::string_view step) {
    if (result >= 0) return true;
    char text[512];
    // The cast to 32 bits comes first so that a negative result prints as eight digits even where
    // long has 64 bits: E_FAIL shows as 0x80004005. The step is printed by length because a
    // string_view need not end in NUL.
    std::snprintf(text, sizeof text, "Error: 0x%08lx (%.*s)", static_cast<unsigned long>(static_cast<uint32_t>(result)),
                  static_cast<int>(step.size()), step.data());
    ShowBox(nullptr, text, pf::MB_OK);
    return false;
}
