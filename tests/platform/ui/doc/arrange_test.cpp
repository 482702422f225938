// Windows opened together: placed inside the window area at no less than their useful size
// (a grid when it fits, a cascade when not); a layout's rectangle fitted the same way; data
// texts that become menu texts keep their '&'; a file the document did not take is nobody's.
#include "DocTestUtil.h"
#include "platform/ui/doc/MDIArrange.h"

#include <fstream>

namespace doctest {
namespace {

constexpr pf::RECT kDeco{4, 26, 4, 4};

pf::RECT Outer(const pf::RECT& r) { return pf::RECT{r.left - kDeco.left, r.top - kDeco.top, r.right + kDeco.right, r.bottom + kDeco.bottom}; }

bool Overlap(const pf::RECT& a, const pf::RECT& b) { return !pf::Intersect(a, b).IsEmpty(); }

TEST(ArrangeWindows, EachInsideTheAreaAtItsUsefulSizeTiledWhenThatFitsElseCascaded) {
    struct Case {
        const char* what;
        pf::RECT area;
        int count;
        pf::SIZE useful;
        bool tiled;
    };
    const Case cases[] = {
        {"four small windows tile", {0, 0, 1590, 880}, 4, {300, 200}, true},
        {"one window takes the area", {0, 0, 1590, 880}, 1, {300, 200}, true},
        {"twelve forms do not fit a grid", {0, 0, 1590, 880}, 12, {450, 350}, false},
        // As large as the area: the next place would leave it, so each starts at the top left.
        {"a window larger than the area", {0, 0, 400, 300}, 2, {900, 700}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<pf::SIZE> useful(static_cast<size_t>(c.count), c.useful);
        const std::vector<pf::RECT> places = pf::ArrangeWindows(c.area, useful, kDeco, 24);
        ASSERT_EQ(places.size(), useful.size());
        bool overlaps = false;
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_TRUE(c.area.Contains(Outer(places[i]))) << "window " << i << " leaves the area";
            EXPECT_GE(places[i].Width(), std::min(c.useful.cx, c.area.Width() - 8)) << "window " << i;
            EXPECT_GE(places[i].Height(), std::min(c.useful.cy, c.area.Height() - 30)) << "window " << i;
            for (size_t j = 0; j < i; ++j) overlaps |= Overlap(Outer(places[i]), Outer(places[j]));
        }
        EXPECT_EQ(!overlaps, c.tiled) << "tiles never overlap; a cascade does";
        if (!c.tiled && c.useful.cx < c.area.Width()) {
            // Each title bar stays visible: the next window starts one step further.
            EXPECT_EQ(places[1].left - places[0].left, 24);
            EXPECT_EQ(places[1].top - places[0].top, 24);
        }
    }
}

TEST(ArrangeWindows, ACascadeStartsAgainAtTheTopLeftBeforeAWindowWouldLeaveTheArea) {
    const pf::RECT area{0, 0, 1000, 700};
    const std::vector<pf::SIZE> useful(30, pf::SIZE{600, 500});
    const std::vector<pf::RECT> places = pf::ArrangeWindows(area, useful, kDeco, 24);
    bool wrapped = false;
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_TRUE(area.Contains(Outer(places[i]))) << "window " << i;
        EXPECT_EQ(places[i].Size(), (pf::SIZE{600, 500}));
        wrapped |= i > 0 && places[i].left < places[i - 1].left;
    }
    EXPECT_TRUE(wrapped);
}

// Tiling keeps each window as much of its useful size as the area allows: rows and columns,
// never a stack of strips. The stock box's useful size, 540x354, in areas of several shapes.
TEST(TileWindows, RowsAndColumnsKeepEachWindowsUsefulSizeAsFarAsTheAreaAllows) {
    constexpr pf::SIZE kStockBox{540, 354};
    struct Case {
        const char* what;
        pf::RECT area;
        int count;
        int cols, rows;   // of the first row; the rows
        bool fits;        // every window at least at its useful size
    };
    const Case cases[] = {
        {"one window takes the area", {0, 0, 1200, 800}, 1, 1, 1, true},
        {"two in a wide area: side by side", {0, 0, 1600, 800}, 2, 2, 1, true},
        {"two in a tall area: one above the other", {0, 0, 800, 1200}, 2, 1, 2, true},
        {"four: two by two", {0, 0, 1200, 800}, 4, 2, 2, true},
        {"five: the last row's two share its width", {0, 0, 1800, 800}, 5, 3, 2, true},
        {"nine in a large area: three by three, all fit", {0, 0, 1800, 1200}, 9, 3, 3, true},
        {"nine in a small area: three by three, none a strip", {0, 0, 1215, 818}, 9, 3, 3, false},
        {"nine in a wide, low area", {0, 0, 2400, 700}, 9, 5, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<pf::SIZE> useful(static_cast<size_t>(c.count), kStockBox);
        const std::vector<pf::RECT> places = pf::TileWindows(c.area, useful, kDeco);
        ASSERT_EQ(places.size(), useful.size());
        int firstRow = 0, rows = 0, lastTop = -1;
        long covered = 0;
        for (size_t i = 0; i < places.size(); ++i) {
            const pf::RECT& r = places[i];
            EXPECT_TRUE(c.area.Contains(Outer(r))) << "window " << i << " leaves the area";
            for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(Outer(r), Outer(places[j]))) << i << " over " << j;
            if (r.top != lastTop) ++rows;
            lastTop = r.top;
            if (r.top == places[0].top) ++firstRow;
            covered += static_cast<long>(Outer(r).Width()) * Outer(r).Height();
            if (c.fits) {
                EXPECT_GE(r.Width(), kStockBox.cx) << "window " << i;
                EXPECT_GE(r.Height(), kStockBox.cy) << "window " << i;
            } else {
                // As much as the grid allows: a third of the area's height less the caption.
                EXPECT_GE(r.Height(), c.area.Height() / c.rows - 30 - 1) << "window " << i;
            }
        }
        EXPECT_EQ(firstRow, c.cols);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(covered, static_cast<long>(c.area.Width()) * c.area.Height()) << "the tiles fill the area";
    }
    // Windows of other useful sizes: the larger one decides the grid when it is the tightest.
    const std::vector<pf::SIZE> mixed{{810, 560}, {300, 200}};
    const std::vector<pf::RECT> two = pf::TileWindows({0, 0, 1215, 818}, mixed, kDeco);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_GE(two[0].Height(), 560) << "the trade manager keeps its height, beside the small one";
}

TEST(FitWindow, ALayoutRectangleComesInsideTheAreaAtNoLessThanItsUsefulSize) {
    const pf::RECT area{0, 0, 1200, 800};
    struct Case {
        const char* what;
        pf::RECT saved;
        pf::RECT want;
    };
    const Case cases[] = {
        {"inside and large enough: kept", {100, 100, 600, 500}, {100, 100, 600, 500}},
        {"a strip grows to the useful height", {4, 26, 1196, 46}, {4, 26, 1196, 326}},
        {"past the right and bottom edges: moved in", {1000, 700, 1400, 1000}, {796, 496, 1196, 796}},
        {"above the area: its title bar comes down into it", {50, -40, 450, 300}, {50, 26, 450, 366}},
        {"larger than the area: as large as the area", {-100, -100, 3000, 3000}, {4, 26, 1196, 796}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pf::FitWindow(area, c.saved, pf::SIZE{300, 300}, kDeco), c.want);
    }
}

class ArrangeFrameTest : public DocFixture {};

TEST_F(ArrangeFrameTest, TheFrameArrangesItsChildrenInsideItsClientArea) {
    pf::SetMDIChildDecoration(kDeco);
    AddTemplate(IDR_TEST);
    for (int i = 0; i < 6; ++i) ASSERT_NE(app_->GetDocManager()->OnFileNew(), nullptr);
    const auto children = main_->GetClient().GetChildFrames();
    children[2]->ShowWindow(pf::SW_SHOWMAXIMIZED);
    main_->MDIArrangeUsable();
    const pf::RECT client = main_->GetClient().GetClientRect();
    for (pf::MDIChildWnd* c : main_->GetClient().GetChildFrames()) {
        EXPECT_FALSE(c->IsZoomed());
        const pf::RECT r = c->GetRectInParent();
        EXPECT_TRUE(client.Contains(Outer(r))) << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
        EXPECT_GE(r.Width(), c->GetUsefulSize().cx);
        EXPECT_GE(r.Height(), c->GetUsefulSize().cy);
    }
    // The front window stays in front.
    EXPECT_EQ(main_->GetClient().GetChildFrames().front(), children.front());
    // A rectangle from a layout comes back inside the area.
    const pf::RECT fitted = main_->FitChildInClient(children[0], pf::RECT{-300, 700, 0, 705});
    EXPECT_TRUE(client.Contains(Outer(fitted)));
}

// Arranging some windows (those a layout opened) leaves the others as they are, a maximised
// one too.
TEST_F(ArrangeFrameTest, ArrangingSomeWindowsLeavesTheOthersAsTheyAre) {
    pf::SetMDIChildDecoration(kDeco);
    AddTemplate(IDR_TEST);
    for (int i = 0; i < 3; ++i) ASSERT_NE(app_->GetDocManager()->OnFileNew(), nullptr);
    const auto children = main_->GetClient().GetChildFrames();
    children[0]->ShowWindow(pf::SW_SHOWMAXIMIZED);
    const std::vector<pf::HWND> only{children[1]->GetSafeHwnd(), children[2]->GetSafeHwnd()};
    main_->MDIArrangeUsable(&only);
    EXPECT_TRUE(children[0]->IsZoomed());
}

// The window menu's tile: nine windows in rows and columns, none a strip across the area.
TEST_F(ArrangeFrameTest, TileCommandPutsNineWindowsInRowsAndColumns) {
    pf::SetMDIChildDecoration(kDeco);
    AddTemplate(IDR_TEST);
    for (int i = 0; i < 9; ++i) ASSERT_NE(app_->GetDocManager()->OnFileNew(), nullptr);
    ASSERT_TRUE(main_->InvokeMenuCommand(pf::ID_WINDOW_TILE_HORZ));
    const pf::RECT client = main_->GetClient().GetClientRect();
    const auto tiled = main_->GetClient().GetChildFrames();
    ASSERT_EQ(tiled.size(), 9u);
    for (size_t i = 0; i < tiled.size(); ++i) {
        const pf::RECT r = tiled[i]->GetRectInParent();
        EXPECT_TRUE(client.Contains(Outer(r))) << i;
        EXPECT_GE(Outer(r).Height(), client.Height() / 3 - 1) << i << ": " << r.Width() << "x" << r.Height();
        EXPECT_GE(Outer(r).Width(), client.Width() / 3 - 1) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(Outer(r), Outer(tiled[j]->GetRectInParent()))) << i << " over " << j;
    }
}

