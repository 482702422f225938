// The futures order box's keyboard and trailing orders: key texts, hotkey orders priced and
// repeated from their template and their refusals, the separate order window, CANCEL LAST
// ORDER with the SNET wait, and trailing orders under fraction notation.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "ordertools/QuickOrderDlg.h"
#include "ordertools/QuickShareDlg.h"
#include "ordertools/TrailingOrderDlg.h"
#include "platform/base/Clock.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "tests/futures/FuturesBoxOrdersFixture.h"

namespace {

using namespace futures_box_test;

class BoxHotkeysTest : public BoxOrdersTest {
public:
    BoxHotkeysTest() : BoxOrdersTest(31996, "BoxHotkeysTest") {}
    // The template list is global and would carry its entries into the next test, so it is emptied
    // before the base class cleans up.
    void TearDown() override {
        g_HotkeyOrderList.clear();
        BoxOrdersTest::TearDown();
    }
    // Builds a template without any offset: a limit day order sent once. Callers change just what
    // their case needs through the returned reference, which stays valid until the list is cleared
    // because the list holds pointers and not the objects.
    CAccelOrderOb& Template(const std::string& key, char base, int shares = 1) {
        auto t = std::make_unique<CAccelOrderOb>();
        t->SetKeyText(key);
        t->SetPriceBase(base);
        t->SetShares(shares);
        t->SetOrderType("LMT");
        t->SetTif('D');
        t->SetFrequency(1);
        t->SetPlus(0);
        t->SetMinus(0);
        t->SetDollarMode(0);
        t->SetPercentMode(0);
        g_HotkeyOrderList.push_back(std::move(t));
        return *g_HotkeyOrderList.back();
    }
    // Hands the message straight to the key tracker without a message loop. Bit 30 of lParam says
    // the key was already down, which is how Windows marks an auto-repeated WM_KEYDOWN.
    void Key(pf::UINT message, pf::UINT vk, bool repeat = false) {
        pf::MSG m{};
        m.message = message;
        m.wParam = vk;
        m.lParam = repeat ? (1 << 30) : 0;
        box_->TrackOrderKeys(&m);
    }
};

TEST_F(BoxHotkeysTest, KeyTextKeepsItsOrderAndAFreshPressStartsOver) {
    Key(pf::WM_KEYDOWN, pf::VK_SHIFT);
    Key(pf::WM_KEYDOWN, pf::VK_CONTROL);
    Key(pf::WM_KEYDOWN, 'K');
    // Shift went down first, yet Ctrl is named first. The fixed order matters because the text is
    // compared with the key text stored in a template.
    EXPECT_EQ(box_->pendingKeyText, "Ctrl+Shift+K");
    Key(pf::WM_KEYDOWN, 'K', true);   // auto-repeat
    Key(pf::WM_KEYUP, pf::VK_SHIFT);  // released after the latch: still counted
    EXPECT_EQ(box_->pendingKeyText, "Ctrl+Shift+K");
    Key(pf::WM_KEYDOWN, 'K');         // Ctrl still held, but it went down before the latch
    EXPECT_EQ(box_->pendingKeyText, "K");
}

TEST_F(BoxHotkeysTest, HotkeyOrdersPriceFromTheirTemplateOrAreRefused) {
    struct Case {
        const char* name;
        std::function<void(CAccelOrderOb&, BoxHotkeysTest&)> setup;
        double price;         // 0: nothing sent
        std::string status;   // the status line after a refusal
    };
    const std::vector<Case> cases = {
        {"bid plus a dollar offset",
         [](CAccelOrderOb& t, BoxHotkeysTest&) {
             // The bid of 100 plus 0.25 gives 100.25. The 50 percent set as well would have given
             // 150, so the price shows which flag was used.
             t.SetPriceBase('B');
             t.SetPlus(1);
             t.SetDollarMode(1);
             t.SetDollarOffset(0.25);
             t.SetPercentMode(1);   // the dollar flag wins
             t.SetPercentOffset(50);
         },
         100.25, ""},
        {"last less a percent",
         [](CAccelOrderOb& t, BoxHotkeysTest&) {
             // 1 percent of the last price of 200 is 2, and the minus flag takes it off: 198.
             t.SetMinus(1);
             t.SetPercentMode(1);
             t.SetPercentOffset(1);
         },
         198, ""},
        {"before the first quote", [](CAccelOrderOb&, BoxHotkeysTest& f) { f.box_->lastPrice = 0; }, 0,
         "Price is 0, enter Price and try again ."},
        {"a blank price base", [](CAccelOrderOb& t, BoxHotkeysTest&) { t.SetPriceBase(' '); }, 0,
         "ホットキーの設定が不完全です (価格基準または数量)"},
        {"no shares", [](CAccelOrderOb& t, BoxHotkeysTest&) { t.SetShares(0); }, 0,
         "Quantity is 0, enter Quantity and try again ."},
        {"server lock", [](CAccelOrderOb&, BoxHotkeysTest&) { g_ServerLock.store(1); }, 0,
         "Server Lock User Account."},
        {"its route down", [](CAccelOrderOb&, BoxHotkeysTest&) { SetAvailableRoutes({"CBOT"}); }, 0,
         "Route CMEis not available."},
        {"log-in data pending", [](CAccelOrderOb&, BoxHotkeysTest&) { g_LoginDataDone.store(0); }, 0,
         "ログインデータを初期化しています, 後ほど試してみてください. __ Client Reject"},
        {"hotkeys off", [](CAccelOrderOb&, BoxHotkeysTest&) { g_HotkeysEnabled.store(0); }, 0, ""},
        {"no template for the key", [](CAccelOrderOb& t, BoxHotkeysTest&) { t.SetKeyText("Ctrl+k"); }, 0, ""},
    };
    // Every row starts from the same good state and its setup breaks or changes one thing, so a
    // refusal can be put down to that one thing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the key "Ctrl+K". Without the clear, the template of an earlier row could
        // answer for this one.
        g_HotkeyOrderList.clear();
        CAccelOrderOb& t = Template("Ctrl+K", 'L', 3);
        box_->lastPrice = 200;
        g_ServerLock.store(0);
        g_LoginDataDone.store(1);
        g_HotkeysEnabled.store(1);
        SetAvailableRoutes({"CME", "CBOT"});
        box_->ShowStatus("");
        shown_.clear();
        c.setup(t, *this);
        box_->pendingKeyText = "Ctrl+K";
        box_->OnHotkeyBuy();
        // The key text is used up by the press, whether an order went out or not, so a refused
        // hotkey cannot fire again by itself. Refusals of hotkey orders also open no message box.
        EXPECT_TRUE(box_->pendingKeyText.empty());
        EXPECT_TRUE(shown_.empty());
        const auto sent = Sent();
        // A refused row expects its text in the status line, but two rows are silent: hotkeys
        // switched off, and a key without a template. The latter holds "Ctrl+k" against the
        // pressed "Ctrl+K", so key texts are compared with their case.
        if (c.price == 0) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(Status(), c.status);
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        const auto f = Split(sent[0]);
        EXPECT_EQ(f[kSymbol], kSym);
        EXPECT_DOUBLE_EQ(std::stod(f[kPrice]), c.price);
        EXPECT_EQ(f[kQty], "3");
        EXPECT_EQ(f[kSide], "B");
        EXPECT_EQ(f[kCondition], "LMT");
        EXPECT_EQ(f[kRoute], "CME");
        EXPECT_EQ(f[kQualifier], "");
    }
}

