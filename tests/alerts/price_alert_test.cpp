// The specific alert dialog, on its own with a stand-in for the window it works for, and the
// specific alert commands of the alert setup window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alerts/AlertSetupView.h"
#include "alerts/PriceAlertDlg.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "tests/alerts/alert_setup_fixture.h"
#include "tests/support/OrderGateConditions.h"
#include "tests/support/SendQueueDrain.h"
#include "trading/AlertRecords.h"
#include "trading/OrderGate.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"
#include "trading/WindowMessages.h"

namespace {

using test_support::DrainMainQueue;

// The setup window as the dialog sees it: a subscriber and a quote of one key.
class FakeOwner : public ISpecificAlertOwner {
public:
    // A member rather than a pointer, so the address QuoteWindow returns stays the same for as
    // long as the fixture lives.
    CFormViewUpdateWnd window{IDD_FORMVIEWUPDATEWND};
    std::string key;
    // 0.0 means that no quote has come yet. While last is 0.0 for the confirmed symbol, OK answers
    // with IDS_SA_NO_QUOTE.
    double last = 0.0, bid = 0.0, ask = 0.0;

    CFormViewUpdateWnd* QuoteWindow() override { return &window; }
    // A new key wipes the prices, so the quote of the symbol before can't price an alert on the
    // next one. The same key keeps them, which lets Quoted() put a price in place before the
    // dialog opens.
    void SetAlertKey(std::string_view k) override {
        if (k != key) last = bid = ask = 0.0;
        key = std::string(k);
    }
    // Kinds 0, 1 and 2 are last, bid and ask. Any other kind, such as the P&L kind 3, has no quote
    // and gives 0.0.
    double QuotePrice(int kind) const override { return kind == 0 ? last : kind == 1 ? bid : kind == 2 ? ask : 0.0; }
};

// One message box as the dialog asked for it, recorded by the responder in Run so that a test can
// check the text, the icon and the button set afterwards.
struct Box {
    std::string text;
    unsigned flags = 0;
};

// Gives each test an empty queue, an empty subscription table, a new engine and a dialog that is
// built but not open. Tests set the dialog's members first, call Run, then read the members back.
// The same dialog object may be run several times, and what one run leaves in its members is where
// the next one starts.
class SpecificAlertDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        ResetSessionState();
        pf::ResetKeyboardState();
        pf::BindModalUiThread();
        // The table is cleared before the queue is drained, so a request that the clearing might
        // queue is thrown away as well and can't turn up in a test's expected list.
        g_MainSubscriptions.Clear();
        DrainMainQueue();
        engine_ = std::make_unique<CTradeEngine>();
        // The global only points at the engine; engine_ owns it. Whoever replaces engine_ must set
        // this pointer again.
        g_TradeEngine = engine_.get();
        // A failed ASSERT here skips the test body but not TearDown, which then finds dlg_ still
        // null; resetting a null unique_ptr does nothing.
        ASSERT_TRUE(frame_.Create(nullptr, pf::MakeRect(100, 100, 600, 400), 0,
                                  pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, "frame"));
        dlg_ = std::make_unique<CSpecificAlertDlg>(&frame_);
        dlg_->m_pOwner = &owner_;
    }
    void TearDown() override {
        // The dialog goes first because it was built with a pointer to frame_ as its parent and
        // works with the engine through the global.
        dlg_.reset();
        frame_.DestroyWindow();
        // Cleared before the engine is destroyed, so the global never points at a dead object.
        g_TradeEngine = nullptr;
        engine_.reset();
        g_MainSubscriptions.Clear();
        DrainMainQueue();
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
        pf::ResetKeyboardState();
    }

    // Opens the dialog, lets `act` work on it and closes it with Cancel when `act` left it
    // open. Message boxes are recorded and answered with `answer_`.
    pf::INT_PTR Run(const std::function<void(CSpecificAlertDlg&)>& act) {
        // The responder is asked for the dialog itself and also for each message box. A box that
        // `act` causes comes back into this same lambda while `act` is still on the stack, so it
        // is recorded and answered before the click that raised it returns.
        pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
            if (req.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back({req.text, req.flags});
                return answer_;
            }
            act(*dlg_);
            // Without this a dialog that `act` left open would enter its loop with nobody to close
            // it, and the test would hang. It also means that a refused OK shows up as a result
            // other than IDOK.
            if (!dlg_->IsEnded()) dlg_->ClickDlgButton(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
        // `act` runs inside this call. The result is whatever ended the dialog: the one from an
        // accepted alert, or Cancel from the line above.
        return dlg_->DoModal();
    }

    // The user types into the symbol edit and presses Enter.
    void TypeSymbol(CSpecificAlertDlg& d, std::string_view text, bool enter = true) {
        // Injected keys go to the window with the focus, so the edit must have it before any text
        // is typed.
        d.GotoDlgCtrl(d.GetDlgItem(IDC_SA_SYMBOL));
        in_.TypeText(text);
        // With `enter` false the text stays typed but unconfirmed, a state in which OK must still
        // ask for a symbol.
        if (enter) in_.PressKey(pf::VK_RETURN);
    }
    // Null both for a missing control and for one that is not a combo box, so callers check the
    // pointer.
    static pf::ComboBox* Combo(pf::Wnd& d, unsigned id) { return dynamic_cast<pf::ComboBox*>(d.GetDlgItem(id)); }
    // Chooses an entry as the user would, so that the dialog reacts to it and may change the other
    // lists. A failed ASSERT leaves only this helper; the calling test goes on.
    static void Pick(pf::Wnd& d, unsigned id, std::string_view text) {
        pf::ComboBox* c = Combo(d, id);
        ASSERT_NE(c, nullptr);
        const int at = c->FindStringExact(-1, text);
        ASSERT_GE(at, 0) << text;
        c->PickItem(at);
    }
    // An empty string stands for a missing combo box as well as for one with nothing selected.
    static std::string Selected(pf::Wnd& d, unsigned id) {
        pf::ComboBox* c = Combo(d, id);
        return c != nullptr && c->GetCurSel() >= 0 ? c->GetLBText(c->GetCurSel()) : std::string();
    }
    static std::vector<std::string> Items(pf::Wnd& d, unsigned id) {
        std::vector<std::string> out;
        if (pf::ComboBox* c = Combo(d, id))
            for (int i = 0; i < c->GetCount(); ++i) out.push_back(c->GetLBText(i));
        return out;
    }
    // A missing control, or one that is not a button, reads as unchecked.
    static bool Checked(pf::Wnd& d, unsigned id) {
        auto* b = dynamic_cast<pf::Button*>(d.GetDlgItem(id));
        return b != nullptr && b->GetCheck() == pf::BST_CHECKED;
    }
    static bool Enabled(pf::Wnd& d, unsigned id) { return d.GetDlgItem(id) && d.GetDlgItem(id)->IsWindowEnabled(); }

    // Gives `key` one tranche and then sets the key's quantity to the same number, so the two
    // agree. The quantity is positive for shorts too: the side comes from which list the caller
    // passes in.
    void Position(std::shared_ptr<CPositionList> list, const std::string& key, int quantity) {
        CPositionTranche t;
        t.quantity = quantity;
        t.kind = 'S';
        t.price = 10.0;
        ASSERT_TRUE(list->AddTranche(t, key));
        list->SetQuantity(key, quantity);
    }

    // A symbol whose last trade, 25.00, the window already has: OK can price the alert.
    void Quoted(const std::string& symbol) {
        // Key and price are set together. When the dialog names the key "USMSFT" for the symbol
        // "MSFT", FakeOwner sees no change of key and keeps the 25.00.
        dlg_->m_symbol = symbol;
        owner_.key = "US" + symbol;
        owner_.last = 25.0;
    }

    // Some messages end in the symbol: the resource text followed by `tail`, such as "MSFT", is
    // what the box must show.
    std::string Text(uint32_t id, std::string_view tail = {}) { return pf::LoadString(id) + std::string(tail); }

    pf::MessageLoop loop_;
    pf::InputInjector in_;
    pf::Wnd frame_;
    FakeOwner owner_;
    std::unique_ptr<CTradeEngine> engine_;
    std::unique_ptr<CSpecificAlertDlg> dlg_;
    std::vector<Box> boxes_;
    // The answer to every message box of a run. Tests of a yes/no question set it before they call
    // Run.
    pf::INT_PTR answer_ = pf::IDOK;
};

