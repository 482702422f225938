// The box's view commands and order helpers: level totals of the montage lists, the colour-band
// and always-on-top switches, the link id, the symbol drag, the share presets, the quick share
// change and the cancel/replace hotkey.
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ordertools/QuickShareDlg.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "shell/ClientApp.h"
#include "shell/WindowLinks.h"
#include "shell/controls/SessionState.h"
#include "stockbox_box_fixture.h"
#include "trading/CancelReplace.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/TradeEngine.h"

namespace boxtest {
namespace {

// Opens one box and answers its modal windows: message boxes are recorded in boxes_ and confirmed,
// dialogs are recorded by template id in dialogs_ and handed to drive_. A test sets drive_ before
// it sends the command that opens the dialog.
class ViewBoxTest : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        responder_.reset();
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(r.templateId != 0 ? pf::LoadString(r.templateId) : r.text);
                return pf::IDOK;
            }
            if (r.dialog == nullptr) return pf::IDCANCEL;
            dialogs_.push_back(r.templateId);
            // Runs before the dialog's loop, so drive_ can read and fill the controls and click a
            // button. If it ends nothing, the next line cancels the dialog, which is how a test
            // plays the Cancel case.
            if (drive_) drive_(*r.dialog);
            if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
        box_ = OpenBox();
        ASSERT_NE(box_, nullptr);
    }

    // Texts in control order, index 0 to 9: the bid side's five from the outside in, then the ask
    // side's five from the inside out.
    std::array<std::string, 10> Totals() const {
        std::array<std::string, 10> out;
        for (int i = 0; i < 10; ++i) out[static_cast<size_t>(i)] = box_->m_LevelTotals[i].GetWindowText();
        return out;
    }

    CStockBox* box_ = nullptr;
    std::vector<std::string> boxes_;
    std::vector<uint32_t> dialogs_;
    // Empty by default, in which case dialogs are simply cancelled.
    std::function<void(pf::Dialog&)> drive_;
};

// Rows of one side at falling (bids) or rising (asks) prices, one level apart each.
void FillSide(CMontageListCtrl& list, char side, const std::vector<std::pair<double, int>>& rows) {
    // Names count up from M000 within one call, so two rows at the same price still come from
    // different makers. A second call on the same list would start at M000 again.
    int n = 0;
    for (const auto& [price, size] : rows) {
        char mmid[16], p[32], s[16];
        std::snprintf(mmid, sizeof mmid, "M%03d", n++);
        std::snprintf(p, sizeof p, "%.4f", price);
        std::snprintf(s, sizeof s, "%d", size);
        list.UpdateMarketMaker(mmid, p, s, side);
    }
}

TEST_F(ViewBoxTest, LevelTotalsSumTheFirstFiveLevelsOfEachSideInnermostFirst) {
    // The step is far smaller than the 0.01 between the prices below, so each distinct price gets
    // a level of its own.
    box_->m_BidList.SetLevelStep(0.0001);
    box_->m_AskList.SetLevelStep(0.0001);
    // Bids: two rows at the best price, then levels 1 and 2.
    FillSide(box_->m_BidList, 'B', {{10.00, 1}, {10.00, 2}, {9.99, 4}, {9.98, 8}});
    // Asks: levels 0..6 and then 0 and 1 again; the wrap ends the summing, 5 and 6 count nowhere.
    FillSide(box_->m_AskList, 'S',
             {{10.01, 1}, {10.02, 2}, {10.03, 4}, {10.04, 8}, {10.05, 16}, {10.06, 32}, {10.07, 64}, {10.08, 128},
              {10.09, 256}});
    // Row 7 (10.08) must be back at level 0 after seven levels, or the wrap would not be tested.
    // Sizes are powers of two, so a total shows which rows went in: summing past the wrap would
    // give 1 + 128 = 129 for the best ask instead of 1.
    ASSERT_EQ(box_->m_AskList.GetRowLevel(7), 0);
    box_->UpdateLevelTotals();
    // 1721..1725 are the bid side from the outside in; 1726..1730 the ask side from the inside out.
    EXPECT_EQ(Totals(), (std::array<std::string, 10>{"0", "0", "8", "4", "3", "1", "2", "4", "8", "16"}));
}

