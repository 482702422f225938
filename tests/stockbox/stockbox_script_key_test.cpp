// Script keys in the stock box: a key-down that no accelerator translated runs the script bound
// to the key text built from the modifiers held at that key-down, and the order it places
// reaches the main server's send queue (a printable key typed into a field is the field's);
// the refusals; a runaway script is stopped.
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "hotkeys/ScriptHotkeyList.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/SessionState.h"
#include "stockbox_box_fixture.h"
#include "trading/AccountRecord.h"
#include "trading/TradeEngine.h"

namespace boxtest {
namespace {

// Side, quantity and symbol of an order frame: "B 100 USMSFT".
std::string SideQtySymbol(const std::string& frame) {
    const std::vector<std::string> f = FrameFields(frame);
    // A frame too short to index comes back as marked text, so the failed comparison prints the
    // frame itself.
    if (f.size() < 13) return "<not an order: " + frame + ">";
    return f[6] + " " + f[5] + " " + f[1];
}

// Empties the queue: each call returns only the orders since the last drain, so a second call
// after one key press finds nothing.
std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const auto& f : DrainMain()) out.push_back(SideQtySymbol(f));
    return out;
}

const uint16_t kKey1 = '1', kKey2 = '2';

// Every test starts with a quoted MSFT box, route ARCA, three scripts and the focus in the symbol
// field. Keys go in through keys_; results are read from Sent(), boxes_, the status edit and the
// gate.
class ScriptKeyTest : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        engine_ = StartTradingSession();
        engine_->GetAccount()->Update([](CAccountFigures& f) {
            f.accountType = 'M';
            f.marginPriceThreshold = 5.0;
        });
        // The inherited responder goes first; plain assignment would construct the new one while
        // the old one still existed, then destroy the old one.
        responder_.reset();
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(r.templateId != 0 ? pf::LoadString(r.templateId) : r.text);
                return pf::IDOK;
            }
            // A dialog is ended before its loop starts, so none can hold up the test.
            if (r.dialog != nullptr && !r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            return r.dialog != nullptr ? pf::kModalRunLoop : pf::IDCANCEL;
        });
        box_ = OpenBox();
        ASSERT_NE(box_, nullptr);
        ASSERT_EQ(box_->SetSymbol("USMSFT", 0), 1);
        // The field text has to agree with the symbol set above, or the hotkey refuses with
        // IDS_SYMBOL_NOT_ENTERED.
        box_->m_SymbolEdit.SetWindowText("MSFT");
        std::snprintf(box_->m_Settings.route, sizeof box_->m_Settings.route, "ARCA");
        SetAvailableRoutes({"ARCA", "INET"});
        Quote();
        StartHotkeys(main_.get());
        ASSERT_NE(GetAppAcceleratorManager(), nullptr);
        GetAppAcceleratorManager()->SetKeyboardFilePath({});
        g_ScriptHotkeys.RemoveAll();
        // Ctrl+2 and plain 2 differ in both side and quantity, so a run with the wrong modifiers
        // shows as "S 200" instead of "B 100".
        ASSERT_TRUE(g_ScriptHotkeys.Add("HotkeyScriptObject.SetQty 100\r\nHotkeyScriptObject.StockBuy\r\n",
                                        "Buy100", "Ctrl+2"));
        ASSERT_TRUE(g_ScriptHotkeys.Add("HotkeyScriptObject.SetQty 200\r\nHotkeyScriptObject.StockSell\r\n",
                                        "Sell200", "2"));
        // An entry with an empty key text; the lookup of "" must still run nothing.
        ASSERT_TRUE(g_ScriptHotkeys.Add("HotkeyScriptObject.StockBuy", "NoKey", ""));
        box_->m_SymbolEdit.SetFocus();
        // Throws away whatever the setup sent, so the first Sent() of a test holds only its own
        // orders.
        DrainMain();
    }
    // The script list, keyboard state and enable flag are global and would leak into the next
    // test. The engine is destroyed only after the base teardown, with the global pointer already
    // cleared.
    void TearDown() override {
        g_ScriptHotkeys.RemoveAll();
        ReleaseHotkeys();
        pf::ResetKeyboardState();
        g_TradeEngine = nullptr;
        BoxTest::TearDown();
        engine_.reset();
        ResetSessionState();
        g_HotkeysEnabled.store(1);
    }

    void Quote() {
        const std::string frame = Frame("6MSFT,Q ,10.0000,10.5000,9.8000,10.1000,10.0000,9.9000,10.0000,5,7,120000,"
                                        ",,,,,,,,Acme Corp,,,,10.0500,TUSD\x04");
        short n = static_cast<short>(frame.size());
        box_->OnServerMessage(frame.data(), &n, 0);
        // The quote may be taken up after OnServerMessage returns, so this polls: 2000 sleeps of 2
        // ms, about 4 s at the least before giving up.
        for (int i = 0; i < 2000 && box_->QuoteForOrders().ask != 10.0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // A failure here leaves only Quote; SetUp goes on, but GoogleTest then skips the test
        // body.
        ASSERT_DOUBLE_EQ(box_->QuoteForOrders().ask, 10.0);
    }

    std::unique_ptr<CTradeEngine> engine_;
    // Not owned here, and valid only until the base teardown.
    CStockBox* box_ = nullptr;
    std::vector<std::string> boxes_;
    pf::InputInjector keys_;
};