TEST_F(ArrangeFrameTest, TitlesAndFileNamesInMenusKeepTheirAmpersand) {
    EXPECT_EQ(pf::MenuLiteral("E-mini S&P 500"), "E-mini S&&P 500");
    EXPECT_EQ(pf::SplitMenuText("&1 " + pf::MenuLiteral("E-mini S&P 500")).label, "1 E-mini S&P 500");
    AddTemplate(IDR_TEST);
    pf::Document* doc = app_->GetDocManager()->OnFileNew();
    ASSERT_NE(doc, nullptr);
    doc->SetTitle("E-mini S&P 500");
    pf::Menu* wm = main_->GetWindowMenuPopup();
    ASSERT_NE(wm, nullptr);
    main_->OnInitMenuPopup(wm);
    EXPECT_EQ(wm->GetMenuString(pf::AFX_IDM_FIRST_MDICHILD, pf::MF_BYCOMMAND), "&1 E-mini S&&P 500");

    pf::RecentFileList mru(4);
    mru.Add("/data/R&D.tst");
    pf::Menu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MAIN));
    mru.UpdateMenu(menu);
    EXPECT_EQ(menu.GetMenuString(pf::ID_FILE_MRU_FILE1, pf::MF_BYCOMMAND), "&1 /data/R&&D.tst");
}

