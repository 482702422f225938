// The symbol list dialog driven through a modal responder: what it shows of the owner's list,
// adding typed and position symbols, the selection buttons, deleting, and what OK and Cancel
// hand back.
#include <memory>
#include <string>
#include <vector>

#include "DlgFixture.h"
#include "platform/ui/controls/ListBox.h"
#include "quotes/SymbolEditDlg.h"
#include "trading/TradeEngine.h"

namespace {

// A stored symbol as plain values. The defaulted comparison lets whole lists be checked with one
// EXPECT_EQ, in order, key and type together.
struct Entry {
    std::string key;
    int type;
    bool operator==(const Entry&) const = default;
};

class SymbolEditDlgTest : public quotestest::DlgFixture {
protected:
    // The global may still hold the address of an engine owned by a test body. Clearing it here,
    // which also happens after a failed assertion, keeps it from reaching the next test.
    void TearDown() override {
        g_TradeEngine = nullptr;
        DlgFixture::TearDown();
    }
    // Callers use the result without a null check, so this belongs inside the callback given to
    // Run, while the dialog has its controls.
    static pf::ListBox* List(pf::Dialog& d) { return dynamic_cast<pf::ListBox*>(d.GetDlgItem(IDC_SE_LIST)); }
    static std::vector<std::string> Shown(pf::Dialog& d) {
        std::vector<std::string> out;
        for (int i = 0; i < List(d)->GetCount(); ++i) out.push_back(List(d)->GetText(i));
        return out;
    }
    static bool Enabled(pf::Dialog& d, pf::UINT id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    // "上", "下", "削除", "全削除" enabled, in that order.
    static std::vector<bool> Buttons(pf::Dialog& d) {
        return {Enabled(d, IDC_SE_UP), Enabled(d, IDC_SE_DOWN), Enabled(d, IDC_SE_DELETE), Enabled(d, IDC_SE_DELETE_ALL)};
    }
    // Sets the whole text in one step rather than key by key, so the Add button's own handling is
    // what gets tested, control characters included.
    static void Type(pf::Dialog& d, const std::string& text) {
        d.SetDlgItemText(IDC_SE_SYMBOL, text);
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_ADD));
    }
    // Call before Run: the dialog takes its list from m_Symbols, which owns the entries. Keys are
    // given in stored form, market code first, as in "USMSFT".
    static void Fill(CSymbolEditDlg& dlg, const std::vector<Entry>& entries) {
        for (const Entry& e : entries) dlg.m_Symbols.push_back(std::make_unique<CTickerSymbol>(e.key, e.type));
    }
    // Reads the owner's list, not the list box. It shows the user's edits only after OK, whereas
    // Shown gives the rows during the run.
    static std::vector<Entry> Result(const CSymbolEditDlg& dlg) {
        std::vector<Entry> out;
        for (const auto& s : dlg.m_Symbols) out.push_back({s->GetSymbol(), s->GetType()});
        return out;
    }
    // As the fixture's Run; message boxes are recorded and answered OK.
    pf::INT_PTR Run(CSymbolEditDlg& dlg, std::function<int(CSymbolEditDlg&)> act) {
        // The responder must stay in place for the whole DoModal call, because message boxes
        // raised while act is clicking buttons arrive at this same lambda.
        pf::ScopedModalResponder r([&](pf::ModalRequest& req) -> pf::INT_PTR {
            if (req.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(req.text);
                return pf::IDOK;
            }
            EXPECT_EQ(req.dialog, &dlg);
            // act works on the open dialog and returns the id of the button that closes it. The
            // special return value below leaves the result of DoModal to that click.
            const int button = act(dlg);
            EXPECT_TRUE(dlg.ClickDlgButton(button));
            return pf::kModalRunLoop;
        });
        return dlg.DoModal();
    }
    std::vector<std::string> boxes_;
};

