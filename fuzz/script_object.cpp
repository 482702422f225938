// Arbitrary scripts against the hotkey script object, live, over a box with fixed state: every
// member with any arguments; the order block a send gets stays within its rules.
// link: hotkeys
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "hotkeys/ScriptImplObj.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"

namespace {

// Holds no state of its own, so a script sees the same quote, book and routes however often it
// asks. Its checks run inside the callbacks, which stops a run at the very call that broke a rule.
class FixedBox : public IScriptBox {
public:
    ScriptQuoteState ScriptQuote() const override {
        ScriptQuoteState q;
        // 0xE9 lies outside ASCII and is not valid UTF-8 by itself, so this flag also exercises
        // the handling of high bytes.
        q.last = 10.0, q.bid = 9.9, q.ask = 10.1, q.exchange = 'Q', q.hardToBorrow = '\xE9';
        return q;
    }
    std::vector<std::string> ScriptRouteItems() const override { return {"ARCA", "INET"}; }
    std::string ScriptSymbolText() const override { return "MSFT"; }
    // INET is listed as a route item but refused here, which lets scripts reach both answers.
    bool ScriptIsRouteAvailable(std::string_view r) const override { return r == "ARCA"; }
    int32_t ScriptAvailableLongShares() const override { return 100; }
    int32_t ScriptAvailableShortShares() const override { return 0; }
    // Rows 0 and 1 exist, in step with ScriptBookRowCount; index 2 and up gives false. A negative
    // index must be stopped before it gets here, whatever number the script passed.
    bool ScriptBookRowAt(bool bid, int index, ScriptBookRow& row) const override {
        FUZZ_CHECK(index >= 0);
        if (index >= 2) return false;
        row = {bid ? "ARCA" : "INET", "10.0000", "5"};
        return true;
    }
    int ScriptBookRowCount(bool) const override { return 2; }
    bool ScriptTopRouteWithMostShares(bool, std::string& route, int32_t& shares) const override {
        route = "ARCA", shares = 500;
        return true;
    }
    bool ScriptIsEcnMmid(std::string_view m) const override { return m == "ARCA"; }
    bool ScriptCheckReadyToTrade() override { return true; }
    // By the time a request arrives, its price base, mode, quantity and origin must be settled.
    // The frequency must be positive here, while the two calls that close one side accept only 0.
    int32_t ScriptSendOrder(ScriptOrderRequest& r, int frequency, bool) override {
        FUZZ_CHECK(frequency > 0);
        FUZZ_CHECK(r.priceBase == 'L' || r.priceBase == 'A' || r.priceBase == 'B');
        FUZZ_CHECK(r.priceMode == 0 || r.priceMode == 1);
        FUZZ_CHECK(r.order.GetQuantity() != 0);
        FUZZ_CHECK(std::string_view(r.order.GetOrigin()) == CScriptImplObj::kOrigin);
        return 1;
    }
    int32_t ScriptDefaultShares() const override { return 100; }
    bool ScriptCancelLastOrder() override { return true; }
    bool ScriptCancelFirstOrder() override { return true; }
    bool ScriptCancelAllOrders() override { return true; }
    bool ScriptCancelBoxOrders() override { return true; }
    // A wrong side or a nonzero frequency does not trap; it comes back to the script object as a
    // refusal.
    bool ScriptSellAllLongs(ScriptOrderRequest& r, bool, int f) override { return r.order.GetSide() == 'S' && f == 0; }
    bool ScriptBuyAllShorts(ScriptOrderRequest& r, bool, int f) override { return r.order.GetSide() == 'B' && f == 0; }
    bool ScriptExitAllPositions(ScriptOrderRequest&, bool) override { return true; }
    bool ScriptExitProfitablePositions(ScriptOrderRequest&, bool) override { return true; }
    bool ScriptExitLosingPositions(ScriptOrderRequest&, bool) override { return true; }
    pf::Wnd* ScriptOwnerWindow() override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    static pf::MessageLoop loop;
    // Modal requests are answered at once with 1, so a script that opens a dialog cannot leave the
    // run waiting.
    static pf::ScopedModalResponder quiet([](pf::ModalRequest&) -> pf::INT_PTR { return 1; });
    static FixedBox box;
    static CScriptImplObj obj;
    // The object outlives each input, so it is reset before the box and the live flag are set
    // again.
    obj.Reset();
    obj.SetBox(&box);
    obj.SetLive(true);
    pf::script::Engine engine;
    pf::script::Limits l;
    // Steps bound the amount of script work, and the time limit also covers runs whose single
    // steps are slow.
    l.maxSteps = 20000;
    l.maxTime = std::chrono::milliseconds(500);
    l.maxStringLength = 1 << 16;
    l.maxArrayElements = 1 << 16;
    l.maxMemory = 8 << 20;
    engine.SetLimits(l);
    engine.SetSite(&g_HotkeyScriptSite);
    g_HotkeyScriptSite.SetItem(&obj);
    engine.AddNamedItem(CScriptImplObj::kItemName, obj.GetHostObject());
    // Clears the line left by an earlier input, which the check below could otherwise take for
    // this one's.
    g_ScriptErrorLine = -1;
    if (!engine.Execute(std::string_view(reinterpret_cast<const char*>(data), size)))
        FUZZ_CHECK(!engine.LastError() || g_ScriptErrorLine == engine.LastError()->line - 1);
    return 0;
}