// A document that opens from its defaults when it does not like the file.
class PickyDoc : public TestDoc {
public:
    bool OnOpenDocument(const std::string& path) override {
        took_ = TestDoc::OnOpenDocument(path);
        return true;
    }
    bool TookOpenedFile() const override { return took_; }

private:
    bool took_ = false;
};

TEST_F(ArrangeFrameTest, AFileTheDocumentDidNotTakeNamesNothingAndIsNotRecent) {
    auto t = std::make_unique<pf::MultiDocTemplate>(
        IDR_TEST, [] { return std::make_unique<PickyDoc>(); }, [] { return new TestChild; }, [] { return new TestView; });
    app_->AddDocTemplate(std::move(t));
    app_->LoadStdProfileSettings(4);
    const std::string empty = TempPath("empty.tst");
    { std::ofstream(empty).flush(); }
    TestDoc good;
    const std::string kept = TempPath("kept.tst");
    ASSERT_TRUE(good.OnSaveDocument(kept));

    // Opened by the user, a refused file opens nothing, however often it is tried.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(app_->OpenDocumentFile(empty), nullptr);
        EXPECT_TRUE(pf::FrameWnd::GetDocumentFrames().empty());
    }
    // Through the template (a layout's document), its window opens from the defaults.
    pf::Document* refused = app_->GetDocManager()->GetTemplates().front()->OpenDocumentFile(empty);
    ASSERT_NE(refused, nullptr) << "the window opens from its defaults";
    EXPECT_EQ(refused->GetPathName(), "");
    EXPECT_NE(refused->GetTitle(), "empty.tst");
    pf::Document* opened = app_->OpenDocumentFile(kept);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetPathName(), kept);
    EXPECT_EQ(app_->GetDocManager()->GetRecentFileList()->Entries(), std::vector<std::string>{kept});
}

}  // namespace
}  // namespace doctest