TEST_F(SymbolEditDlgTest, ShowsTheOwnersKeysInDisplayFormAndOkGivesThemBackAsKeys) {
    CSymbolEditDlg dlg(&frame_);
    // "US" is dropped for display, another market gets a colon (FRABC shows as FR:ABC), and the
    // two-character "AB" is shown whole.
    Fill(dlg, {{"USMSFT", 0}, {"FRABC", 2}, {"AB", 1}});
    const auto result = Run(dlg, [](CSymbolEditDlg& d) {
        EXPECT_EQ(d.GetWindowText(), "シンボル編集");
        EXPECT_EQ(Shown(d), (std::vector<std::string>{"MSFT", "FR:ABC", "AB"}));
        // Each row carries its type as item data, here the 2 of FRABC.
        EXPECT_EQ(List(d)->GetItemData(1), 2u);
        EXPECT_EQ(List(d)->GetCurSel(), 0);
        EXPECT_EQ(d.m_nCurrent, 0);
        EXPECT_EQ(Buttons(d), (std::vector<bool>{false, true, true, true}));
        EXPECT_FALSE(Enabled(d, IDC_SE_IMPORT));
        EXPECT_FALSE(Enabled(d, IDC_SE_EXPORT));
        return static_cast<int>(IDC_SE_OK);
    });
    EXPECT_EQ(result, pf::IDOK);
    // A stored key of two characters comes back with the market code.
    EXPECT_EQ(Result(dlg), (std::vector<Entry>{{"USMSFT", 0}, {"FRABC", 2}, {"USAB", 1}}));
}

TEST_F(SymbolEditDlgTest, AddTakesPrefixesForOptionsAndFuturesSelectsAListedSymbolAndRefusesSeparators) {
    CSymbolEditDlg dlg(&frame_);
    Fill(dlg, {{"USMSFT", 0}});
    Run(dlg, [](CSymbolEditDlg& d) {
        // A leading dot gives type 1 and is not part of the symbol: ".MSFTAB" is shown as MSFTAB
        // and stored as USMSFTAB.
        Type(d, ".MSFTAB");
        EXPECT_EQ(Shown(d), (std::vector<std::string>{"MSFT", "MSFTAB"}));
        EXPECT_EQ(d.m_nCurrent, 1);
        EXPECT_EQ(Buttons(d), (std::vector<bool>{true, false, true, true}));
        // One backslash after C++ escaping. It gives type 2, and the key becomes USESZ6.
        Type(d, "\\ESZ6");
        Type(d, "JP:1234");
        // Listed already (in any case): selected, nothing added.
        Type(d, "msft");
        EXPECT_EQ(d.m_nCurrent, 0);
        EXPECT_EQ(List(d)->GetCurSel(), 0);
        EXPECT_EQ(Buttons(d), (std::vector<bool>{false, true, true, true}));
        // Nothing, a prefix alone, or a character a frame cannot carry adds nothing.
        for (const char* text : {"", ".", "A,B", "A\x01"}) Type(d, text);
        // MSFT, MSFTAB, ESZ6 and JP:1234.
        EXPECT_EQ(List(d)->GetCount(), 4);
        return static_cast<int>(IDC_SE_OK);
    });
    // Only "A,B" and "A\x01" bring up a box; the empty text and the lone dot are dropped silently.
    EXPECT_EQ(boxes_, (std::vector<std::string>(2, "シンボルに使用できない文字が含まれています.")));
    EXPECT_EQ(Result(dlg), (std::vector<Entry>{{"USMSFT", 0}, {"USMSFTAB", 1}, {"USESZ6", 2}, {"JP1234", 0}}));
}