// ---- the symbol ----------------------------------------------------------------------------

TEST_F(SpecificAlertDlgTest, ANewAlertNeedsAConfirmedSymbolAndItsQuote) {
    const pf::INT_PTR result = Run([&](CSpecificAlertDlg& d) {
        // Until a symbol is confirmed, the lists that depend on it stay disabled.
        EXPECT_FALSE(Enabled(d, IDC_SA_PRICE_KIND));
        EXPECT_FALSE(Enabled(d, IDC_SA_CONDITION));
        d.ClickDlgButton(IDC_SA_ACCEPT);   // nothing confirmed yet
        TypeSymbol(d, "msft", false);
        // Typed in lower case and shown in upper case, so the key built from it is "USMSFT" and
        // not "USmsft".
        EXPECT_EQ(d.GetDlgItemText(IDC_SA_SYMBOL), "MSFT");
        d.ClickDlgButton(IDC_SA_ACCEPT);   // typed, not confirmed
        in_.PressKey(pf::VK_RETURN);
        EXPECT_TRUE(Enabled(d, IDC_SA_PRICE_KIND));
        EXPECT_EQ(owner_.key, "USMSFT");
        // The literal is split after \x01 because a hex escape takes every hex digit that follows:
        // written as one piece, "\x01A" would be the single character 0x1A. Draining also proves
        // that the two refused clicks before this queued nothing.
        EXPECT_EQ(DrainMainQueue(), (std::vector<std::string>{"\x01" "A,1,1,USMSFT\x03"}));
        d.ClickDlgButton(IDC_SA_ACCEPT);   // no quote yet
        EXPECT_FALSE(d.IsEnded());
        // Stands for the quote arriving at the owner. The same click that was just refused now
        // succeeds.
        owner_.last = 25.0;
        d.ClickDlgButton(IDC_SA_ACCEPT);
    });
    EXPECT_EQ(result, pf::IDOK);
    // One box for each refused click, in order: nothing entered, typed but not confirmed,
    // confirmed but without a quote.
    ASSERT_EQ(boxes_.size(), 3u);
    EXPECT_EQ(boxes_[0].text, Text(IDS_SA_ENTER_SYMBOL));
    EXPECT_EQ(boxes_[1].text, Text(IDS_SA_ENTER_SYMBOL));
    EXPECT_EQ(boxes_[2].text, Text(IDS_SA_NO_QUOTE));
    EXPECT_EQ(boxes_[2].flags & pf::MB_ICONMASK, pf::MB_ICONERROR);
    // After OK the dialog leaves its subscription in place and names it in m_subscribedKey, so
    // that the caller knows what to remove.
    EXPECT_EQ(dlg_->m_subscribedKey, "USMSFT");
    EXPECT_TRUE(g_MainSubscriptions.HasMask("USMSFT", kSubLevel1));   // the command removes it
}

// The request puts the symbol between commas and inside a frame of 0x01 and 0x03. A symbol holding
// one of these characters would split a field or end the frame early, so it must be stopped before
// anything is queued. The tab is refused with the same message.
TEST_F(SpecificAlertDlgTest, EnterRefusesSymbolsThatCannotBeSent) {
    struct Case {
        const char* symbol;
        uint32_t message;
    };
    for (const Case& c : {Case{"", IDS_SA_ENTER_SYMBOL}, Case{"MS,FT", IDS_SA_SYMBOL_CHARACTER},
                          Case{"MS\x01", IDS_SA_SYMBOL_CHARACTER}, Case{"AB\x03", IDS_SA_SYMBOL_CHARACTER},
                          Case{"A\tB", IDS_SA_SYMBOL_CHARACTER}}) {
        boxes_.clear();
        // The dialog object is reused, so the symbol of the case before must not count as a
        // confirmed one here.
        dlg_->m_symbol.clear();
        Run([&](CSpecificAlertDlg& d) {
            // The text is set directly, so the case does not depend on how the edit treats a typed
            // tab or control character.
            d.SetDlgItemText(IDC_SA_SYMBOL, c.symbol);
            d.GotoDlgCtrl(d.GetDlgItem(IDC_SA_SYMBOL));
            in_.PressKey(pf::VK_RETURN);
            EXPECT_FALSE(Enabled(d, IDC_SA_PRICE_KIND)) << c.symbol;
        });
        ASSERT_EQ(boxes_.size(), 1u) << c.symbol;
        EXPECT_EQ(boxes_[0].text, Text(c.message)) << c.symbol;
        // A refusal must leave no trace at all: no request, no remembered key and no entry in the
        // subscription table.
        EXPECT_TRUE(DrainMainQueue().empty()) << c.symbol;
        EXPECT_TRUE(dlg_->m_subscribedKey.empty()) << c.symbol;
        EXPECT_EQ(g_MainSubscriptions.SymbolCount(), 0) << c.symbol;
    }
}