TEST_F(ScriptKeyTest, BoundKeyRunsItsScriptWithTheModifiersHeldAtThatKeyDown) {
    keys_.PressKey(kKey2, pf::MOD_CONTROL);
    EXPECT_EQ(Sent(), std::vector<std::string>{"B 100 USMSFT"});
    EXPECT_EQ(box_->m_nHotkeyGate, 1) << "the gate is open again after the run";
    EXPECT_EQ(box_->m_SymbolEdit.GetWindowText(), "MSFT") << "the key was swallowed";
    // A plain key typed into the symbol field is the field's; from the book it runs its script.
    keys_.PressKey(kKey2);
    EXPECT_TRUE(Sent().empty());
    EXPECT_NE(box_->m_SymbolEdit.GetWindowText().find('2'), std::string::npos) << "the typed 2 went to the field";
    // The typed 2 must go, or the next press would be refused because the field no longer matches
    // the box's symbol.
    box_->m_SymbolEdit.SetWindowText("MSFT");
    box_->m_BidList.SetFocus();
    keys_.PressKey(kKey2);
    EXPECT_EQ(Sent(), std::vector<std::string>{"S 200 USMSFT"});
    box_->m_SymbolEdit.SetFocus();

    // Ctrl held across two keys: the second is Ctrl+2 as pressed, never the script of "2".
    keys_.KeyDown(pf::VK_CONTROL);
    // Ctrl is still down, so this is Ctrl+1, which has no script and adds nothing to the single
    // order expected below.
    keys_.PressKey(kKey1);
    keys_.KeyDown(pf::VK_CONTROL);   // auto-repeat while held
    keys_.KeyDown(kKey2);
    keys_.KeyUp(kKey2);
    keys_.KeyUp(pf::VK_CONTROL);
    EXPECT_EQ(Sent(), std::vector<std::string>{"B 100 USMSFT"});

    // A key without a script, and the texts no key runs: another letter case, empty.
    keys_.PressKey(kKey1, pf::MOD_CONTROL);
    // Called directly, past the keyboard: the lookup is case-sensitive and reports false without a
    // message box.
    EXPECT_FALSE(g_ScriptHotkeys.RunHotkeyScript("ctrl+2", *box_));
    EXPECT_FALSE(g_ScriptHotkeys.RunHotkeyScript("", *box_));
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScriptKeyTest, NothingRunsWhileScriptKeysAreOffOrTheBoxIsNotReady) {
    // status is the exact text expected in the status edit; an empty one means the key is ignored
    // without a word.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string status;
    } cases[] = {
        {"[HotKey] Enable 0", [] { g_HotkeysEnabled.store(0); }, ""},
        {"typed symbol differs", [&] { box_->m_SymbolEdit.SetWindowText("IBM"); }, pf::LoadString(IDS_SYMBOL_NOT_ENTERED)},
        {"no route", [&] { box_->m_Settings.route[0] = '\0'; }, pf::LoadString(IDS_ROUTE_UNAVAILABLE)},
        {"no accelerator table", [] { ReleaseHotkeys(); }, ""},
    };
    // The case that releases the hotkeys must stay last, since the restoring lines at the end of
    // the loop do not start them again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a refusal text from the case before cannot pass for this one's.
        box_->m_StatusEdit.SetWindowText("");
        c.arrange();
        keys_.PressKey(kKey2, pf::MOD_CONTROL);
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(box_->m_StatusEdit.GetWindowText(), c.status);
        EXPECT_EQ(box_->m_nHotkeyGate, 1);
        // All three settings are restored whichever one the case changed, so each case fails for
        // its own reason alone.
        g_HotkeysEnabled.store(1);
        box_->m_SymbolEdit.SetWindowText("MSFT");
        std::snprintf(box_->m_Settings.route, sizeof box_->m_Settings.route, "ARCA");
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScriptKeyTest, RunawayScriptIsStoppedByItsBudgetAndTheBoxGoesOn) {
    // The loop has no exit, so only the budget can end it. It stands on the second line of the
    // script, which is the line number the error text must give.
    ASSERT_TRUE(g_ScriptHotkeys.Add("Dim n\r\nDo: n = n + 1: Loop\r\n", "Runaway", "F9"));
    keys_.PressKey(pf::VK_F9);
    // An assertion that ends the test, because boxes_[0] is read next.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("IActiveScriptSite::OnScriptError()\nLine 2: Do: n = n + 1: Loop\r\n"), std::string::npos)
        << boxes_[0];
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(box_->m_nHotkeyGate, 1);
    EXPECT_EQ(pf::Wnd::GetFocus(), &box_->m_SymbolEdit) << "the error box gave the focus back";
    // An ordinary script must still run after the aborted one, with its order sent as usual.
    keys_.PressKey(kKey2, pf::MOD_CONTROL);
    EXPECT_EQ(Sent(), std::vector<std::string>{"B 100 USMSFT"});
}

}  // namespace
}  // namespace boxtest