// One press sends as many orders as the template's frequency says, each with its own id. A later
// Cancel of the box therefore reaches only the third one.
TEST_F(BoxHotkeysTest, FrequencyThreeSendsThreeOrdersAndTheLastIsTheBoxsLast) {
    Template("F5", 'A', 2).SetFrequency(3);
    box_->pendingKeyText = "F5";
    box_->OnHotkeySell();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    std::vector<std::string> ids;
    for (const auto& s : sent) {
        EXPECT_EQ(Split(s)[kSide], "S");
        // Base 'A' prices from the ask, which is 100.5 here, and all three orders carry the same
        // price.
        EXPECT_DOUBLE_EQ(std::stod(Split(s)[kPrice]), 100.5);
        ids.push_back(IdOf(s));
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_EQ(std::string(box_->lastOrderId), ids[2]);
    EXPECT_EQ(std::to_string(box_->lastOrderRef), ids[2]);
}

TEST_F(BoxHotkeysTest, TheSeparateWindowDecidesWhatIsSent) {
    Template("F6", 'B', 1).SetSeparateWindow(1);
    // Plays the user in the order window: checks what the box filled in from the template, then
    // enters another quantity and price. Any other dialog is cancelled, so no order goes out
    // through the wrong one.
    onDialog_ = [](pf::ModalRequest& r) -> pf::INT_PTR {
        auto* d = dynamic_cast<CQuickOrderDlg*>(r.dialog);
        if (d == nullptr) return pf::IDCANCEL;
        EXPECT_EQ(d->m_instrumentKind, 'F');
        EXPECT_EQ(d->m_priceMode, 2);
        EXPECT_EQ(d->m_route, "CME");
        EXPECT_EQ(d->m_marketLetter, 'C');
        d->m_quantity = 7;
        d->m_price = 99.75;
        return pf::IDOK;
    };
    box_->pendingKeyText = "F6";
    box_->OnHotkeyBuy();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The template asked for 1 at the bid; the order carries the 7 at 99.75 entered in the window,
    // and the filed ticket agrees.
    EXPECT_EQ(Split(sent[0])[kQty], "7");
    EXPECT_DOUBLE_EQ(std::stod(Split(sent[0])[kPrice]), 99.75);
    EXPECT_EQ(Newest(box_->lastOrderId)->GetUnfilledQty(), 7);

    onDialog_ = nullptr;   // closed without OK
    // The first press used up the key text, so it has to be set again. Without it nothing would be
    // sent for the wrong reason.
    box_->pendingKeyText = "F6";
    box_->OnHotkeyBuy();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BoxHotkeysTest, QuickShareChangeSetsTheQuantity) {
    onDialog_ = [](pf::ModalRequest& r) -> pf::INT_PTR {
        auto* d = dynamic_cast<CQuickShareDlg*>(r.dialog);
        if (d == nullptr) return pf::IDCANCEL;
        d->m_quantity = 40;
        return pf::IDOK;
    };
    box_->OnQuickShareChange();
    EXPECT_EQ(box_->orderQuantity, 40);
    EXPECT_EQ(box_->ControlText(IDC_FB_QUANTITY), "40");
}

// ---------------------------------------------------------------- cancel last order

TEST_F(BoxHotkeysTest, CancelLastOrderTakesTheNewestOpenOrderOfItsContractOnly) {
    // The last number is the quantity still unfilled. Of the three orders only this one is both
    // open and of the box's contract, though it is the oldest.
    Working("1", kSym, 1);
    Working("2", kSym, 0);          // filled: nothing left to cancel
    Working("3", "US\\NQZ6", 1);      // newest of all, another window's contract
    box_->OnCancelLastOrder();
    // The literal is split after \x01 because C is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(Sent(), std::vector<std::string>{"\x01" "C,1,,,,\x03"});
    box_->OnCancelLastOrder();      // its cancel is on its way
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BoxHotkeysTest, CancelLastOrderWaitsSixSecondsOnSnetAndRespectsTheLock) {
    Working("9", kSym, 1, "SNET");
    for (const auto& [seconds, sent] : std::vector<std::pair<int, bool>>{{5, false}, {6, true}}) {
        shown_.clear();
        // Sets the clock to 10:00:05 and then 10:00:06. The first press is refused with a message
        // box, the second sends the cancel, so the sixth second is the first one allowed.
        g_now = pf::DaysFromCivil(2026, 12, 15) * 86400 + 10 * 3600 + seconds;
        box_->OnCancelLastOrder();
        EXPECT_EQ(Sent().size(), sent ? 1u : 0u) << seconds;
        EXPECT_EQ(shown_, sent ? std::vector<std::string>{}
                               : std::vector<std::string>{"５秒後にオーダーのキャンセル可能です"})
            << seconds;
    }
    // This order is not on SNET, so the waiting time cannot be what stops it; only the lock can.
    Working("10", kSym, 1);
    g_ServerLock.store(1);
    shown_.clear();
    box_->OnCancelLastOrder();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(shown_, std::vector<std::string>{"サーバーロック"});
}

// ---------------------------------------------------------------- trailing orders

TEST_F(BoxHotkeysTest, ATrailingBuyUnderFractionsTakesTheCustomStart) {
    // Sets up thirty-seconds by hand instead of feeding a record, so prices in the dialog's texts
    // are read in that notation.
    box_->fractionMode = 1;
    box_->fractionCode = 'c';
    box_->tickStep = 1.0 / 32;
    box_->orderQuantity = 2;
    box_->orderPrice = 100;
    box_->OnBuy();
    // An ordinary order goes first to give the box an id to remember; the trailing order sent
    // later must leave it alone.
    const std::string last = box_->lastOrderId;
    ASSERT_EQ(Sent().size(), 1u);

    onDialog_ = [](pf::ModalRequest& r) -> pf::INT_PTR {
        auto* d = dynamic_cast<CTrailingOrderDlg*>(r.dialog);
        if (d == nullptr) return pf::IDCANCEL;
        // The dialog opens with a trail of one tick, "001" being 1/32.
        EXPECT_EQ(d->m_trailText, "001");
        d->m_trailText = "0 02";
        d->m_startPriceKind = 2;
        // Used because the start kind is 2. "105 16" is 105 + 16/32 = 105.5, the price the order
        // must carry.
        d->m_customStartText = "105 16";
        d->m_dollarFlag = 1;
        return pf::IDOK;
    };
    box_->OnTrailingBuy();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto f = Split(sent[0]);
    EXPECT_EQ(f[kCondition], "TSS");
    EXPECT_EQ(f[kSide], "B");
    EXPECT_EQ(f[kQty], "2");
    EXPECT_DOUBLE_EQ(std::stod(f[kPrice]), 105.5);
    const CTicketPtr t = Newest(IdOf(sent[0]));
    ASSERT_TRUE(t);
    // The trail "0 02" is two thirty-seconds, 0.0625, and travels in the ticket's stop price,
    // apart from the start price.
    EXPECT_DOUBLE_EQ(t->GetStopPrice(), 2.0 / 32);
    EXPECT_EQ(t->GetOptionRight(), 'P');
    // The box's Cancel still names its last ordinary order.
    EXPECT_EQ(std::string(box_->lastOrderId), last);
}

TEST_F(BoxHotkeysTest, TrailingOrderRefusals) {
    struct Case {
        const char* name;
        std::function<void(BoxHotkeysTest&)> setup;
        std::string status, box;
        bool dialog;   // whether the trailing dialog opened
    };
    // The checks come in two stages. Log-in data and server lock are tested before the dialog
    // opens and answer in the status line; quantity and last price are tested after OK and answer
    // in a message box.
    const std::vector<Case> cases = {
        {"log-in data pending", [](BoxHotkeysTest&) { g_LoginDataDone.store(0); },
         "ログインデータを初期化しています, 後ほど試してみてください. __ Client Reject", "", false},
        {"server lock", [](BoxHotkeysTest&) { g_ServerLock.store(1); }, "Server Lock User Account.", "", false},
        {"quantity 0", [](BoxHotkeysTest& f) { f.box_->orderQuantity = 0; }, "",
         "Quantity欄が０です、数量を入力してください", true},
        {"no last price", [](BoxHotkeysTest& f) { f.box_->lastPrice = 0; }, "", "価格欄が０です, 価格を入力してください.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_LoginDataDone.store(1);
        g_ServerLock.store(0);
        box_->orderQuantity = 1;
        box_->lastPrice = 200;
        box_->ShowStatus("");
        shown_.clear();
        bool opened = false;
        // The handler refers to this row's own flag, so it is set anew in every pass before the
        // button handler runs.
        onDialog_ = [&opened](pf::ModalRequest& r) -> pf::INT_PTR {
            auto* d = dynamic_cast<CTrailingOrderDlg*>(r.dialog);
            if (d == nullptr) return pf::IDCANCEL;
            opened = true;
            d->m_startPriceKind = 1;
            return pf::IDOK;
        };
        c.setup(*this);
        box_->OnTrailingSell();
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(opened, c.dialog);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(shown_, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    }
}

}  // namespace