// Every case starts from a last trade of 25.00. Decreases by 24.99 leaves a trigger of 0.01 and
// passes; 25.00 leaves 0, 30.00 leaves -5.00 and 100 percent leaves 0, so these are refused.
// Equals takes the value itself as the trigger: 0 is refused and 30.00 passes.
TEST_F(SpecificAlertDlgTest, AnAlertIsNeverPricedAtZeroOrBelow) {
    struct Case {
        int condition;
        double value;
        const char* unit;   // the radio button's text
        bool accepted;
    };
    const Case cases[] = {
        {kAlertIncreasesBy, 1.0, "$", true}, {kAlertDecreasesBy, 24.99, "$", true},
        {kAlertDecreasesBy, 25.0, "$", false}, {kAlertDecreasesBy, 30.0, "$", false},
        {kAlertDecreasesBy, 100.0, "%", false}, {kAlertEquals, 0.0, "$", false},
        {kAlertEquals, 30.0, "$", true},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        Quoted("MSFT");
        dlg_->m_condition = c.condition;
        dlg_->m_value = c.value;
        // The dialog stores dollars as 'P', the same letter that follows the value in the request
        // sent to the server; only percent is stored as shown.
        dlg_->m_valueUnit = c.unit[0] == '%' ? '%' : 'P';
        const pf::INT_PTR result = Run([&](CSpecificAlertDlg& d) { d.ClickDlgButton(IDC_SA_ACCEPT); });
        // Run cancels a dialog that OK did not close, so IDOK comes back only for an accepted
        // alert.
        EXPECT_EQ(result == pf::IDOK, c.accepted) << c.condition << " " << c.value << c.unit;
        if (!c.accepted) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0].text, Text(IDS_SA_BAD_TRIGGER));
        }
        // An accepted alert leaves its subscription behind, so each case cleans up for the next.
        g_MainSubscriptions.Clear();
        DrainMainQueue();
    }
}

// ---- price kind and condition ----------------------------------------------------------------

TEST_F(SpecificAlertDlgTest, PnlChoicesFollowThePosition) {
    const std::string key = "USMSFT";
    struct Case {
        const char* name;
        int cashLong, shorts;
        unsigned combo;
        const char* pick;
        // Each number is used twice: as the index of the entry selected in the list and as the
        // value the dialog's member must hold. The order of the entries therefore has to match the
        // constants.
        int kind, condition;   // after the pick
        uint32_t message;      // 0: none
        unsigned icon;
    };
    const Case cases[] = {
        {"gains switches to share P&L", 100, 0, IDC_SA_CONDITION, "Gains", 3, 3, 0, 0},
        {"share P&L switches to gains", 100, 0, IDC_SA_PRICE_KIND, "SHARE P&L", 3, 3, 0, 0},
        {"no position, kind", 0, 0, IDC_SA_PRICE_KIND, "TRADE P&L", 0, 0, IDS_SA_NO_POSITION, 0},
        {"no position, condition", 0, 0, IDC_SA_CONDITION, "Loses", 0, 0, IDS_SA_NO_POSITION, 0},
        {"even sides, kind", 100, 100, IDC_SA_PRICE_KIND, "SHARE P&L", 0, 0, IDS_SA_EVEN_POSITION, pf::MB_ICONERROR},
        {"even sides, condition", 100, 100, IDC_SA_CONDITION, "Gains", 0, 0, IDS_SA_EVEN_POSITION, pf::MB_ICONERROR},
    };
    for (const Case& c : cases) {
        // The assignment destroys the engine of the case before, so the global pointer has to be
        // set again at once, before anything uses it.
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        // A quantity of 0 adds nothing, so "no position" means that the key is missing from both
        // lists, not that it is there with zero shares.
        if (c.cashLong) Position(engine_->GetStockCashLongs(), key, c.cashLong);
        if (c.shorts) Position(engine_->GetStockShorts(), key, c.shorts);
        boxes_.clear();
        dlg_->m_symbol = "MSFT";
        // The members still hold the choice of the case before. Each case starts again from kind 0
        // and condition 0, and these are also the values a refused pick must go back to.
        dlg_->m_priceKind = kAlertLastTrade;
        dlg_->m_condition = kAlertIncreasesBy;
        Run([&](CSpecificAlertDlg& d) {
            // For a P&L entry the other list has to follow, since the two only make sense
            // together. Without a position, or with 100 long against 100 short, there is no side
            // to gain or lose on, so both lists return to where they were.
            Pick(d, c.combo, c.pick);
            EXPECT_EQ(Selected(d, IDC_SA_PRICE_KIND), Items(d, IDC_SA_PRICE_KIND)[c.kind]) << c.name;
            EXPECT_EQ(Selected(d, IDC_SA_CONDITION), Items(d, IDC_SA_CONDITION)[c.condition]) << c.name;
        });
        // Run closed the dialog with Cancel, yet the members agree with the lists.
        EXPECT_EQ(dlg_->m_priceKind, c.kind) << c.name;
        EXPECT_EQ(dlg_->m_condition, c.condition) << c.name;
        if (c.message == 0) {
            EXPECT_TRUE(boxes_.empty()) << c.name;
        } else {
            ASSERT_EQ(boxes_.size(), 1u) << c.name;
            // The message ends in the plain symbol, not in the key with its "US" prefix.
            EXPECT_EQ(boxes_[0].text, Text(c.message, "MSFT")) << c.name;
            EXPECT_EQ(boxes_[0].flags & pf::MB_ICONMASK, c.icon) << c.name;
        }
        g_MainSubscriptions.Clear();
        DrainMainQueue();
    }
}

TEST_F(SpecificAlertDlgTest, BackFromPnlToAPriceKindRestoresAPriceCondition) {
    Position(engine_->GetStockCashLongs(), "USMSFT", 100);
    dlg_->m_symbol = "MSFT";
    Run([&](CSpecificAlertDlg& d) {
        // This also moves the price kind to share P&L, as the table of the test before shows, so
        // the next pick really leaves P&L.
        Pick(d, IDC_SA_CONDITION, "Gains");
        Pick(d, IDC_SA_PRICE_KIND, "BID");
        // "Gains" belongs to P&L and can't stay with a bid price, so the dialog falls back to a
        // price condition.
        EXPECT_EQ(Selected(d, IDC_SA_CONDITION), "Increases by");
    });
    EXPECT_EQ(dlg_->m_priceKind, kAlertBid);
    EXPECT_EQ(dlg_->m_condition, kAlertIncreasesBy);
}

// ---- flags and radio buttons -----------------------------------------------------------------

TEST_F(SpecificAlertDlgTest, OpeningShowsTheCallersOrderFlags) {
    Quoted("MSFT");
    // One flag is on and the other off, so a dialog that swapped the two boxes would fail this
    // test.
    dlg_->m_orderBoxFlag = 'T';
    dlg_->m_sendOrderFlag = 'F';
    const pf::INT_PTR result = Run([&](CSpecificAlertDlg& d) {
        EXPECT_TRUE(Checked(d, IDC_SA_ORDER_BOX));
        EXPECT_FALSE(Checked(d, IDC_SA_SEND_ORDER));
        d.ClickDlgButton(IDC_SA_ACCEPT);
    });
    EXPECT_EQ(result, pf::IDOK);
    EXPECT_EQ(dlg_->m_orderBoxFlag, 'T');
    EXPECT_EQ(dlg_->m_sendOrderFlag, 'F');
}

