// The futures order box window: where its controls go, how a key shows in the symbol edit, the
// time-and-sales columns and switch (with the prints-history window), the context menu's
// states, a contract pushed by the link server, and what closing leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "net/LocalLinkServer.h"
#include "platform/ui/Resource.h"
#include "quotes/ColumnChooserDlg.h"
#include "res/ResourceIds.h"
#include "tests/futures/FuturesBoxFixture.h"

namespace {

using namespace futures_box_test;

class FuturesBoxWindowTest : public BoxWindowTest {
protected:
    FuturesBoxWindowTest() : BoxWindowTest(64831, "FuturesBoxWindow") {}

    static pf::RECT RectOf(CStockBoxFuturesView* box, int id) {
        const pf::Wnd* c = box->GetDlgItem(id);
        return c != nullptr ? c->GetRectInParent() : pf::RECT{-1, -1, -1, -1};
    }

    // A prints-history row ('W') of kSym at 10:30:15 under fraction code 'c'.
    static std::string History(const std::string& price, const std::string& size) {
        return Frame("W" + kSym + ",CcF,7K<," + price + ",," + size);
    }
    static std::string HistoryEnd() { return Frame("W" + kSym + ",@cF,,,,"); }
    // Applied, and changes nothing: a margin line of another account. Sent last, it shows that
    // everything before it went through the worker.
    static std::string Marker() { return Margins(kSym, "OTHER", "1", "1"); }
};

TEST_F(FuturesBoxWindowTest, LayoutFollowsTheClientWidth) {
    CStockBoxFuturesView* box = Open();
    ASSERT_NE(box, nullptr);
    box->LayoutControls(800);   // b = 50, c = 100, d = 45, g = 128, k = 159
    struct Place {
        int id, x, y, w, h;
    };
    const Place table[] = {
        {1129, 5, 5, 75, 20},     {1130, 90, 5, 50, 20},    {1131, 140, 5, 100, 20},  {1134, 245, 5, 45, 20},
        {1135, 290, 5, 100, 20},  {1137, 395, 5, 45, 20},   {1139, 440, 5, 100, 20},  {1141, 545, 5, 45, 20},
        {1142, 590, 5, 100, 20},  {1132, 10, 30, 50, 20},   {1133, 60, 30, 100, 20},  {1073, 165, 30, 45, 20},
        {1136, 210, 30, 100, 20}, {1138, 315, 30, 45, 20},  {1140, 360, 30, 100, 20}, {1143, 465, 30, 45, 20},
        {1146, 510, 30, 100, 20}, {1850, 610, 30, 50, 20},  {1851, 660, 30, 140, 20}, {1147, 0, 55, 90, 15},   {1150, 90, 55, 90, 15},  {1151, 180, 55, 90, 15},
        {1166, 270, 55, 180, 15}, {1153, 0, 70, 90, 20},    {1145, 90, 70, 90, 20},   {1154, 180, 70, 90, 20},
        {1051, 270, 70, 90, 20},   {1155, 0, 90, 128, 20},   {1156, 148, 90, 128, 20}, {1158, 296, 90, 128, 20},
        {1164, 424, 90, 128, 20}, {1163, 552, 90, 256, 20}, {1432, 680, 90, 128, 20}, {1167, 0, 110, 128, 20},
        {1308, 128, 110, 20, 10}, {1280, 128, 120, 20, 10}, {1168, 148, 110, 128, 20}, {1309, 276, 110, 20, 10},
        {1310, 276, 120, 20, 10}, {1169, 296, 110, 128, 20}, {1170, 424, 110, 128, 20}, {1165, 552, 110, 128, 20},
        {2153, 680, 110, 128, 20}, {1062, 0, 130, 799, 20}, {1171, 0, 150, 159, 20},  {1172, 159, 150, 159, 20},
        {1160, 318, 150, 159, 20}, {2287, 477, 150, 159, 20}, {2288, 636, 150, 159, 20},
    };
    for (const Place& p : table) {
        const pf::RECT r = RectOf(box, p.id);
        EXPECT_EQ((std::array<int, 4>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
                  (std::array<int, 4>{p.x, p.y, p.w, p.h}))
            << "control " << p.id;
    }
    // A control the layout does not place stands where the form put it, over the rows: none shows.
    for (const pf::Wnd* c : box->GetChildren()) {
        if (!(c->GetStyle() & pf::WS_VISIBLE)) continue;
        const int id = static_cast<int>(c->GetDlgCtrlID());
        EXPECT_TRUE(std::any_of(std::begin(table), std::end(table), [id](const Place& p) { return p.id == id; }))
            << "control " << id << " shows where the layout did not place it";
    }
    // Up to a width of 400 the margins rows keep their fifty-pixel columns; a caption wider than
    // its column ("メインテナンス") takes room from the ones after it.
    box->LayoutControls(400);
    const Place narrow[] = {{1147, 0, 55, 86, 15}, {1166, 210, 55, 40, 15}, {1153, 0, 70, 50, 20},
                            {1145, 50, 70, 50, 20}, {1154, 100, 70, 50, 20}, {1051, 150, 70, 50, 20}};
    for (const Place& p : narrow) {
        const pf::RECT r = RectOf(box, p.id);
        EXPECT_EQ((std::array<int, 4>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
                  (std::array<int, 4>{p.x, p.y, p.w, p.h}))
            << "control " << p.id << " at 400";
    }
}

TEST_F(FuturesBoxWindowTest, KeysShowInTheSymbolEditWithoutUsAndWithAColonOtherwise) {
    const std::pair<std::string, std::string> table[] = {
        {"US\\ESZ4", "\\ESZ4"}, {"XX\\ABC", "XX:\\ABC"}, {"ES", "ES"}, {"", ""}, {"USX", "X"},
    };
    for (const auto& [key, shown] : table) EXPECT_EQ(CStockBoxFuturesView::SymbolEditText(key), shown) << key;
}

TEST_F(FuturesBoxWindowTest, TypedSymbolSubscribesAndAsksForLevelOneThenThePrints) {
    CStockBoxFuturesView* box = Open();
    ASSERT_NE(box, nullptr);
    DrainOptionQueue();
    ASSERT_EQ(box->SetSymbol(kSym.c_str(), 2), 1);
    EXPECT_EQ(MaskOf(kSym, box), CStockBoxFuturesView::kMask);
    EXPECT_EQ(DrainOptionQueue(), (std::vector<std::string>{"\x01" "A,5,1," + kSym + "\x03", "\x01T2" + kSym + "\x03"}));
    EXPECT_EQ(box->GetBoxDoc()->GetSymbol(), kSym);

    // A new symbol leaves the old one.
    ASSERT_EQ(box->SetSymbol("US\\NQZ6", 2), 1);
    EXPECT_EQ(MaskOf(kSym, box), 0u);
    EXPECT_EQ(MaskOf("US\\NQZ6", box), CStockBoxFuturesView::kMask);
}

TEST_F(FuturesBoxWindowTest, ColumnChooserStoresTheUsualWidthsOfShownColumns) {
    CStockBoxFuturesView* box = Open();
    ASSERT_NE(box, nullptr);
    CStockBoxFuturesViewDoc* doc = box->GetBoxDoc();
    doc->showPrice = doc->showVolume = doc->showTime = doc->showExchange = 1;
    doc->showMmid = 0;
    doc->timeOfSaleColumnWidth = {1, 2, 3, 44, 5};
    pf::ScopedModalResponder ok([](pf::ModalRequest& r) -> pf::INT_PTR {
        return r.kind == pf::ModalKind::Dialog && r.templateId == CColumnChooserDlg::IDD ? pf::IDOK
                                                                                        : pf::ModalDefaultResult(r);
    });
    box->SendMessage(pf::WM_COMMAND, ID_FD_TAS_COLUMNS, 0);
    // Price, Volume, Time, Mmid (hidden: its stored width stays), Exchange.
    EXPECT_EQ(doc->timeOfSaleColumnWidth, (std::array<int32_t, 5>{72, 48, 60, 44, 58}));
    // The list's columns 1 to 5 are Price, Volume, Time, Mmid, Exchange.
    CPrintListCtrl& list = box->GetTimeOfSalePane()->PrintList();
    EXPECT_EQ(list.GetColumnWidth(1), 72);
    EXPECT_EQ(list.GetColumnWidth(3), 60);
    EXPECT_EQ(list.GetColumnWidth(4), 0);
    EXPECT_EQ(list.GetColumnWidth(5), 58);
}

TEST_F(FuturesBoxWindowTest, PrintsHistoryIsTakenOnlyFromTheBoxsRequestToItsEnd) {
    CStockBoxFuturesView* box = Open();
    ASSERT_NE(box, nullptr);
    // Before any request: history rows are not the box's.
    box->SetSymbol(kSym.c_str(), 2);
    CPrintListCtrl& list = box->GetTimeOfSalePane()->PrintList();
    EXPECT_TRUE(box->IsHistoryPending());
    ASSERT_TRUE(FeedAndApply(box, {History("10516", "4"), History("10517", "2"), HistoryEnd(), Marker()}, 4));
    EXPECT_FALSE(box->IsHistoryPending());
    EXPECT_NE(std::string(list.GetRow(0).price).find("105 16"), std::string::npos);
    EXPECT_NE(std::string(list.GetRow(1).price).find("105 17"), std::string::npos);
    EXPECT_EQ(std::string(list.GetRow(1).time), "10:30:15");
    // After its '@': another window's history does not land here.
    ASSERT_TRUE(FeedAndApply(box, {History("99999", "1"), Marker()}, 1));
    EXPECT_EQ(list.GetRow(2).price[0], '\0');

    // Off: the pane empties at once and history is refused.
    box->SendMessage(pf::WM_COMMAND, ID_FD_TAS_DISABLE, 0);
    EXPECT_EQ(box->GetBoxDoc()->timeAndSalesEnabled, 0);
    EXPECT_EQ(list.GetRow(0).price[0], '\0');
    DrainOptionQueue();
    ASSERT_TRUE(FeedAndApply(box, {History("10516", "4"), Marker()}, 1));
    EXPECT_EQ(list.GetRow(0).price[0], '\0');

    // On: the day's prints are asked for again and taken.
    box->SendMessage(pf::WM_COMMAND, ID_FD_TAS_DISABLE, 0);
    EXPECT_EQ(box->GetBoxDoc()->timeAndSalesEnabled, 1);
    EXPECT_EQ(DrainOptionQueue(), (std::vector<std::string>{"\x01T2" + kSym + "\x03"}));
    ASSERT_TRUE(FeedAndApply(box, {History("10520", "1"), HistoryEnd()}, 2));
    EXPECT_NE(std::string(list.GetRow(0).price).find("105 20"), std::string::npos);
}

TEST_F(FuturesBoxWindowTest, MenuStatesWithAlwaysOnTopUnavailable) {
    CStockBoxFuturesView* box = Open();
    ASSERT_NE(box, nullptr);
    g_FloatingWindows.store(0);
    pf::Menu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_FUTURES_DOME_CONTEXT));
    pf::Menu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    box->PrepareContextMenu(*popup);
    EXPECT_NE(popup->GetMenuState(ID_FD_ALWAYS_ON_TOP, pf::MF_BYCOMMAND) & pf::MF_GRAYED, 0u);
    EXPECT_EQ(popup->GetMenuState(ID_FD_ALWAYS_ON_TOP, pf::MF_BYCOMMAND) & pf::MF_CHECKED, 0u);
    EXPECT_EQ(popup->GetMenuState(ID_FD_TAS_DISABLE, pf::MF_BYCOMMAND) & pf::MF_CHECKED, 0u);

    // Greyed means refused: the document's flag stays as it is.
    box->SendMessage(pf::WM_COMMAND, ID_FD_ALWAYS_ON_TOP, 0);
    EXPECT_EQ(box->GetBoxDoc()->alwaysOnTop, 0);
    box->SendMessage(pf::WM_COMMAND, ID_FD_TAS_DISABLE, 0);
    box->PrepareContextMenu(*popup);
    EXPECT_NE(popup->GetMenuState(ID_FD_TAS_DISABLE, pf::MF_BYCOMMAND) & pf::MF_CHECKED, 0u);

    // With floating windows the item works and the document keeps the flag.
    g_FloatingWindows.store(1);
    box->SendMessage(pf::WM_COMMAND, ID_FD_ALWAYS_ON_TOP, 0);
    EXPECT_EQ(box->GetBoxDoc()->alwaysOnTop, 1);
    box->PrepareContextMenu(*popup);
    EXPECT_NE(popup->GetMenuState(ID_FD_ALWAYS_ON_TOP, pf::MF_BYCOMMAND) & pf::MF_CHECKED, 0u);
    EXPECT_EQ(popup->GetMenuState(ID_FD_ALWAYS_ON_TOP, pf::MF_BYCOMMAND) & pf::MF_GRAYED, 0u);
    g_FloatingWindows.store(0);
}

TEST_F(FuturesBoxWindowTest, ContractFromTheLinkServerSaysSoAndFlagsTheNextOrder) {
    CStockBoxFuturesView* box = Open();
    ASSERT_NE(box, nullptr);
    box->SetSymbol(kSym.c_str(), 2);
    EXPECT_FALSE(box->WasRetargetedByLink());

    // The same contract again changes nothing.
    box->SendMessage(WM_LINK_SYMBOL, reinterpret_cast<pf::WPARAM>(kSym.c_str()), 2);
    EXPECT_FALSE(box->WasRetargetedByLink());

    const std::string pushed = "US\\NQZ6";
    box->SendMessage(WM_LINK_SYMBOL, reinterpret_cast<pf::WPARAM>(pushed.c_str()), 2);
    EXPECT_EQ(box->GetCommittedKey(), pushed);
    EXPECT_EQ(MaskOf(pushed, box), CStockBoxFuturesView::kMask);
    EXPECT_EQ(MaskOf(kSym, box), 0u);
    EXPECT_TRUE(box->WasRetargetedByLink());
    EXPECT_NE(box->ControlText(IDC_FB_STATUS).find("\\NQZ6"), std::string::npos);

    // A link group's broadcast or a drop is the user's own doing: no flag.
    box->ClearLinkRetarget();
    box->ReceiveLinkedSymbol("US\\CLZ6", 2);
    EXPECT_EQ(box->GetCommittedKey(), "US\\CLZ6");
    EXPECT_FALSE(box->WasRetargetedByLink());

    // A typed symbol clears a standing flag.
    box->SendMessage(WM_LINK_SYMBOL, reinterpret_cast<pf::WPARAM>(pushed.c_str()), 2);
    ASSERT_TRUE(box->WasRetargetedByLink());
    box->SetSymbol(kSym.c_str(), 2);
    EXPECT_FALSE(box->WasRetargetedByLink());
}

TEST_F(FuturesBoxWindowTest, ClosingStopsTheWorkerAndLeavesTheSubscription) {
    CStockBoxFuturesView* box = Open();
    ASSERT_NE(box, nullptr);
    box->SetSymbol(kSym.c_str(), 2);
    EXPECT_TRUE(box->WorkerRunning());
    const std::string path = box->GetBoxDoc()->GetPathName();
    EXPECT_NE(path.find("Future1.fut"), std::string::npos);
    box->GetParentFrame()->SendMessage(pf::WM_CLOSE, 0, 0);
    loop_.PumpPending();
    EXPECT_EQ(g_OptionSubscriptions.SymbolCount(), 0);
}

}  // namespace