TEST_F(ViewBoxTest, LevelTotalsStopAtASecondBestLevelAndAtBlankRows) {
    // Called without a box. The result is innermost first for either side; the reversed order of
    // the bid totals belongs to UpdateLevelTotals.
    const auto& sum = CStockBox::SumLevelSizes;
    CMontageListCtrl list;
    list.SetLevelStep(0.0001);
    EXPECT_EQ(sum(list), (std::array<int, 5>{}));   // only blank rows
    FillSide(list, 'B', {{10.00, 100}, {9.99, 200}});
    // Summing ends at the first blank row, and levels that were not reached stay 0.
    EXPECT_EQ(sum(list), (std::array<int, 5>{100, 200, 0, 0, 0}));
}

TEST_F(ViewBoxTest, ColourBandSwitchHidesTheTotalsAndIsKeptInTheDocument) {
    ASSERT_TRUE(box_->m_LevelTotals[0].IsWindowVisible());
    box_->SendMessage(pf::WM_COMMAND, ID_SB_COLOR_BAND, 0);
    EXPECT_EQ(box_->GetStockDoc()->GetHideColorBand(), 1);
    for (pf::Static& s : box_->m_LevelTotals) EXPECT_FALSE(s.IsWindowVisible());
    // Catches the check mark the box sets during a command update. The start value -1 tells "never
    // called" from "unchecked".
    struct Probe : pf::CmdUI {
        int checked = -1;
        void SetCheck(int c) override { checked = c; }
    } ui;
    ui.m_nID = ID_SB_COLOR_BAND;
    EXPECT_TRUE(ui.DoUpdate(box_));
    EXPECT_EQ(ui.checked, 1);
    // The same command switches back: the document flag returns to 0 and the totals show again.
    box_->SendMessage(pf::WM_COMMAND, ID_SB_COLOR_BAND, 0);
    EXPECT_EQ(box_->GetStockDoc()->GetHideColorBand(), 0);
    EXPECT_TRUE(box_->m_LevelTotals[9].IsWindowVisible());
}

TEST_F(ViewBoxTest, AlwaysOnTopInAnMdiChildOnlyChangesTheSetting) {
    // Precondition: with no floating windows the box sits in an MDI child frame, so the switch is
    // stored in the settings and the document but the frame must not become topmost.
    ASSERT_EQ(g_FloatingWindows.load(), 0);
    box_->SendMessage(pf::WM_COMMAND, ID_SB_ALWAYS_ON_TOP, 0);
    EXPECT_EQ(box_->m_Settings.alwaysOnTop, 1);
    EXPECT_EQ(box_->GetStockDoc()->GetAlwaysOnTop(), 1);
    EXPECT_EQ(box_->GetParentFrame()->GetExStyle() & pf::WS_EX_TOPMOST, 0u);
}

TEST_F(ViewBoxTest, LinkIdRequestStoresTheBoxLinkIdInItsDocument) {
    // A start value that would remain in the document if the request stored nothing.
    box_->GetStockDoc()->SetLinkId(-5);
    EXPECT_EQ(box_->SendMessage(CStockBox::kLinkIdRequest, 0, 0), 1);
    EXPECT_EQ(box_->GetStockDoc()->GetLinkId(), LinkIdOf(box_));
}