TEST_F(SpecificAlertDlgTest, TheAutomaticOrderNeedsAYes) {
    // No comes first and Yes last on purpose: the run after the loop needs the flag that Yes
    // leaves at 'T'.
    for (pf::INT_PTR answer : {pf::IDNO, pf::IDYES}) {
        answer_ = answer;
        boxes_.clear();
        // Each answer starts with the box unchecked, so that the click asks to switch it on.
        dlg_->m_autoOrderFlag = 'F';
        Run([&](CSpecificAlertDlg& d) {
            EXPECT_FALSE(Enabled(d, IDC_SA_QUANTITY));
            d.ClickDlgButton(IDC_SA_AUTO_ORDER);
            // The click alone does not decide. After No the box is unchecked again and the order's
            // fields stay disabled.
            EXPECT_EQ(Checked(d, IDC_SA_AUTO_ORDER), answer == pf::IDYES);
            EXPECT_EQ(Enabled(d, IDC_SA_QUANTITY), answer == pf::IDYES);
            EXPECT_EQ(Enabled(d, IDC_SA_SEND_ORDER), answer == pf::IDYES);
        });
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, Text(IDS_SA_AUTO_ORDER_WARNING));
        EXPECT_EQ(boxes_[0].flags & pf::MB_TYPEMASK, pf::MB_YESNO);
        EXPECT_EQ(dlg_->m_autoOrderFlag, answer == pf::IDYES ? 'T' : 'F');
    }
    // Switching it off asks nothing.
    boxes_.clear();
    Run([&](CSpecificAlertDlg& d) {
        d.ClickDlgButton(IDC_SA_AUTO_ORDER);
        EXPECT_FALSE(Enabled(d, IDC_SA_QUANTITY));
    });
    // answer_ is still IDYES here, so only the missing record shows that no question was asked.
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(dlg_->m_autoOrderFlag, 'F');
}

TEST_F(SpecificAlertDlgTest, RadioPairsChooseOneButton) {
    Quoted("MSFT");
    // Ten percent of 25.00 is 2.50, so the trigger stays above zero whether it is added or taken
    // away, and OK accepts it.
    dlg_->m_value = 10.0;
    dlg_->m_autoOrderFlag = 'T';   // the side belongs to the attached order
    const pf::INT_PTR result = Run([&](CSpecificAlertDlg& d) {
        EXPECT_TRUE(Checked(d, IDC_SA_UNIT_DOLLAR));
        EXPECT_TRUE(Checked(d, IDC_SA_BUY));
        d.ClickDlgButton(IDC_SA_UNIT_PERCENT);
        d.ClickDlgButton(IDC_SA_UNIT_PERCENT);   // a second click keeps the choice
        // Each pair is independent: choosing the side must not disturb the unit chosen just
        // before.
        d.ClickDlgButton(IDC_SA_SELL);
        EXPECT_FALSE(Checked(d, IDC_SA_UNIT_DOLLAR));
        EXPECT_TRUE(Checked(d, IDC_SA_UNIT_PERCENT));
        EXPECT_FALSE(Checked(d, IDC_SA_BUY));
        EXPECT_TRUE(Checked(d, IDC_SA_SELL));
        d.ClickDlgButton(IDC_SA_ACCEPT);
    });
    EXPECT_EQ(result, pf::IDOK);
    EXPECT_EQ(dlg_->m_valueUnit, '%');
    EXPECT_EQ(dlg_->m_side, 'S');
}

// ---- the order lists -------------------------------------------------------------------------

TEST_F(SpecificAlertDlgTest, RoutesFollowTheListingMarket) {
    struct Case {
        char letter;
        size_t count;
    };
    // 'U' has no routes at all, which is a valid answer and not an error. The dialog part below
    // shows what an empty list does to the controls.
    for (const Case& c : {Case{'A', 12}, Case{'N', 14}, Case{'Q', 10}, Case{'U', 0}, Case{'X', 17}})
        EXPECT_EQ(CSpecificAlertDlg::RoutesForListing(c.letter).size(), c.count) << c.letter;
    EXPECT_EQ(CSpecificAlertDlg::RoutesForListing('Q').front(), "ARCA");
    EXPECT_EQ(CSpecificAlertDlg::RoutesForListing('N').back(), "HEL+");

    dlg_->FillRouteList('Q');   // closed: nothing to fill, nothing happens
    dlg_->m_symbol = "MSFT";
    // A blank stands for no choice yet. The dialog then shows DAY and stores 'D'.
    dlg_->m_tif = ' ';
    Run([&](CSpecificAlertDlg& d) {
        dlg_->FillRouteList('Q');
        EXPECT_EQ(Items(d, IDC_SA_ROUTE).size(), 10u);
        // With no stored route the first of the listing is selected, and the order types,
        // qualifier and time in force are filled to go with it.
        EXPECT_EQ(Selected(d, IDC_SA_ROUTE), "ARCA");
        EXPECT_EQ(Items(d, IDC_SA_ORDER_TYPE), (std::vector<std::string>{"LMT", "MKT", "PNP"}));
        EXPECT_EQ(Selected(d, IDC_SA_QUALIFIER), "ANY");
        EXPECT_EQ(Selected(d, IDC_SA_TIF), "DAY");
        // An empty route list clears the route but leaves the order types as they were, so the
        // members end with an empty route next to the type LMT.
        dlg_->FillRouteList('U');
        EXPECT_TRUE(Items(d, IDC_SA_ROUTE).empty());
        EXPECT_EQ(Items(d, IDC_SA_ORDER_TYPE), (std::vector<std::string>{"LMT", "MKT", "PNP"}));
    });
    EXPECT_EQ(dlg_->m_route, "");
    EXPECT_EQ(dlg_->m_orderType, "LMT");
    EXPECT_EQ(dlg_->m_tif, 'D');
}

TEST_F(SpecificAlertDlgTest, AStoredRouteAndItsChoicesAreKept) {
    dlg_->m_symbol = "IBM";
    // NYSE is in the list for 'N', so filling that list finds the stored route and keeps the
    // stored order type and time in force instead of the defaults.
    dlg_->m_route = "NYSE";
    dlg_->m_tif = 'I';
    dlg_->m_orderType = "MOO";
    dlg_->m_qualifier = "AON";
    Run([&](CSpecificAlertDlg& d) {
        dlg_->FillRouteList('N');
        EXPECT_EQ(Selected(d, IDC_SA_ROUTE), "NYSE");
        EXPECT_EQ(Selected(d, IDC_SA_TIF), "IOC");
        EXPECT_EQ(Selected(d, IDC_SA_ORDER_TYPE), "MOO");
        // Picking another route refills the lists that depend on it. The order type MOO and the
        // time in force IOC survive the change, while the qualifier goes from AON back to ANY.
        Pick(d, IDC_SA_ROUTE, "HELN");
        EXPECT_EQ(Items(d, IDC_SA_ORDER_TYPE).back(), "LOC");
    });
    EXPECT_EQ(dlg_->m_route, "HELN");
    EXPECT_EQ(dlg_->m_qualifier, "ANY");   // the first qualifier of each route
    EXPECT_EQ(dlg_->m_tif, 'I');
    EXPECT_EQ(dlg_->m_orderType, "MOO");
}

}  // namespace

// ---- the commands of the alert setup window --------------------------------------------------

