// The futures contract tree: contract months and symbols for a date, the tree's shape, picks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "futures/FuturesTree.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "shell/ReferenceData.h"

namespace {

// Checks contract months first as plain lists from MakeContractMonths, then as items of a live
// tree inside a combo box. Product records are built by hand and, for the tree tests, put into the
// global g_FuturesProducts before the tree is created, because the tree is filled from there. The
// fixture then refills the tree for a fixed date, so the expected months do not depend on the
// clock. Picks travel from a click, a key or a selection step through the tree to a notify window,
// which records their symbols.
constexpr uint16_t kQuarterly = 0x0924;   // March, June, September, December

// The front argument is a month letter and a year digit: "Z4" marks December of a year ending in
// 4. That contract's label gets the leading star.
CFuturesProduct Product(std::string exchange, std::string description, std::string root1, std::string root2,
                        char type, uint16_t mask = kQuarterly, std::string front = "Z4") {
    CFuturesProduct p;
    // The first argument lands in m_strCode and the second in m_strExchange. The tree shows the
    // first as its top level and the second as the product below it.
    p.m_strCode = std::move(exchange);
    p.m_strExchange = std::move(description);
    p.m_strName1 = std::move(root1);
    p.m_strName2 = std::move(root2);
    p.m_cType = type;
    // Bit n-1 stands for month n: 0x0924 has bits 2, 5, 8 and 11 set, giving months 3, 6, 9 and
    // 12, while 0x0800 leaves December alone.
    p.m_nMonthMask = mask;
    // A front shorter than two characters leaves zero in the missing places instead of reading
    // past the text.
    p.m_cFormat[0] = front.size() > 0 ? front[0] : 0;
    p.m_cFormat[1] = front.size() > 1 ? front[1] : 0;
    return p;
}

// The defaulted comparison covers both strings, so a right label with a wrong symbol still fails a
// whole-list check.
struct Month {
    std::string label;
    std::string symbol;
    friend bool operator==(const Month&, const Month&) = default;
};
std::ostream& operator<<(std::ostream& os, const Month& m) { return os << m.label << "/" << m.symbol; }

// Reduces the contracts to label and symbol pairs for easy comparison. The fields that must be the
// same for the whole list are checked here on the way, so each test that calls this covers them
// too.
std::vector<Month> Months(const CFuturesProduct& p, std::string_view root, int year, int month, int currentYear,
                          std::string_view session) {
    std::vector<Month> out;
    for (const auto& c : MakeContractMonths(p, root, year, month, currentYear, session)) {
        EXPECT_EQ(c->text, c->label);
        EXPECT_EQ(c->exchange, p.exchange());
        EXPECT_EQ(c->description, p.description());
        EXPECT_EQ(c->session, session);
        out.push_back({c->label, c->symbol});
    }
    return out;
}

TEST(FuturesContractMonths, MonthsSymbolsLabelsAndTheFrontMark) {
    const CFuturesProduct es = Product("CME", "S&P 500", "ES", "ES", 'E');
    // 15 November 2004: December of this year (the front, Z4), then the whole next year.
    EXPECT_EQ(Months(es, "ES", 2004, 11, 2004, "E-Mini"), (std::vector<Month>{{"*DEC04", "ESZ4"}}));
    // The year is past currentYear, so month 11 no longer cuts the list and it starts again at
    // March.
    EXPECT_EQ(Months(es, "ES", 2005, 11, 2004, "E-Mini"),
              (std::vector<Month>{{"MAR05", "ESH5"}, {"JUN05", "ESM5"}, {"SEP05", "ESU5"}, {"DEC05", "ESZ5"}}));

    // 2026: one year digit, and the front month still found.
    const CFuturesProduct cl = Product("CME", "Crude", "CL", "", 'F', 0x0FFF, "V6");
    // In the current year the list starts at the given month, that month included: October to
    // December here. The star needs both parts of "V6" to match, the letter V and 2026's last
    // digit.
    EXPECT_EQ(Months(cl, "CL", 2026, 10, 2026, "RTH"),
              (std::vector<Month>{{"*OCT26", "CLV6"}, {"NOV26", "CLX6"}, {"DEC26", "CLZ6"}}));
    const auto next = Months(cl, "CL", 2027, 10, 2026, "RTH");
    ASSERT_EQ(next.size(), 12u);
    EXPECT_EQ(next.front(), (Month{"JAN27", "CLF7"}));
    // Index 9 is October, with the front's letter V, yet it carries no star.
    EXPECT_EQ(next[9], (Month{"OCT27", "CLV7"}));   // "7" is not the front's year digit
    // A decade turn: 2030 is digit 0.
    const CFuturesProduct ty = Product("CBOT", "10Y", "ZN", "", 'F', kQuarterly, "H0");
    EXPECT_EQ(Months(ty, "ZN", 2030, 1, 2029, "Open Outcry").front(), (Month{"*MAR30", "ZNH0"}));

    for (int m = 1; m <= 12; ++m) EXPECT_EQ(std::string(FuturesMonthLabel(m)).size(), 3u);
    EXPECT_STREQ(FuturesMonthLabel(10), "OCT");
    std::string letters;
    for (int m = 1; m <= 12; ++m) letters += FuturesMonthLetter(m);
    EXPECT_EQ(letters, "FGHJKMNQUVXZ");
    // Months outside 1 to 12 give a null character, not a neighbouring letter.
    EXPECT_EQ(FuturesMonthLetter(0), '\0');
    EXPECT_EQ(FuturesMonthLetter(13), '\0');
}

TEST(FuturesContractMonths, ElectronicSessionOfASharedRootGetsDotG) {
    struct Case {
        CFuturesProduct product;
        std::string root;
        std::string session;
        std::string want;   // March 2005's symbol
    };
    // The suffix needs two equal roots and one of the electronic sessions "a/c/e" or "GLDBX". The
    // third row fails on its roots (US and ZB), the fifth on its session, and the last has equal
    // roots but an E-Mini session.
    const Case cases[] = {
        {Product("CBOT", "T-Bond", "ZB", "ZB", 'F'), "ZB", "Open Outcry", "ZBH5"},
        {Product("CBOT", "T-Bond", "ZB", "ZB", 'F'), "ZB", "a/c/e", "ZBH5.G"},
        {Product("CBOT", "T-Bond", "US", "ZB", 'F'), "ZB", "a/c/e", "ZBH5"},
        {Product("CME", "Euro", "6E", "6E", 'F'), "6E", "GLDBX", "6EH5.G"},
        {Product("CME", "Euro", "6E", "6E", 'F'), "6E", "RTH", "6EH5"},
        {Product("CME", "S&P 500", "ES", "ES", 'E'), "ES", "E-Mini", "ESH5"},
    };
    for (const Case& c : cases) {
        // Asking for 2005 with 2004 as the current year gives the full quarterly list, so its
        // first entry is March.
        const auto months = Months(c.product, c.root, 2005, 11, 2004, c.session);
        ASSERT_FALSE(months.empty()) << c.session;
        EXPECT_EQ(months.front().symbol, c.want) << c.session;
    }
}

// ---- the tree window ---------------------------------------------------------------------------

// The DOM window's part: records each pick's symbol while the record is valid.
class PickRecorder : public pf::Wnd {
public:
    std::vector<std::string> picks;
    pf::LRESULT WindowProc(pf::UINT m, pf::WPARAM w, pf::LPARAM l) override {
        if (m == WM_FUTURES_CONTRACT_PICKED) {
            EXPECT_EQ(l, 0);
            // The message carries a pointer to the contract in its first parameter. Copying the
            // symbol keeps the recorded pick independent of that record.
            picks.push_back(reinterpret_cast<const CFuturesContract*>(w)->symbol);
            return 0;
        }
        return pf::Wnd::WindowProc(m, w, l);
    }
};

class FuturesTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::ResetKeyboardState();
        // The four products cover different shapes: equal roots of type E, equal roots of type F
        // with a March front, a single root, and no root at all.
        g_FuturesProducts.Replace({
            Product("CME", "S&P 500", "ES", "ES", 'E'),
            Product("CBOT", "T-Bond", "ZB", "ZB", 'F', kQuarterly, "H5"),
            Product("NYMEX", "Crude", "CL", "", 'F', 0x0800),
            Product("CME", "Empty", "", "", 'F'),
        });
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(100, 100, 500, 600), 0,
                                   pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        parent_.SetActiveWindow();
        ASSERT_TRUE(recorder_.Create(&parent_, pf::MakeRect(0, 0, 10, 10), 900, pf::WS_CHILD));
        auto tree = std::make_unique<CFuturesTreeCtrl>();
        // The plain pointer must be taken before the move, since the combo receives the tree's
        // ownership and the local unique_ptr is then empty.
        tree_ = tree.get();
        combo_ = std::make_unique<CTreeComboBox>(std::move(tree));
        ASSERT_TRUE(combo_->Create(&parent_, pf::MakeRect(10, 20, 120, 22), 800,
                                   pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST));
        ASSERT_TRUE(combo_->CreateDropTree("USESZ4", 300, 400));
        // Filled for today; the tests want 15 November 2004.
        tree_->DeleteAllContracts();
        tree_->FillContractsForDate(combo_.get(), "ESZ4", 2004, 11);
    }
    void TearDown() override {
        // The combo goes first, while its parent window still exists. From here on tree_ must not
        // be used.
        combo_.reset();
        parent_.DestroyWindow();
        // The product list is global, so it is emptied to keep these products out of later tests.
        g_FuturesProducts.RemoveAll();
        pf::ResetKeyboardState();
    }

    // "<depth>:<text>" of every item (expanded or not), depth-first in tree order.
    std::vector<std::string> Outline() const {
        std::vector<std::string> out;
        Walk(tree_->GetRootItem(), 0, out);
        return out;
    }
    // Visits siblings in the loop and children by recursion. A null item, as for a leaf's child,
    // ends the walk at once.
    void Walk(pf::HTREEITEM item, int depth, std::vector<std::string>& out) const {
        for (; item != nullptr; item = tree_->GetNextSiblingItem(item)) {
            out.push_back(std::to_string(depth) + ":" + tree_->GetItemText(item));
            Walk(tree_->GetChildItem(item), depth + 1, out);
        }
    }
    pf::HTREEITEM Find(const std::string& text, pf::HTREEITEM from = nullptr) const {
        for (pf::HTREEITEM i = from != nullptr ? from : tree_->GetRootItem(); i != nullptr;
             i = tree_->GetNextSiblingItem(i)) {
            if (tree_->GetItemText(i) == text) return i;
            // The check for a child is essential: a null start means the root, so passing a leaf's
            // null child would search the whole tree again without end.
            if (pf::HTREEITEM c = tree_->GetChildItem(i))
                if (pf::HTREEITEM hit = Find(text, c)) return hit;
        }
        return nullptr;
    }
    void ClickText(pf::HTREEITEM item) {
        // The item is scrolled into view before its rectangle is read, so that the click lands on
        // a row that is showing. The click goes two pixels inside the text's left edge, at
        // mid-height.
        tree_->EnsureVisible(item);
        pf::RECT rc{};
        ASSERT_TRUE(tree_->GetItemRect(item, &rc, true));
        in_.Click(tree_, pf::POINT{rc.left + 2, (rc.top + rc.bottom) / 2});
    }

    pf::MessageLoop loop_;
    pf::Wnd parent_;
    PickRecorder recorder_;
    std::unique_ptr<CTreeComboBox> combo_;
    CFuturesTreeCtrl* tree_ = nullptr;
    pf::InputInjector in_;
};