TEST_F(ViewBoxTest, PressOnTheBoxDragsItsSymbolToAnotherBox) {
    ASSERT_EQ(box_->SetSymbol("USMSFT", 0), 1);
    CStockBox* other = OpenBox();
    ASSERT_NE(other, nullptr);
    // Runs a function when its message is dispatched, which lets the test act from inside a modal
    // drag loop.
    struct Later : pf::MessageTarget {
        std::function<void()> fn;
        pf::LRESULT HandleMessage(pf::HWND, pf::UINT, pf::WPARAM, pf::LPARAM) override {
            fn();
            return 0;
        }
    } later;
    // The rest of the gesture: away from the press point, over to the other box, and the release
    // there. The release ends the drag.
    later.fn = [&] {
        pf::InputInjector in;
        in.MouseMove(box_, pf::POINT{40, 40});
        in.MouseMove(other, pf::POINT{20, 20});
        in.MouseMove(other, pf::POINT{30, 30});
        in.MouseUp(other, pf::POINT{30, 30});
    };
    const pf::HWND h = pf::RegisterTarget(&later);
    // Posted before the press, because the drag runs inside the SendMessage below. Input injected
    // after that call would come too late to end the drag.
    pf::PostMessage(h, pf::WM_USER, 0, 0);
    // The press lands on the box's own surface, below its controls.
    box_->SendMessage(pf::WM_LBUTTONDOWN, pf::MK_LBUTTON, 0);
    // later is a local object, so its handle must go before it does.
    pf::UnregisterTarget(h);
    // Delivers what the drop may have left in the queue before the other box is checked.
    loop_.PumpPending();
    EXPECT_STREQ(other->GetSymbolKey(), "USMSFT");
}

TEST_F(ViewBoxTest, SharePresetsTakeOnlyTheSharesEdit) {
    // tag is sent as WPARAM: 1 applies the preset, 0 leaves the quantity alone, though the message
    // still returns 1.
    struct Case {
        pf::UINT message;
        pf::WPARAM tag;
        int quantity;
    };
    box_->m_Settings.quantity = 100;
    // The offset from the NUMPAD base picks the hundreds: NUMPAD4 + 1 gives 500, NUMPAD1 + 2 gives
    // 300. The third case would give 400 but carries tag 0, so 300 stays.
    for (const Case& c : {Case{WM_EDIT_CTRL_NUMPAD4 + 1, 1, 500}, Case{WM_EDIT_CTRL_NUMPAD1 + 2, 1, 300},
                          Case{WM_EDIT_CTRL_NUMPAD4, 0, 300}, Case{WM_EDIT_CTRL_NUMPAD4 + 5, 1, 900}}) {
        EXPECT_EQ(box_->SendMessage(c.message, c.tag, 0), 1);
        EXPECT_EQ(box_->m_Settings.quantity, c.quantity) << c.message;
        EXPECT_EQ(box_->m_QuantityEdit.GetWindowText(), std::to_string(c.quantity));
    }
    // The last preset (900) leaves the focus in the shares edit.
    EXPECT_EQ(pf::GetFocus(), &box_->m_QuantityEdit);
}

TEST_F(ViewBoxTest, QuickShareChangeTakesTheDialogQuantityOnlyOnOk) {
    box_->m_Settings.quantity = 200;
    std::string shown;
    drive_ = [&](pf::Dialog& d) {
        // Read while the dialog is up: it must open with the box's current quantity.
        shown = d.GetDlgItemText(IDC_QS_QUANTITY);
        d.SetDlgItemText(IDC_QS_QUANTITY, "1500");
        d.ClickDlgButton(pf::IDOK);
    };
    box_->SendMessage(pf::WM_COMMAND, CStockBox::kQuickSharesCommand, 0);
    EXPECT_EQ(shown, "200");
    EXPECT_EQ(box_->m_Settings.quantity, 1500);
    EXPECT_EQ(box_->m_QuantityEdit.GetWindowText(), "1500");

    // Sets a quantity but clicks nothing, so the responder cancels and the 7 is dropped.
    drive_ = [&](pf::Dialog& d) { d.SetDlgItemText(IDC_QS_QUANTITY, "7"); };   // cancelled
    box_->SendMessage(pf::WM_COMMAND, CStockBox::kQuickSharesCommand, 0);
    EXPECT_EQ(box_->m_Settings.quantity, 1500);
}