namespace {

using alerttest::Frame;
using alerttest::Level1Stock;

// A trade manager as the commands reach it: it records the internal messages.
class TradeManagerProbe : public CFormViewUpdateWnd {
public:
    // A constructor can't use ASSERT, so the result is kept here and SetUp checks it. A probe that
    // failed to register would receive nothing and let every "no message" check pass.
    TradeManagerProbe() : CFormViewUpdateWnd(IDD_FORMVIEWUPDATEWND) { registered = RegisterInKind(WindowKind::TradeManager); }
    void OnServerMessage(const char* message, short* length, int32_t) override {
        // The text is built from the given length and not up to the first zero character.
        got.emplace_back(message, static_cast<size_t>(*length));
    }
    bool registered = false;
    std::vector<std::string> got;
};

std::string Subscribe(const std::string& key) { return Frame("A,1,1," + key); }
std::string Unsubscribe(const std::string& key) { return Frame("D,1,1," + key); }
std::string Delete(const std::string& name) { return Frame("W,d,s,ACC1," + name); }

// The trigger is passed in and not worked out, as for an alert that was priced earlier: a value of
// 1.0 with a trigger of 11.0 fits a price of 10.00. No automatic order is set; tests that need one
// add the flag and a reference id.
CPriceAlert PriceAlert(const std::string& name, const std::string& key, int condition, double value, double trigger) {
    CPriceAlert a = alerttest::Specific(name, key);
    a.SetCondition(condition);
    a.SetValue(value);
    a.SetTriggerPrice(trigger);
    a.SetMessageFlag('T');
    a.SetSide('B');
    return a;
}

// Runs the commands in the real setup window with a trade manager listening. A test registers what
// to do in each dialog first and clicks afterwards, because the click runs the whole command with
// its dialogs before it returns. It then compares the requests sent, the engine's alerts, the
// window's rows and the messages to the managers.
class SpecificAlertCommandTest : public alerttest::AlertSetupWindowTest {
protected:
    SpecificAlertCommandTest() : AlertSetupWindowTest(32611, "SpecificAlertTest") {}

    void SetUp() override {
        AlertSetupWindowTest::SetUp();
        manager_ = std::make_unique<TradeManagerProbe>();
        ASSERT_TRUE(manager_->registered);
    }
    void TearDown() override {
        // The probe goes before the base fixture takes down what it is registered with.
        manager_.reset();
        AlertSetupWindowTest::TearDown();
    }

    // The user confirms a symbol in the open dialog (Enter) and its quote arrives.
    void Confirm(pf::Dialog& d, const std::string& symbol, const std::string& last = {}) {
        d.SetDlgItemText(IDC_SA_SYMBOL, symbol);
        // IDOK is what Enter sends and it only confirms the symbol; accepting the alert is a
        // separate button, IDC_SA_ACCEPT.
        d.SendMessage(pf::WM_COMMAND, pf::IDOK, 0);
        // The quote goes to the setup window, which the dialog asks for prices, so window_ must be
        // open. One price serves as last, bid and ask. An empty `last` means that no quote
        // arrives.
        if (!last.empty()) Feed(window_, Level1Stock("US" + symbol, last, last, last));
    }
    void Name(const std::string& name) {
        // The name is captured by value because the lambda runs later, when the naming dialog
        // opens and this call has long returned.
        OnDialog(IDD_ALERT_NAME, [name](pf::Dialog& d) {
            d.SetDlgItemText(IDC_AN_NAME, name);
            d.ClickDlgButton(pf::IDOK);
        });
    }
    // What the window lists, while Names() below gives what the engine holds. The two can differ,
    // so most tests check both.
    std::vector<std::string> Rows() { return Entries(window_->SpecificList()); }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const CPriceAlert& a : engine_->GetPriceAlerts()) out.emplace_back(a.GetName());
        return out;
    }
    // Alerts as the window lists them when it opens.
    void OpenWith(const std::vector<CPriceAlert>& alerts) {
        // The alerts go into the engine before the window is opened, because the window fills its
        // list from the engine at that point.
        for (const CPriceAlert& a : alerts) engine_->AddPriceAlert(a);
        window_ = Open();
        ASSERT_NE(window_, nullptr);
    }

    // The engine and the list hold `kept` alone, selected as "s1"; nothing queued, announced or said.
    void HoldOnly(const CPriceAlert& kept) {
        engine_->ClearPriceAlerts();
        engine_->AddPriceAlert(kept);
        window_->SpecificList()->ResetContent();
        window_->SpecificList()->AddString("s1");
        // Edit and Delete work on the selected row, so without a selection they would do nothing
        // and a refusal could not be told apart from that.
        ASSERT_TRUE(Select(window_->SpecificList(), "s1"));
        // The queue, the managers' messages and the boxes are emptied last, after the steps above,
        // so that the command under test starts with nothing recorded.
        test_support::TakeQueuedRequests();
        manager_->got.clear();
        ClearBoxes();
    }

    // Null until OpenWith has run; Confirm and Rows need it.
    CAlertSetupView* window_ = nullptr;
    std::unique_ptr<TradeManagerProbe> manager_;
};

TEST_F(SpecificAlertCommandTest, AddSendsTheAlertPricedFromTheQuote) {
    OpenWith({});
    // The value 1 on a last trade of 25.00 gives the trigger 26.0000 that the set carries below.
    OnDialog(IDD_SPECIFIC_ALERT, [&](pf::Dialog& d) {
        Confirm(d, "MSFT", "25.00");
        d.SetDlgItemText(IDC_SA_VALUE, "1");
        d.ClickDlgButton(IDC_SA_ACCEPT);
    });
    Name("up1");
    Click(window_, IDC_AS_SPECIFIC_ADD);
    // The order matters: the dialog's subscription is taken back first, and the alert then makes
    // its own once the set is queued.
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          Subscribe("USMSFT"),     // Enter in the dialog
                          Unsubscribe("USMSFT"),   // the dialog's subscription ends before the alert exists
                          Frame("W,s,ACC1,up1,USMSFT,F,T,F,0,0,26.0000,1.0000,P,0,ARCA,LMT,D,B,F,F,ANY"),
                          Subscribe("USMSFT"),
                      }));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"up1"}));
    const std::vector<CPriceAlert> alerts = engine_->GetPriceAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_DOUBLE_EQ(alerts[0].GetTriggerPrice(), 26.0);
    EXPECT_STREQ(alerts[0].GetCurrency(), "USD");
    EXPECT_STREQ(alerts[0].GetRefId(), "");   // no attached order: no id drawn, nothing to the managers
    EXPECT_TRUE(manager_->got.empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SpecificAlertCommandTest, AddWaitsForTheQuoteOfItsOwnSymbol) {
    OpenWith({});
    OnDialog(IDD_SPECIFIC_ALERT, [&](pf::Dialog& d) {
        Confirm(d, "IBM", "120.00");
        Confirm(d, "MSFT");   // no quote of MSFT yet: IBM's must not price it
        d.ClickDlgButton(IDC_SA_ACCEPT);
        EXPECT_FALSE(d.IsEnded());
    });
    Click(window_, IDC_AS_SPECIFIC_ADD);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, pf::LoadString(IDS_SA_NO_QUOTE));
    // The refused OK stops the command in the first dialog, so no name is ever asked for.
    EXPECT_EQ(Opened(IDD_ALERT_NAME), 0);
    // Each symbol tried in the dialog is dropped again, IBM when MSFT replaces it and MSFT when
    // the dialog closes, so nothing stays subscribed.
    EXPECT_EQ(Sent(), (std::vector<std::string>{Subscribe("USIBM"), Unsubscribe("USIBM"), Subscribe("USMSFT"),
                                                Unsubscribe("USMSFT")}));
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(Rows().empty());
}

