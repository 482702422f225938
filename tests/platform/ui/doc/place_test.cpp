// Where a window opened without a place lands (from a menu, no layout): as a desktop cascade,
// below and right of the window in front with both title bars showing, back at the top left
// before it would leave the client area, and the same when its form resizes it.
#include "DocTestUtil.h"
#include "platform/ui/doc/MDIArrange.h"

namespace doctest {
namespace {

// A form that fits its frame to itself when it first shows, growing or shrinking.
class FittedForm : public pf::FormView {
public:
    explicit FittedForm(bool shrinkOnly) : pf::FormView(IDD_FORM), shrinkOnly_(shrinkOnly) {}
    void OnInitialUpdate() override {
        pf::FormView::OnInitialUpdate();
        ResizeParentToFit(shrinkOnly_);
    }

private:
    bool shrinkOnly_;
};

class PlaceTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        saved_ = pf::GetMDIChildDecoration();
    }
    void TearDown() override {
        pf::SetMDIChildDecoration(saved_);
        DocFixture::TearDown();
    }
    pf::MDIChildWnd* Open(pf::DocTemplate* kind = nullptr) {
        pf::Document* doc = app_->GetDocManager()->OnFileNew(kind);
        return doc == nullptr ? nullptr : dynamic_cast<pf::MDIChildWnd*>(doc->GetFirstView()->GetParentFrame());
    }
    static pf::RECT Outer(const pf::RECT& r, const pf::RECT& d) {
        return pf::RECT{r.left - d.left, r.top - d.top, r.right + d.right, r.bottom + d.bottom};
    }
    // Every window lies with its edges inside the client area, and a point of its title bar
    // near its icon is under no window in front of it: it can be clicked there.
    void ExpectEveryTitleBarShows(const pf::RECT& d) {
        const pf::RECT area = main_->GetClient().GetClientRect();
        const auto front = main_->GetClient().GetChildFrames();
        for (size_t i = 0; i < front.size(); ++i) {
            const pf::RECT outer = Outer(front[i]->GetRectInParent(), d);
            EXPECT_TRUE(area.Contains(outer)) << "window " << i << " at " << outer.left << "," << outer.top;
            const pf::POINT title{outer.left + 12, outer.top + d.top / 2};
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(Outer(front[j]->GetRectInParent(), d).Contains(title)) << "title bar " << i << " under " << j;
        }
    }

    pf::RECT saved_{};
};

TEST_F(PlaceTest, TheSecondWindowLandsBelowAndRightOfTheFirstWithBothTitleBarsShowing) {
    struct Case {
        const char* what;
        pf::RECT deco;
        std::function<pf::View*()> view;
    };
    const Case cases[] = {
        {"a plain view", {4, 26, 4, 4}, {}},
        {"a title bar taller than the step", {1, 31, 1, 1}, {}},
        {"a form that shrinks its frame", {1, 31, 1, 1}, [] { return new FittedForm(true); }},
        {"a form that fits its frame both ways", {1, 31, 1, 1}, [] { return new FittedForm(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pf::SetMDIChildDecoration(c.deco);
        pf::DocTemplate* kind = AddTemplate(IDR_TEST, {}, c.view ? pf::ViewFactory(c.view) : pf::ViewFactory{});
        pf::MDIChildWnd* first = Open(kind);
        pf::MDIChildWnd* second = Open(kind);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const pf::RECT a = first->GetRectInParent(), b = second->GetRectInParent();
        // The first one's title bar at the area's top left, inside it.
        EXPECT_EQ(a.left, c.deco.left);
        EXPECT_EQ(a.top, c.deco.top);
        EXPECT_GT(b.left, a.left);
        // The second's title bar begins where the first one's ends, or below.
        EXPECT_GE(b.top - c.deco.top, a.top) << "first at " << a.top << ", second at " << b.top;
        EXPECT_EQ(main_->GetClient().GetChildFrames().front(), second);
        ExpectEveryTitleBarShows(c.deco);
        app_->GetDocManager()->CloseAllDocuments(true);
    }
}

TEST_F(PlaceTest, ACascadeOfOpenedWindowsStartsAgainAtTheTopLeftInsideTheArea) {
    const pf::RECT deco{1, 31, 1, 1};
    pf::SetMDIChildDecoration(deco);
    for (bool shrinkOnly : {true, false}) {
        SCOPED_TRACE(shrinkOnly ? "forms that shrink" : "forms that grow");
        pf::DocTemplate* kind = AddTemplate(IDR_TEST, {}, [shrinkOnly] { return new FittedForm(shrinkOnly); });
        bool wrapped = false;
        pf::RECT last{};
        for (int i = 0; i < 24; ++i) {
            pf::MDIChildWnd* w = Open(kind);
            ASSERT_NE(w, nullptr);
            const pf::RECT r = w->GetRectInParent();
            EXPECT_TRUE(main_->GetClient().GetClientRect().Contains(Outer(r, deco))) << "window " << i;
            if (i > 0 && r.top < last.top) {
                wrapped = true;
                EXPECT_EQ(r.left, deco.left) << "window " << i;
                EXPECT_EQ(r.top, deco.top) << "window " << i;
                break;
            }
            if (i > 0) {
                EXPECT_GT(r.left, last.left) << "window " << i;
                EXPECT_GE(r.top - deco.top, last.top) << "window " << i;
            }
            last = r;
            ExpectEveryTitleBarShows(deco);
        }
        EXPECT_TRUE(wrapped);
        app_->GetDocManager()->CloseAllDocuments(true);
    }
}

// The trader brought an older window to the front: the new one goes below and right of it,
// onto no place a window still holds, so that it covers no title bar it need not.
TEST_F(PlaceTest, ANewWindowFollowsTheWindowInFrontOntoAPlaceNoWindowHolds) {
    const pf::RECT deco{1, 31, 1, 1};
    pf::SetMDIChildDecoration(deco);
    AddTemplate(IDR_TEST);
    pf::MDIChildWnd* first = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(Open(), nullptr);
    main_->MDIActivate(first);
    pf::MDIChildWnd* fourth = Open();
    ASSERT_NE(fourth, nullptr);
    const pf::RECT r = fourth->GetRectInParent();
    EXPECT_GE(r.top - deco.top, first->GetRectInParent().top);
    EXPECT_GT(r.left, first->GetRectInParent().left);
    for (pf::MDIChildWnd* c : main_->GetClient().GetChildFrames())
        if (c != fourth) EXPECT_NE(c->GetRectInParent().top, r.top) << "over the window at " << r.left << "," << r.top;
}

}  // namespace
}  // namespace doctest
