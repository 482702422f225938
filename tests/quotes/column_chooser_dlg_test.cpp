// The column chooser driven through a modal responder: the entries each mode offers and where
// the owner's flags put them, the four move buttons with their flags and count, and OK.
#include <string>
#include <vector>

#include "DlgFixture.h"
#include "platform/ui/controls/ListBox.h"
#include "quotes/ColumnChooserDlg.h"

namespace {

using Flags = std::vector<int>;   // Symbol, Time, Price, ExchangeCode, Volume, MMID, Currency

class ColumnChooserDlgTest : public quotestest::DlgFixture {
protected:
    static pf::ListBox* List(pf::Dialog& d, pf::UINT id) { return dynamic_cast<pf::ListBox*>(d.GetDlgItem(id)); }
    static std::vector<std::string> Texts(pf::Dialog& d, pf::UINT id) {
        std::vector<std::string> out;
        pf::ListBox* l = List(d, id);
        for (int i = 0; i < l->GetCount(); ++i) out.push_back(l->GetText(i));
        return out;
    }
    static void SetFlags(CColumnChooserDlg& d, const Flags& f) {
        d.m_showSymbol = f[0];
        d.m_showTime = f[1];
        d.m_showPrice = f[2];
        d.m_showExchange = f[3];
        d.m_showVolume = f[4];
        d.m_showMmid = f[5];
        d.m_showCurrency = f[6];
    }
    static Flags GetFlags(const CColumnChooserDlg& d) {
        return {d.m_showSymbol, d.m_showTime, d.m_showPrice, d.m_showExchange, d.m_showVolume, d.m_showMmid, d.m_showCurrency};
    }
    pf::INT_PTR Run(CColumnChooserDlg& dlg, std::function<int(CColumnChooserDlg&)> act) {
        return DlgFixture::Run<CColumnChooserDlg>(dlg, std::move(act));
    }
};

TEST_F(ColumnChooserDlgTest, EachModeOffersItsEntriesSortedAndSplitByTheFlags) {
    struct Case {
        int mode;
        Flags flags;
        std::vector<std::string> available, shown;
    };
    const Case cases[] = {
        {0, {1, 0, 1, 0, 1, 1, 1}, {"ExchangeCode", "Time"}, {"MMID", "Price", "Volume"}},
        {1, {1, 0, 0, 0, 0, 0, 1}, {"ExchangeCode", "MMID", "Price", "Time", "Volume"}, {"Currency", "Symbol"}},
        {2, {0, 0, 0, 0, 0, 0, 0}, {"Currency", "ExchangeCode", "MMID", "Price", "Symbol", "Time", "Volume"}, {}},
        {3, {0, 1, 1, 1, 1, 1, 0}, {}, {"ExchangeCode", "Price", "Time", "Volume"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CColumnChooserDlg dlg(&frame_);
        dlg.m_mode = c.mode;
        SetFlags(dlg, c.flags);
        Run(dlg, [&](CColumnChooserDlg& d) {
            EXPECT_EQ(d.GetWindowText(), "欄設定");
            EXPECT_EQ(Texts(d, IDC_CC_AVAILABLE), c.available);
            EXPECT_EQ(Texts(d, IDC_CC_SHOWN), c.shown);
            EXPECT_EQ(List(d, IDC_CC_AVAILABLE)->GetCurSel(), c.available.empty() ? -1 : 0);
            EXPECT_EQ(List(d, IDC_CC_SHOWN)->GetCurSel(), c.shown.empty() ? -1 : 0);
            return pf::IDOK;
        });
        EXPECT_EQ(dlg.m_shownCount, static_cast<int>(c.shown.size()));
        EXPECT_EQ(GetFlags(dlg), c.flags);   // entries not offered come back as set
    }
}

TEST_F(ColumnChooserDlgTest, SingleMovesCarryTheSelectedEntryItsFlagAndTheCount) {
    CColumnChooserDlg dlg(&frame_);
    dlg.m_mode = 0;
    SetFlags(dlg, {0, 0, 1, 0, 0, 0, 0});
    Run(dlg, [](CColumnChooserDlg& d) {
        List(d, IDC_CC_AVAILABLE)->SetCurSel(2);   // "Time"
        d.ClickDlgButton(IDC_CC_ADD);
        EXPECT_EQ(Texts(d, IDC_CC_SHOWN), (std::vector<std::string>{"Price", "Time"}));
        EXPECT_EQ(Texts(d, IDC_CC_AVAILABLE), (std::vector<std::string>{"ExchangeCode", "MMID", "Volume"}));
        EXPECT_EQ(List(d, IDC_CC_SHOWN)->GetCurSel(), 0);
        EXPECT_EQ(List(d, IDC_CC_AVAILABLE)->GetCurSel(), 0);
        EXPECT_EQ(d.m_showTime, 1);
        EXPECT_EQ(d.m_shownCount, 2);

        d.ClickDlgButton(IDC_CC_REMOVE);           // the first shown: "Price"
        EXPECT_EQ(Texts(d, IDC_CC_SHOWN), (std::vector<std::string>{"Time"}));
        EXPECT_EQ(d.m_showPrice, 0);
        EXPECT_EQ(d.m_shownCount, 1);

        // With nothing selected the buttons do nothing.
        List(d, IDC_CC_AVAILABLE)->SetCurSel(-1);
        d.ClickDlgButton(IDC_CC_ADD);
        List(d, IDC_CC_SHOWN)->SetCurSel(-1);
        d.ClickDlgButton(IDC_CC_REMOVE);
        EXPECT_EQ(Texts(d, IDC_CC_SHOWN), (std::vector<std::string>{"Time"}));
        EXPECT_EQ(d.m_shownCount, 1);
        return pf::IDOK;
    });
    EXPECT_EQ(GetFlags(dlg), (Flags{0, 1, 0, 0, 0, 0, 0}));
}

TEST_F(ColumnChooserDlgTest, AddAllShowsTheModesEntriesAndClearsTheOthers) {
    struct Case {
        int mode;
        Flags after;
        int count;
        int shownSelection;
    };
    const Case cases[] = {
        {0, {0, 1, 1, 1, 1, 1, 0}, 5, -1},
        {1, {1, 1, 1, 1, 1, 1, 1}, 7, 0},
        {2, {1, 1, 1, 1, 1, 1, 1}, 7, -1},
        {3, {0, 1, 1, 1, 1, 0, 0}, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CColumnChooserDlg dlg(&frame_);
        dlg.m_mode = c.mode;
        SetFlags(dlg, {1, 0, 0, 0, 0, 1, 1});   // Symbol, MMID and Currency set by the owner
        Run(dlg, [&](CColumnChooserDlg& d) {
            d.ClickDlgButton(IDC_CC_ADD_ALL);
            EXPECT_EQ(List(d, IDC_CC_AVAILABLE)->GetCount(), 0);
            EXPECT_EQ(List(d, IDC_CC_SHOWN)->GetCount(), c.count);
            EXPECT_EQ(List(d, IDC_CC_SHOWN)->GetCurSel(), c.shownSelection);
            return pf::IDOK;
        });
        EXPECT_EQ(GetFlags(dlg), c.after);
        EXPECT_EQ(dlg.m_shownCount, c.count);
    }
}

TEST_F(ColumnChooserDlgTest, RemoveAllThenOkHidesEveryColumn) {
    CColumnChooserDlg dlg(&frame_);
    dlg.m_mode = 1;
    SetFlags(dlg, {1, 1, 1, 1, 1, 1, 1});
    const auto result = Run(dlg, [](CColumnChooserDlg& d) {
        d.ClickDlgButton(IDC_CC_REMOVE_ALL);
        EXPECT_EQ(List(d, IDC_CC_SHOWN)->GetCount(), 0);
        EXPECT_EQ(List(d, IDC_CC_AVAILABLE)->GetCount(), 7);
        EXPECT_EQ(List(d, IDC_CC_AVAILABLE)->GetCurSel(), 0);
        return pf::IDOK;
    });
    EXPECT_EQ(result, pf::IDOK);
    EXPECT_EQ(GetFlags(dlg), (Flags{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(dlg.m_shownCount, 0);
}

}  // namespace