TEST_F(SpecificAlertCommandTest, EditMovesTheAlertToAnotherSymbol) {
    OpenWith({PriceAlert("a1", "USAAA", kAlertIncreasesBy, 1.0, 11.0)});
    ASSERT_TRUE(Select(window_->SpecificList(), "a1"));
    OnDialog(IDD_SPECIFIC_ALERT, [&](pf::Dialog& d) {
        // Opening the window subscribed the alert's own symbol. Reading the queue here also
        // empties it, so the list below starts with what the dialog does.
        EXPECT_EQ(Sent(), (std::vector<std::string>{Subscribe("USAAA")}));
        Confirm(d, "BBB", "40.00");
        d.ClickDlgButton(IDC_SA_ACCEPT);
    });
    Click(window_, IDC_AS_SPECIFIC_EDIT);
    // The alert keeps its value of 1.00, so the new quote of 40.00 gives 41.0000 in place of the
    // old 11.0. The old symbol is dropped only after the set is queued.
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          Subscribe("USBBB"),   // Enter in the dialog
                          Frame("W,s,ACC1,a1,USBBB,F,T,F,0,0,41.0000,1.0000,P,0,ARCA,LMT,D,B,F,F,ANY"),
                          Unsubscribe("USAAA"),
                          Subscribe("USBBB"),
                      }));
    const std::vector<CPriceAlert> alerts = engine_->GetPriceAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_STREQ(alerts[0].GetSymbol(), "USBBB");
    EXPECT_DOUBLE_EQ(alerts[0].GetTriggerPrice(), 41.0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a1"}));
}

TEST_F(SpecificAlertCommandTest, EditCancelledLeavesTheAlertAndItsStream) {
    OpenWith({PriceAlert("a1", "USAAA", kAlertIncreasesBy, 1.0, 11.0)});
    ASSERT_TRUE(Select(window_->SpecificList(), "a1"));
    // Confirms a symbol without a quote and never accepts, so the edit ends as cancelled.
    OnDialog(IDD_SPECIFIC_ALERT, [&](pf::Dialog& d) { Confirm(d, "BBB"); });
    Click(window_, IDC_AS_SPECIFIC_EDIT);
    // The symbol only tried in the dialog is dropped; the alert's own is asked for again.
    EXPECT_EQ(Sent(), (std::vector<std::string>{Subscribe("USAAA"), Subscribe("USBBB"), Unsubscribe("USBBB"),
                                                Subscribe("USAAA")}));
    ASSERT_EQ(engine_->GetPriceAlerts().size(), 1u);
    EXPECT_STREQ(engine_->GetPriceAlerts()[0].GetSymbol(), "USAAA");
}

TEST_F(SpecificAlertCommandTest, EditOfAnAutomaticOrderReplacesItsTradeManagerRow) {
    CPriceAlert a = PriceAlert("auto1", "USMSFT", kAlertEquals, 30.0, 30.0);
    a.SetAutoOrderFlag('T');
    // The reference id ties the alert to its row in the trade managers; the edit has to keep it.
    a.SetRefId("77");
    a.SetQuantity(100);
    a.SetRoute("ARCA");
    a.SetOrderType("LMT");
    a.SetTif('D');
    a.SetQualifier("ANY");
    OpenWith({a});
    ASSERT_TRUE(Select(window_->SpecificList(), "auto1"));
    OnDialog(IDD_SPECIFIC_ALERT, [&](pf::Dialog& d) {
        Feed(window_, Level1Stock("USMSFT", "25.00", "24.90", "25.10"));
        // With Equals the value is the trigger itself: 31 gives 31.0000, whatever the last trade
        // of 25.00 is.
        d.SetDlgItemText(IDC_SA_VALUE, "31");
        d.ClickDlgButton(IDC_SA_ACCEPT);
    });
    Click(window_, IDC_AS_SPECIFIC_EDIT);
    // The managers get a remove and then an add under the same id 77. The other way round, the
    // remove would take away the new row.
    ASSERT_EQ(manager_->got.size(), 2u);
    EXPECT_EQ(ReadAutoOrderRemove(manager_->got[0]), std::optional<std::string>("77"));
    const auto row = ReadAutoOrderAdd(manager_->got[1]);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->referenceId, "77");
    EXPECT_EQ(row->triggerPrice, "31.0000");
    EXPECT_EQ(row->quantity, "100");
    // The account kind comes from the engine's account, not from the alert or the dialog.
    EXPECT_EQ(row->accountKind, engine_->GetAccount()->GetAccountType());
    // The dialog showed the alert's own order flags: sending stays off.
    EXPECT_EQ(engine_->GetPriceAlerts()[0].GetSendOrderFlag(), 'F');
    EXPECT_EQ(Sent().back(), Frame("W,s,ACC1,auto1,USMSFT,F,T,T,0,2,31.0000,31.0000,P,100,ARCA,LMT,D,B,F,F,ANY"));
}

TEST_F(SpecificAlertCommandTest, AnAlertThatFiresDuringItsEditIsNotWrittenOrSent) {
    // The second alert must come through untouched, which shows that only the fired one is
    // removed.
    OpenWith({PriceAlert("f1", "USMSFT", kAlertIncreasesBy, 1.0, 26.0), PriceAlert("f2", "USIBM", 0, 1.0, 121.0)});
    ASSERT_TRUE(Select(window_->SpecificList(), "f1"));
    OnDialog(IDD_SPECIFIC_ALERT, [&](pf::Dialog& d) {
        Feed(window_, Level1Stock("USMSFT", "25.00", "24.90", "25.10"));
        // Throws away what was queued so far, so that the first request checked below is the one
        // caused by the firing.
        Sent();
        // 26.5 is past the trigger of 26.0, so the engine drops f1 and queues its delete while the
        // dialog still holds a copy. Accepting that copy must not bring the alert back.
        engine_->CheckAlerts("USMSFT", 26.5, 26.4, 26.6);   // the dispatcher's check meanwhile
        d.SetDlgItemText(IDC_SA_VALUE, "2");
        d.ClickDlgButton(IDC_SA_ACCEPT);
    });
    Click(window_, IDC_AS_SPECIFIC_EDIT);
    // The news of the firing reaches the window through its message queue, so the list is only
    // checked once nothing is pending.
    ASSERT_TRUE(PumpUntil([&] { return window_->Pending() == 0; }));
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(sent.front(), Delete("f1"));   // the engine's, as it fired
    // A set begins with "W,s,"; none may follow the delete, or the server would hold the alert
    // again.
    for (const std::string& f : sent) EXPECT_EQ(f.find("W,s,"), std::string::npos) << f;
    EXPECT_EQ(Names(), (std::vector<std::string>{"f2"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"f2"}));   // the fired frame took the row
    EXPECT_TRUE(manager_->got.empty());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, pf::LoadString(IDS_SA_ALERT_GONE));
}