TEST_F(FuturesTreeTest, ExchangesProductsSessionsAndMonthsInOrder) {
    // Each session group holds December 2004 and the four months of 2005. T-Bond's front is H5, so
    // its star sits on MAR05; Crude's mask leaves only the two Decembers.
    const std::vector<std::string> want = {
        "0:CME",
        "1:S&P 500",
        "2:E-Mini", "3:*DEC04", "3:MAR05", "3:JUN05", "3:SEP05", "3:DEC05",
        "2:E-Mini", "3:*DEC04", "3:MAR05", "3:JUN05", "3:SEP05", "3:DEC05",
        "1:Empty",   // no roots: no children
        "0:CBOT",
        "1:T-Bond",
        "2:Open Outcry", "3:DEC04", "3:*MAR05", "3:JUN05", "3:SEP05", "3:DEC05",
        "2:a/c/e/", "3:DEC04", "3:*MAR05", "3:JUN05", "3:SEP05", "3:DEC05",
        "1:Crude", "2:*DEC04", "2:DEC05",   // an unknown exchange: under CBOT, months under the product
    };
    EXPECT_EQ(Outline(), want);

    // Symbols and records of the month items.
    const pf::HTREEITEM tbond = Find("T-Bond");
    ASSERT_NE(tbond, nullptr);
    const pf::HTREEITEM outcry = tree_->GetChildItem(tbond);
    const pf::HTREEITEM ace = tree_->GetNextSiblingItem(outcry);
    EXPECT_EQ(tree_->GetContract(tree_->GetChildItem(outcry))->symbol, "ZBZ4");
    EXPECT_EQ(tree_->GetContract(tree_->GetChildItem(ace))->symbol, "ZBZ4.G");
    EXPECT_EQ(tree_->GetContract(outcry)->path, "CBOT/T-Bond/Open Outcry");
    EXPECT_EQ(tree_->GetContract(ace)->path, "CBOT/T-Bond/Open Outcry/a/c/e");
    // Group items have a contract record too, with a path but an empty symbol.
    EXPECT_TRUE(tree_->GetContract(ace)->symbol.empty());
    const pf::HTREEITEM sp = Find("S&P 500");
    const pf::HTREEITEM mini1 = tree_->GetChildItem(sp);
    const pf::HTREEITEM mini2 = tree_->GetNextSiblingItem(mini1);
    EXPECT_EQ(tree_->GetContract(tree_->GetChildItem(mini1))->symbol, "ESZ4");
    EXPECT_EQ(tree_->GetContract(tree_->GetChildItem(mini2))->symbol, "ESZ4");
    EXPECT_EQ(tree_->GetShownSymbol(), "ESZ4");

    tree_->DeleteAllContracts();
    EXPECT_EQ(tree_->GetCount(), 0u);
}