TEST_F(SymbolEditDlgTest, TheSelectionButtonsMoveTheSelectionAndDeleteKeepsItsPlace) {
    CSymbolEditDlg dlg(&frame_);
    Fill(dlg, {{"USA", 0}, {"USB", 0}, {"USC", 0}});
    Run(dlg, [](CSymbolEditDlg& d) {
        // Two steps take the selection from 0 to 2, the last row, where the down button goes off.
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_DOWN));
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_DOWN));
        EXPECT_EQ(d.m_nCurrent, 2);
        EXPECT_EQ(Buttons(d), (std::vector<bool>{true, false, true, true}));
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_UP));
        EXPECT_EQ(d.m_nCurrent, 1);
        EXPECT_EQ(Shown(d), (std::vector<std::string>{"A", "B", "C"}));   // nothing moved
        // The entry that moves up takes the place.
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_DELETE));
        EXPECT_EQ(Shown(d), (std::vector<std::string>{"A", "C"}));
        EXPECT_EQ(d.m_nCurrent, 1);
        // Deleting the last entry selects the first.
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_DELETE));
        EXPECT_EQ(d.m_nCurrent, 0);
        EXPECT_EQ(List(d)->GetCurSel(), 0);
        // With one row left there is nowhere to move, but both delete buttons stay on.
        EXPECT_EQ(Buttons(d), (std::vector<bool>{false, false, true, true}));
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_DELETE));
        // -1 stands for no selection once the list is empty.
        EXPECT_EQ(d.m_nCurrent, -1);
        EXPECT_EQ(Buttons(d), (std::vector<bool>{false, false, false, false}));
        return static_cast<int>(IDC_SE_OK);
    });
    EXPECT_TRUE(dlg.m_Symbols.empty());
}

TEST_F(SymbolEditDlgTest, DeleteAllEmptiesTheListAndCancelLeavesTheOwnersList) {
    CSymbolEditDlg dlg(&frame_);
    Fill(dlg, {{"USMSFT", 0}, {"USIBM", 1}});
    const auto result = Run(dlg, [](CSymbolEditDlg& d) {
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_DELETE_ALL));
        EXPECT_EQ(List(d)->GetCount(), 0);
        EXPECT_EQ(d.m_nCurrent, -1);
        EXPECT_EQ(Buttons(d), (std::vector<bool>{false, false, false, false}));
        // Adding after the clear makes the dialog's rows differ from the owner's list in both
        // directions, so Cancel has to discard a removal and an addition.
        Type(d, "AAPL");
        return pf::IDCANCEL;
    });
    EXPECT_EQ(result, pf::IDCANCEL);
    EXPECT_EQ(Result(dlg), (std::vector<Entry>{{"USMSFT", 0}, {"USIBM", 1}}));
}

TEST_F(SymbolEditDlgTest, OpenPositionsAddTheStockSymbolsNotShownYetEvenWhenOneIsAPrefixOfAListedSymbol) {
    // Declared before the dialog, so the engine outlives it and the global stays valid throughout
    // the run.
    auto engine = std::make_unique<CTradeEngine>();
    g_TradeEngine = engine.get();
    CPositionTranche t;
    t.quantity = 100;
    t.kind = 'S';
    engine->GetStockCashLongs()->AddTranche(t, "USMSFT");    // listed already
    // Looking for "IBM" by prefix would find IBMX and skip this position; only a whole-symbol
    // match adds it.
    engine->GetStockMarginLongs()->AddTranche(t, "USIBM");   // a prefix of the listed IBMX
    engine->GetStockShorts()->AddTranche(t, "FRABC");
    engine->GetOptionCashLongs()->AddTranche(t, "USOPT");     // not a stock position
    CSymbolEditDlg dlg(&frame_);
    Fill(dlg, {{"USIBMX", 0}, {"USMSFT", 0}});
    Run(dlg, [](CSymbolEditDlg& d) {
        EXPECT_TRUE(d.ClickDlgButton(IDC_SE_ADD_POSITIONS));
        // New symbols go below the existing rows, the margin long before the short, and the last
        // one added ends up selected.
        EXPECT_EQ(Shown(d), (std::vector<std::string>{"IBMX", "MSFT", "IBM", "FR:ABC"}));
        EXPECT_EQ(d.m_nCurrent, 3);
        return static_cast<int>(IDC_SE_OK);
    });
    // Symbols taken from positions are stored with type 0, with FR:ABC back in its key form.
    EXPECT_EQ(Result(dlg), (std::vector<Entry>{{"USIBMX", 0}, {"USMSFT", 0}, {"USIBM", 0}, {"FRABC", 0}}));
}

}  // namespace