TEST_F(SpecificAlertCommandTest, DeleteKeepsASymbolOtherWindowsShow) {
    OpenWith({PriceAlert("d1", "USIBM", 0, 1.0, 121.0), PriceAlert("d2", "USMSFT", 0, 1.0, 26.0)});
    TradeManagerProbe quoteWindow;   // any window that shows USIBM's Level I
    // A second subscriber to USIBM. Deleting d1 takes away only the setup window's share, so the
    // stream goes on and no unsubscribe is sent.
    g_MainSubscriptions.Add("USIBM", &quoteWindow, kSubLevel1);
    ASSERT_TRUE(Select(window_->SpecificList(), "d1"));
    Click(window_, IDC_AS_SPECIFIC_DELETE);
    ASSERT_TRUE(Select(window_->SpecificList(), "d2"));
    Click(window_, IDC_AS_SPECIFIC_DELETE);
    EXPECT_EQ(Sent(), (std::vector<std::string>{Delete("d1"), Delete("d2"), Unsubscribe("USMSFT")}));
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Names().empty());
    // The table refers to a local object, so the entry is taken out before that object is
    // destroyed.
    g_MainSubscriptions.Remove("USIBM", &quoteWindow, kSubLevel1);
}

// Deletes the user made, taken unsent by a lost connection: both alerts are listed again, in
// the engine and the window, as the server still holds them, and the trade managers say so.
TEST_F(SpecificAlertCommandTest, DeletesALostConnectionTookUnsentListTheAlertsAgain) {
    OpenWith({PriceAlert("d1", "USIBM", 0, 1.0, 121.0)});
    CAlertDefinition general;
    general.SetName("g1");
    engine_->AddGeneralAlert(general);
    // The window is already open and did not see this alert when it filled its list, so the row is
    // added by hand.
    window_->GeneralList()->AddString("g1");
    ASSERT_TRUE(Select(window_->SpecificList(), "d1"));
    Click(window_, IDC_AS_SPECIFIC_DELETE);
    ASSERT_TRUE(Select(window_->GeneralList(), "g1"));
    Click(window_, IDC_AS_GENERAL_DELETE);
    ASSERT_TRUE(Rows().empty());
    ASSERT_TRUE(Entries(window_->GeneralList()).empty());
    // Drops what the deletes themselves announced, so that the count below starts from zero.
    manager_->got.clear();

    std::vector<COrderTag> taken;
    {
        // The lock is held only while the orders are taken out and is released before the engine
        // is told, so the undo does not run under it.
        pf::CsGuard g(g_MainSendQueue.Lock());
        taken = g_MainSendQueue.TakeOrdersBefore(UINT64_MAX);
    }
    // One tag for each delete. The tags are what the engine uses to undo exactly these two
    // requests.
    ASSERT_EQ(taken.size(), 2u);
    engine_->OnOrdersNotSent(taken);
    ASSERT_TRUE(PumpUntil([&] { return window_->Pending() == 0; }));
    EXPECT_EQ(Rows(), std::vector<std::string>{"d1"});
    EXPECT_EQ(Names(), std::vector<std::string>{"d1"});
    EXPECT_EQ(Entries(window_->GeneralList()), std::vector<std::string>{"g1"});
    EXPECT_EQ(engine_->GeneralAlertCount(), 1);
    int told = 0;
    // Other messages are skipped; only order rows with the text for a lost connection count, one
    // for each alert that came back.
    for (const std::string& m : manager_->got)
        if (auto row = ReadOrderRow(m); row && row->serverText == pf::LoadString(IDS_ALERT_NOT_SENT_CONNECTION_LOST))
            ++told;
    EXPECT_EQ(told, 2);
    Sent();
}

// A lost connection reports a request unsent while the box of another command's refusal waits
// for the trader: the undo does not wait for the answer.
TEST_F(SpecificAlertCommandTest, AnUndoReportedWhileARefusalsBoxIsOpenDoesNotWaitForTheTrader) {
    OpenWith({PriceAlert("d1", "USIBM", 0, 1.0, 121.0)});
    ASSERT_TRUE(Select(window_->SpecificList(), "d1"));
    Click(window_, IDC_AS_SPECIFIC_DELETE);
    // The alert leaves the engine at the click, before the server has the delete, which is why an
    // unsent delete has to be undone.
    ASSERT_EQ(engine_->PriceAlertCount(), 0);
    std::vector<COrderTag> taken;
    {
        pf::CsGuard g(g_MainSendQueue.Lock());
        taken = g_MainSendQueue.TakeOrdersBefore(UINT64_MAX);
    }
    ASSERT_EQ(taken.size(), 1u);
    Sent();
    // The add's set is refused once its dialog is open: the connection went while the trader typed.
    OnDialog(IDD_SPECIFIC_ALERT, [&](pf::Dialog& d) {
        Confirm(d, "MSFT", "25.00");
        d.SetDlgItemText(IDC_SA_VALUE, "1");
        // The command passed the gate when the button was clicked; closing it now makes the
        // refusal come at the send, after both dialogs.
        g_LoginDataDone.store(0);
        d.ClickDlgButton(IDC_SA_ACCEPT);
    });
    Name("n1");
    // -1 is no possible count, so a box that never opened can't be taken for a result.
    int heldAtBox = -1;
    // Runs while the refusal's message box is still open. The count is read right after the
    // report, with no messages pumped between, so it is 1 only if the undo is done within that
    // call.
    whileBoxOpen_ = [&] {
        engine_->OnOrdersNotSent(taken);
        heldAtBox = engine_->PriceAlertCount();
    };
    Click(window_, IDC_AS_SPECIFIC_ADD);
    // The lambda refers to locals of this test, so it is removed before they go out of scope.
    whileBoxOpen_ = nullptr;
    g_LoginDataDone.store(1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(heldAtBox, 1) << "the undo of d1's delete waited for the box";
    // d1 is back, and n1, whose set was refused, was never added.
    EXPECT_EQ(Names(), std::vector<std::string>{"d1"});
    Sent();
}

TEST_F(SpecificAlertCommandTest, DeleteAllDeletesEveryAlertListedOrNot) {
    OpenWith({PriceAlert("x1", "USAAA", 0, 1.0, 11.0), PriceAlert("x2", "USAAA", 0, 2.0, 12.0)});
    CPriceAlert late = PriceAlert("late", "USCCC", 0, 1.0, 5.0);   // came from the server after the window opened
    late.SetAutoOrderFlag('T');
    late.SetRefId("55");
    // Only the engine gets this alert, not the open window's list, so a Delete All that went by
    // the rows would miss it.
    engine_->AddPriceAlert(late);
    Click(window_, IDC_AS_SPECIFIC_DELETE_ALL);
    // A symbol two alerts watched is unsubscribed once.
    EXPECT_EQ(Sent(), (std::vector<std::string>{Delete("x1"), Delete("x2"), Delete("late"), Unsubscribe("USAAA"),
                                                Unsubscribe("USCCC")}));
    // Only "late" has an automatic order, so it alone has a row for the managers to remove.
    ASSERT_EQ(manager_->got.size(), 1u);
    EXPECT_EQ(ReadAutoOrderRemove(manager_->got[0]), std::optional<std::string>("55"));
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Names().empty());
}