TEST_F(FuturesTreeTest, PicksSendTheMonthsContractAndGroupsOnlyHide) {
    const pf::HTREEITEM sp = Find("S&P 500");
    const pf::HTREEITEM mini = tree_->GetChildItem(sp);
    tree_->Expand(Find("CME"), pf::TVE_EXPAND);
    tree_->Expand(sp, pf::TVE_EXPAND);
    tree_->Expand(mini, pf::TVE_EXPAND);
    // The group's first child is December 2004, so its next sibling is March 2005.
    const pf::HTREEITEM mar05 = tree_->GetNextSiblingItem(tree_->GetChildItem(mini));

    // No notify window: a pick sends nothing.
    combo_->ShowTree();
    ClickText(mar05);
    EXPECT_TRUE(recorder_.picks.empty());
    EXPECT_FALSE(combo_->IsTreeVisible());

    tree_->SetNotifyWindow(&recorder_);
    combo_->ShowTree();
    ClickText(mar05);
    EXPECT_EQ(recorder_.picks, std::vector<std::string>{"ESH5"});
    EXPECT_EQ(tree_->GetShownSymbol(), "ESH5");
    EXPECT_EQ(tree_->GetCurrentText(), "ESH5");
    EXPECT_FALSE(combo_->IsTreeVisible());

    // A product's text: nothing sent, the tree hides.
    combo_->ShowTree();
    ClickText(sp);
    EXPECT_EQ(recorder_.picks.size(), 1u);
    EXPECT_FALSE(combo_->IsTreeVisible());

    // Enter picks the selected item; Esc only hides.
    combo_->ShowTree();
    tree_->SetFocus();
    tree_->SelectItem(tree_->GetChildItem(mini));
    in_.PressKey(pf::VK_RETURN);
    EXPECT_EQ(recorder_.picks.back(), "ESZ4");
    combo_->ShowTree();
    tree_->SetFocus();
    in_.PressKey(pf::VK_ESCAPE);
    EXPECT_FALSE(combo_->IsTreeVisible());
    // One click and one Enter make two picks, which shows that SelectItem, showing the tree and
    // Esc sent none.
    EXPECT_EQ(recorder_.picks.size(), 2u);

    // Stepping sends every month item it reaches (groups send nothing).
    recorder_.picks.clear();
    // Starts on the group, which sends nothing. Two steps down reach December and March, and one
    // step up returns to December, where the arrow key test below picks up.
    tree_->SelectContractItem(mini);
    EXPECT_TRUE(tree_->MoveSelection(true));
    EXPECT_TRUE(tree_->MoveSelection(true));
    EXPECT_TRUE(tree_->MoveSelection(false));
    EXPECT_EQ(recorder_.picks, (std::vector<std::string>{"ESZ4", "ESH5", "ESZ4"}));

    // The combo's arrow keys step the same way.
    recorder_.picks.clear();
    combo_->SetFocus();
    in_.PressKey(pf::VK_DOWN);
    EXPECT_EQ(recorder_.picks, std::vector<std::string>{"ESH5"});
    // Messages still waiting are handled first, so a late change of the box's text would be caught
    // by the check.
    loop_.PumpPending();
    EXPECT_EQ(tree_->GetCurrentText(), "ESH5");   // the box shows the symbol, not "MAR05"
}

TEST_F(FuturesTreeTest, ExpandingSwapsTheGroupImage) {
    const pf::HTREEITEM cme = Find("CME");
    // Starting from -1, which is neither expected image, shows that the call really filled the
    // values in.
    int image = -1, selected = -1;
    ASSERT_TRUE(tree_->GetItemImage(cme, image, selected));
    EXPECT_EQ(image, 0);
    ASSERT_TRUE(tree_->ExpandByUser(cme, pf::TVE_EXPAND));
    ASSERT_TRUE(tree_->GetItemImage(cme, image, selected));
    EXPECT_EQ(image, 1);
    EXPECT_EQ(selected, 1);
    ASSERT_TRUE(tree_->ExpandByUser(cme, pf::TVE_COLLAPSE));
    ASSERT_TRUE(tree_->GetItemImage(cme, image, selected));
    EXPECT_EQ(image, 0);
}

}  // namespace