// Adds a connected, logged-in session with a trade engine, and an open gate. Each refusal test
// then spoils a single condition.
class CancelReplaceBoxTest : public ViewBoxTest {
protected:
    void SetUp() override {
        ViewBoxTest::SetUp();
        // Must come before the flags below, since it would undo them.
        ResetSessionState();
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        g_HotkeysEnabled.store(1);
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        // The hooks capture this fixture and reach its engine, so TearDown clears them before the
        // engine is destroyed.
        SetCancelReplaceHooks({[this] { return engine_->GetWorkingOrders().get(); }, [] { return false; }});
        ASSERT_EQ(box_->SetSymbol("USMSFT", 0), 1);
        box_->m_SymbolEdit.SetWindowText("MSFT");
        std::snprintf(box_->m_Settings.route, sizeof box_->m_Settings.route, "ARCA");
        box_->m_nHotkeyGate = 1;
        DrainMain();
    }
    // The box is torn down while the engine still exists; the engine goes afterwards, once nothing
    // global points to it.
    void TearDown() override {
        SetCancelReplaceHooks({});
        g_TradeEngine = nullptr;
        BoxTest::TearDown();
        engine_.reset();
        ResetSessionState();
    }
    void Press() { box_->SendMessage(pf::WM_COMMAND, CStockBox::kCancelReplaceCommand, 0); }

    std::unique_ptr<CTradeEngine> engine_;
};

TEST_F(CancelReplaceBoxTest, OpensTheOrderChangeDialogForTheBoxLastOrder) {
    COrderTicket t;
    t.SetOrderKind('S');
    t.SetSymbol("USMSFT");
    t.SetSide('B');
    t.SetTradeType('C');
    t.SetQuantity(100);
    t.SetUnfilledQty(100);
    t.SetPrice(10);
    t.SetTradeCondition("LMT");
    t.SetRoute("ARCA");
    t.SetTIFType('D');
    t.SetStatus('S');
    t.SetOrderId("4711");
    // The list entry and the box's server order id must carry the same id, since the hotkey finds
    // the order to change through it.
    engine_->GetWorkingOrders()->AddFront(t, "4711");
    box_->m_strServerOrderId = "4711";
    Press();
    EXPECT_EQ(dialogs_, std::vector<uint32_t>{IDD_ORDER_CHANGE});
    // The dialog was cancelled by the responder, and the gate is open again all the same.
    EXPECT_EQ(box_->m_nHotkeyGate, 1);
}

TEST_F(CancelReplaceBoxTest, RefusalsKeepTheGateClosedUntilTheNextPress) {
    box_->m_SymbolEdit.SetWindowText("IBM");   // typed, not entered
    Press();
    EXPECT_EQ(boxes_, std::vector<std::string>{pf::LoadString(IDS_SYMBOL_NOT_ENTERED)});
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_TRUE(DrainMain().empty());
    // Unlike a script key, a refused cancel/replace leaves the gate at 0. The next press finds it
    // closed, sets it to 1 and does nothing more, which is why the count of boxes stays at one.
    EXPECT_EQ(box_->m_nHotkeyGate, 0);
    Press();   // only reopens the gate
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(box_->m_nHotkeyGate, 1);

    // The symbol is put right so that the login flag alone causes the next refusal, which goes to
    // the status edit and not to a message box.
    box_->m_SymbolEdit.SetWindowText("MSFT");
    g_LoginDataDone.store(0);
    Press();
    EXPECT_EQ(box_->m_StatusEdit.GetWindowText(), pf::LoadString(IDS_LOGIN_DATA_PENDING));
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(box_->m_nHotkeyGate, 0);
}

}  // namespace
}  // namespace boxtest