TEST_F(SpecificAlertCommandTest, CommandsWaitForTheLogInDataAndASelection) {
    OpenWith({PriceAlert("s1", "USMSFT", 0, 1.0, 26.0)});
    const pf::UINT buttons[] = {IDC_AS_SPECIFIC_ADD, IDC_AS_SPECIFIC_EDIT, IDC_AS_SPECIFIC_DELETE,
                                IDC_AS_SPECIFIC_DELETE_ALL};
    // A row is selected, so the missing log-in data is the only thing that can stop Edit and
    // Delete.
    ASSERT_TRUE(Select(window_->SpecificList(), "s1"));
    g_LoginDataDone.store(0);
    for (pf::UINT id : buttons) {
        ClearBoxes();
        Click(window_, id);
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << id;
        EXPECT_EQ(boxes[0].text, pf::LoadString(IDS_LOGIN_DATA_PENDING)) << id;
    }
    g_LoginDataDone.store(1);
    // With the data there but no row selected, Edit and Delete end without a word: no box, no
    // dialog and no request.
    window_->SpecificList()->SetCurSel(-1);
    ClearBoxes();
    Click(window_, IDC_AS_SPECIFIC_EDIT);
    Click(window_, IDC_AS_SPECIFIC_DELETE);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Opened(IDD_SPECIFIC_ALERT), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"s1"}));
}

// The four price-alert commands against every refusal of the order gate, asked before any
// dialog opens: the box says why, no set or delete goes to the server, the alert and its row
// are as they were, and nothing goes once the connection and the log-in data are back. With
// the gate open each command sends its set or delete.
TEST_F(SpecificAlertCommandTest, EveryCommandIsRefusedByEveryGateConditionAndNothingGoesLater) {
    // The alert has an automatic order and a reference id, so a command that got past the gate
    // would also show up as a message to the managers.
    CPriceAlert kept = PriceAlert("s1", "USMSFT", kAlertEquals, 30.0, 30.0);
    kept.SetAutoOrderFlag('T');
    kept.SetRefId("77");
    OpenWith({});
    // One script serves both Add and Edit and is used only when the gate lets them through; Delete
    // and Delete All open neither of these dialogs.
    OnDialog(IDD_SPECIFIC_ALERT, [&](pf::Dialog& d) {
        Confirm(d, "MSFT", "25.00");
        d.SetDlgItemText(IDC_SA_VALUE, "1");
        d.ClickDlgButton(IDC_SA_ACCEPT);
    });
    Name("n1");
    test_support::GateTable table = GateTableOfBoxes();
    table.entries = {
        {"Add", [this] { Click(window_, IDC_AS_SPECIFIC_ADD); }, nullptr},
        {"Edit", [this] { Click(window_, IDC_AS_SPECIFIC_EDIT); }, nullptr},
        {"Delete", [this] { Click(window_, IDC_AS_SPECIFIC_DELETE); }, nullptr},
        {"Delete All", [this] { Click(window_, IDC_AS_SPECIFIC_DELETE_ALL); }, nullptr},
    };
    // An ASSERT that fails inside HoldOnly leaves only HoldOnly. The wrapper passes the failure
    // on, so a case is not arranged halfway.
    table.arrange = [this, &kept] { ASSERT_NO_FATAL_FAILURE(HoldOnly(kept)); };
    // Works in two steps: the outer call notes how often the dialog has been opened so far, and
    // the function it returns compares against that number later. A fixed number would not do, as
    // the count grows over the table.
    table.keeps = [this](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [this, opened = Opened(IDD_SPECIFIC_ALERT)] {
            EXPECT_EQ(Opened(IDD_SPECIFIC_ALERT), opened) << "the gate answers before the dialog opens";
            EXPECT_EQ(Names(), std::vector<std::string>{"s1"});
            EXPECT_EQ(Rows(), std::vector<std::string>{"s1"});
            EXPECT_DOUBLE_EQ(engine_->GetPriceAlerts()[0].GetTriggerPrice(), 30.0);
            EXPECT_TRUE(manager_->got.empty());
        };
    };
    // The counterpart of the refusals: with the gate open every entry must send, so a command that
    // simply did nothing could not pass.
    table.sendsWhenOpen = test_support::AllSend;
    test_support::RunGateTable(table);
}

// The gate refuses only once the dialogs are open (the connection went while the trader
// typed): the set of an added or edited alert does not go, the alert is not listed or stays as
// the server has it, no automatic-order row is announced, and the box says why.
TEST_F(SpecificAlertCommandTest, ASetRefusedWhileTheDialogWasOpenChangesNothing) {
    CPriceAlert kept = PriceAlert("s1", "USMSFT", kAlertEquals, 30.0, 30.0);
    kept.SetAutoOrderFlag('T');
    kept.SetRefId("77");
    OpenWith({});
    // Empty until the table fills it through the slot below. The dialog script holds it by
    // reference and calls it, and calling an empty std::function throws, so it has to be filled
    // before a dialog opens.
    std::function<void()> closeGate;
    OnDialog(IDD_SPECIFIC_ALERT, [&](pf::Dialog& d) {
        Confirm(d, "MSFT", "25.00");
        d.SetDlgItemText(IDC_SA_VALUE, "31");
        // The click has already passed the first check, so closing the gate here tests the second
        // one, made when the set is about to go.
        closeGate();
        d.ClickDlgButton(IDC_SA_ACCEPT);
    });
    Name("n1");
    test_support::GateTable table = GateTableOfBoxes();
    table.entries = {
        {"Add", [this] { Click(window_, IDC_AS_SPECIFIC_ADD); }, nullptr},
        {"Edit", [this] { Click(window_, IDC_AS_SPECIFIC_EDIT); }, nullptr},
    };
    table.arrange = [this, &kept] { ASSERT_NO_FATAL_FAILURE(HoldOnly(kept)); };
    table.whileAsked = test_support::AskedSlot(closeGate);
    table.keeps = [this](const test_support::GateRefusal&, const test_support::GateEntry&) {
        return [this, opened = Opened(IDD_SPECIFIC_ALERT)] {
            // One more than before: here the dialog did open, unlike in the test above, and the
            // refusal came afterwards.
            EXPECT_EQ(Opened(IDD_SPECIFIC_ALERT), opened + 1);
            EXPECT_EQ(Names(), std::vector<std::string>{"s1"});
            EXPECT_EQ(Rows(), std::vector<std::string>{"s1"});
            // The dialog was given 31 and the alert uses Equals, so an edit written in spite of
            // the refusal would show 31.0 here.
            EXPECT_DOUBLE_EQ(engine_->GetPriceAlerts()[0].GetTriggerPrice(), 30.0);
            EXPECT_TRUE(manager_->got.empty());
        };
    };
    test_support::RunGateTable(table);
}

}  // namespace
