// The window tree: handles, destruction order, geometry, z-order, placement, painting and
// the presenter's observer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WndTestUtil.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"

using namespace pf;
using wndtest::LogWnd;
using wndtest::WndTest;

namespace {

// Builds small window trees on one thread, acts on them and compares handles, rectangles, child
// order, logged messages and observer events with exact values. MakeTop supplies a visible
// top-level window at (100, 100), 400 by 300, and the expected numbers for geometry, placement and
// centring start from it. Traced windows write their destruction steps into one shared vector and
// LogWnd windows feed wndtest::Log(), so a test that counts entries clears them just before the
// action it measures. The work area is shared as well, and a test that changes it sets 1920 by
// 1080 again at its end.
class WndTreeTest : public WndTest {};

// Kept outside the windows so that steps of several windows form one sequence, and so that the
// steps of a window that deletes itself can still be read afterwards.
std::vector<std::string> order;

class Traced : public Wnd {
public:
    // A non-null flag also marks the object as made with new, because PostNcDestroy then deletes
    // it. A window on the stack must leave it null.
    explicit Traced(std::string n, bool* deleted = nullptr) : name(std::move(n)), deleted_(deleted) {}
    ~Traced() override {
        if (deleted_ != nullptr) *deleted_ = true;
    }
    std::string name;
    bool sawChildInOnDestroy = false;

protected:
    void OnDestroy() override {
        order.push_back("destroy:" + name);
        // Looked up during WM_DESTROY itself, to prove that the child with id 7 is still a live
        // window at that moment and not just remembered.
        sawChildInOnDestroy = GetDlgItem(7) != nullptr && GetDlgItem(7)->IsWindow();
        Wnd::OnDestroy();
    }
    void OnNcDestroy() override {
        order.push_back("ncdestroy:" + name);
        Wnd::OnNcDestroy();
    }
    void PostNcDestroy() override {
        order.push_back("post:" + name);
        // Must stay the last statement, since no member may be touched once the object is gone;
        // that is why the name is logged first.
        if (deleted_ != nullptr) delete this;   // made with new
    }

private:
    bool* deleted_;
};

class Recorder : public WndObserver {
public:
    void OnWindowCreated(Wnd* w) override { events.push_back("created:" + w->GetWindowText()); }
    // The text is read at the time of the call, so a window renamed after creation is logged here
    // under its latest name.
    void OnWindowDestroyed(Wnd* w) override { events.push_back("destroyed:" + w->GetWindowText()); }
    void OnWindowChanged(Wnd*, unsigned c) override { changes |= c; }
    void OnWindowInvalidated(Wnd*) override { ++invalidations; }
    std::vector<std::string> events;
    unsigned changes = 0;
    int invalidations = 0;
};

}  // namespace

TEST_F(WndTreeTest, DestroyOrderChildrenAndSelfDelete) {
    order.clear();
    Traced top("top");
    ASSERT_TRUE(MakeTop(top));
    bool deleted = false;
    auto* child = new Traced("child", &deleted);
    ASSERT_TRUE(child->Create(&top, MakeRect(0, 0, 10, 10), 7));
    Traced grand("grand");
    ASSERT_TRUE(grand.Create(child, MakeRect(0, 0, 5, 5), 8));
    // Both handles are saved now because child dangles after DestroyWindow; the later checks on it
    // go by handle alone.
    const HWND childH = child->GetSafeHwnd();
    const HWND grandH = grand.GetSafeHwnd();

    EXPECT_EQ(Wnd::FromHandle(childH), child);
    EXPECT_EQ(top.GetDlgItem(7), child);
    EXPECT_EQ(grand.GetTopLevelWindow(), &top);
    EXPECT_TRUE(top.IsChild(&grand));

    ASSERT_TRUE(top.DestroyWindow());
    // WM_DESTROY from the top down (children still exist then), WM_NCDESTROY from the bottom up.
    EXPECT_EQ(order, (std::vector<std::string>{"destroy:top", "destroy:child", "destroy:grand", "ncdestroy:grand",
                                               "post:grand", "ncdestroy:child", "post:child", "ncdestroy:top",
                                               "post:top"}));
    EXPECT_TRUE(top.sawChildInOnDestroy);
    EXPECT_TRUE(deleted);   // PostNcDestroy deleted the window made with new
    EXPECT_EQ(Wnd::FromHandle(childH), nullptr);
    EXPECT_EQ(Wnd::FromHandle(grandH), nullptr);
    // grand lives on the stack, so the object outlasts its window and can still be asked.
    EXPECT_FALSE(grand.IsWindow());
    EXPECT_FALSE(IsWindow(childH));
    // A message to a destroyed window is dropped.
    EXPECT_FALSE(PostMessage(grandH, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(grandH, WM_USER, 0, 0), 0);
    EXPECT_TRUE(Wnd::GetTopLevelWindows().empty());
}

TEST_F(WndTreeTest, OwnedWindowsGoFirstAndFailedCreateLeavesNothing) {
    order.clear();
    Traced owner("owner"), popup("popup");
    ASSERT_TRUE(MakeTop(owner));
    // With WS_POPUP the first argument becomes the owner, not a containing parent, so popup stays
    // top-level and yet is destroyed along with owner.
    ASSERT_TRUE(popup.Create(&owner, MakeRect(0, 0, 50, 50), 0, WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(popup.GetParent(), &owner);   // a top-level window's parent is its owner
    EXPECT_TRUE(popup.IsTopLevel());
    owner.DestroyWindow();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "destroy:popup");

    struct Refuses : Wnd {
        // Returning -1 refuses the creation, as in Win32. Create must then report failure and
        // leave no entry among the top-level windows.
        int OnCreate(CREATESTRUCT*) override { return -1; }
    } r;
    EXPECT_FALSE(r.Create(nullptr, MakeRect(0, 0, 10, 10), 0, WS_POPUP));
    EXPECT_FALSE(r.IsWindow());
    EXPECT_TRUE(Wnd::GetTopLevelWindows().empty());
}

TEST_F(WndTreeTest, GeometryWithBordersAndScreenMapping) {
    Wnd top, child, inner;
    ASSERT_TRUE(MakeTop(top));
    ASSERT_TRUE(child.Create(&top, MakeRect(10, 20, 100, 50), 1, WS_CHILD | WS_VISIBLE | WS_BORDER, "", WS_EX_CLIENTEDGE));
    ASSERT_TRUE(inner.Create(&child, MakeRect(5, 5, 10, 10), 2));

    EXPECT_EQ(child.GetClientRect(), (RECT{0, 0, 94, 44}));   // 1 + 2 pixels on each side
    EXPECT_EQ(child.GetRectInParent(), MakeRect(10, 20, 100, 50));
    // The parent's client area starts at (100, 100) on the screen, so the child's (10, 20) becomes
    // (110, 120).
    EXPECT_EQ(child.GetWindowRect(), MakeRect(110, 120, 100, 50));
    // Child positions count from inside the parent's border: 110 + 3 + 5 = 118 and 120 + 3 + 5 =
    // 128.
    EXPECT_EQ(inner.GetWindowRect(), MakeRect(118, 128, 10, 10));
    POINT p{0, 0};
    inner.ClientToScreen(&p);
    EXPECT_EQ(p, (POINT{118, 128}));
    top.ScreenToClient(&p);
    EXPECT_EQ(p, (POINT{18, 28}));
    RECT r = inner.GetClientRect();
    inner.MapWindowPoints(&top, &r);
    EXPECT_EQ(r, MakeRect(18, 28, 10, 10));
    // The search goes down to the deepest window: inner covers x 18 to 28 and y 28 to 38 in top's
    // coordinates. The Win32 function of this name stops at direct children.
    EXPECT_EQ(top.ChildWindowFromPoint(POINT{20, 30}), &inner);
    EXPECT_EQ(top.ChildWindowFromPoint(POINT{10, 20}), &child);   // the child's border
    EXPECT_EQ(top.ChildWindowFromPoint(POINT{300, 200}), &top);
}

TEST_F(WndTreeTest, MoveSendsSizeAndMoveOnlyWhenTheyChange) {
    LogWnd top;
    ASSERT_TRUE(MakeTop(top));
    wndtest::Log().clear();
    top.MoveWindow(100, 100, 400, 300);   // unchanged
    EXPECT_TRUE(wndtest::LogOf(WM_SIZE).empty());
    top.MoveWindow(50, 60, 400, 300);
    EXPECT_TRUE(wndtest::LogOf(WM_SIZE).empty());
    ASSERT_EQ(wndtest::LogOf(WM_MOVE).size(), 1u);
    // With SWP_NOMOVE the two zeros are ignored, so the position stays at (50, 60) and only the
    // size changes.
    top.SetWindowPos(HWND_TOP, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    auto sizes = wndtest::LogOf(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    // WM_SIZE carries the client width in the low word and the height in the high word.
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(200, 100));
    EXPECT_EQ(top.GetRectInParent(), MakeRect(50, 60, 200, 100));
}

TEST_F(WndTreeTest, ZOrderAndTopmost) {
    Wnd a, b, c;
    ASSERT_TRUE(MakeTop(a));
    ASSERT_TRUE(MakeTop(b));
    ASSERT_TRUE(MakeTop(c));
    // Top-level windows are listed from the top down, and a newly created one goes on top.
    EXPECT_EQ(Wnd::GetTopLevelWindows(), (std::vector<Wnd*>{&c, &b, &a}));
    a.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(a.GetExStyle() & WS_EX_TOPMOST);
    c.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(Wnd::GetTopLevelWindows().front(), &a);   // a plain window cannot rise above a topmost one
    // Leaving the topmost group clears the style bit too, so a can be ordered among the plain
    // windows again.
    a.SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(a.GetExStyle() & WS_EX_TOPMOST);
    b.SetWindowPos(HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(Wnd::GetTopLevelWindows().back(), &b);

    Wnd k1, k2, k3;
    ASSERT_TRUE(k1.Create(&a, MakeRect(0, 0, 10, 10), 1));
    ASSERT_TRUE(k2.Create(&a, MakeRect(0, 0, 10, 10), 2));
    ASSERT_TRUE(k3.Create(&a, MakeRect(0, 0, 10, 10), 3));
    EXPECT_EQ(a.GetChildren(), (std::vector<Wnd*>{&k1, &k2, &k3}));   // creation order, first on top
    // All three children cover the same rectangle, so the hit shows that the first in the list is
    // also the uppermost.
    EXPECT_EQ(a.ChildWindowFromPoint(POINT{5, 5}), &k1);
    // The first argument names the window to be placed behind, so k3 lands directly after k1 and
    // pushes k2 down.
    k3.SetWindowPos(k1.GetSafeHwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(a.GetChildren(), (std::vector<Wnd*>{&k1, &k3, &k2}));
    EXPECT_EQ(k1.GetWindow(GW_HWNDNEXT), &k3);
    EXPECT_EQ(a.GetWindow(GW_CHILD), &k1);
}

TEST_F(WndTreeTest, PlacementRoundTripThroughMaximiseAndMinimise) {
    SetScreenWorkArea(RECT{0, 0, 1600, 900});
    LogWnd w;
    ASSERT_TRUE(MakeTop(w));
    w.ShowWindow(SW_MAXIMIZE);
    EXPECT_TRUE(w.IsZoomed());
    EXPECT_EQ(w.GetRectInParent(), (RECT{0, 0, 1600, 900}));
    auto sizes = wndtest::LogOf(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    // Only the last entry counts, because creating the window may have logged sizes before.
    EXPECT_EQ(sizes.back().wParam, SIZE_MAXIMIZED);

    WINDOWPLACEMENT wp;
    ASSERT_TRUE(w.GetWindowPlacement(&wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(wp.rcNormalPosition, MakeRect(100, 100, 400, 300));   // the normal rectangle survives

    w.ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(w.IsIconic());
    EXPECT_EQ(w.GetClientRect(), RECT{});
    // Restoring goes back one step at a time: from minimised to maximised here, then from
    // maximised to the normal rectangle with the second call.
    w.ShowWindow(SW_RESTORE);   // back to maximised, as it was before minimising
    EXPECT_TRUE(w.IsZoomed());
    w.ShowWindow(SW_RESTORE);
    EXPECT_EQ(w.GetRectInParent(), MakeRect(100, 100, 400, 300));

    Wnd other;
    ASSERT_TRUE(other.Create(nullptr, MakeRect(0, 0, 10, 10), 0, WS_OVERLAPPEDWINDOW));
    // other was created hidden and 10 by 10, so its visibility, its maximised state and its later
    // normal rectangle must all come from wp.
    other.SetWindowPlacement(&wp);
    WINDOWPLACEMENT back;
    ASSERT_TRUE(other.GetWindowPlacement(&back));
    EXPECT_EQ(back.showCmd, wp.showCmd);
    EXPECT_EQ(back.rcNormalPosition, wp.rcNormalPosition);
    EXPECT_TRUE(other.IsWindowVisible());
    other.ShowWindow(SW_SHOWNORMAL);
    EXPECT_EQ(other.GetRectInParent(), MakeRect(100, 100, 400, 300));
    SetScreenWorkArea(RECT{0, 0, 1920, 1080});
}

TEST_F(WndTreeTest, SetRedrawSuppressesInvalidationUntilTurnedBackOn) {
    Wnd w;
    ASSERT_TRUE(MakeTop(w));
    // Paints what creation left dirty, so that a dirty state seen later has a cause within this
    // test.
    w.UpdateWindow();
    ASSERT_FALSE(w.IsDirty());
    w.SetRedraw(false);
    w.Invalidate();
    w.SetWindowText("changed");
    // Invalidations made while redraw is off are dropped, not saved up, so the caller has to
    // invalidate again after turning it on.
    EXPECT_FALSE(w.IsDirty());
    w.SetRedraw(true);
    EXPECT_FALSE(w.IsDirty());   // turning it on does not repaint by itself
    RECT part{10, 10, 20, 20};
    w.InvalidateRect(&part);
    RECT u;
    EXPECT_TRUE(w.GetUpdateRect(&u));
    EXPECT_EQ(u, part);
    RECT outside{1000, 1000, 1100, 1100};
    w.InvalidateRect(&outside);   // clipped to the client area: nothing added
    EXPECT_TRUE(w.GetUpdateRect(&u));
    EXPECT_EQ(u, part);
}

namespace {
// Counts its paints, so that a real repaint can be told from an update that found nothing to do.
class Painter : public Wnd {
public:
    int paints = 0;

protected:
    void OnPaint() override {
        ++paints;
        PaintDC dc(this);
        dc.FillSolidRect(RECT{0, 0, 10, 10}, RGB(255, 0, 0));
    }
};
}  // namespace

TEST_F(WndTreeTest, PaintingMakesAPictureAndTheObserverHearsOfIt) {
    Recorder rec;
    // Registered before Create, because the created event would otherwise be missed.
    SetWndObserver(&rec);
    Painter p;
    ASSERT_TRUE(p.Create(nullptr, MakeRect(0, 0, 100, 50), 0, WS_POPUP, "painter"));
    EXPECT_FALSE(p.IsDirty());   // hidden: nothing to paint
    p.ShowWindow(SW_SHOWNA);
    EXPECT_TRUE(p.IsDirty());
    EXPECT_GE(rec.invalidations, 1);
    Wnd::UpdateAllWindows();
    EXPECT_EQ(p.paints, 1);
    EXPECT_FALSE(p.IsDirty());
    auto pic = p.GetPicture();
    ASSERT_NE(pic, nullptr);
    EXPECT_FALSE(pic->commands.empty());
    EXPECT_TRUE(rec.changes & WCH_PICTURE);
    p.UpdateWindow();   // clean: no second paint
    EXPECT_EQ(p.paints, 1);
    p.SetWindowText("painter2");
    EXPECT_TRUE(rec.changes & WCH_TEXT);
    p.DestroyWindow();
    // The comparison is exact: one creation and one destruction, the latter with the new text, so
    // the text must still be readable when the destruction is reported.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"created:painter", "destroyed:painter2"}));
}

TEST_F(WndTreeTest, TextMessagesAndDialogItemHelpers) {
    Wnd top, edit;
    ASSERT_TRUE(MakeTop(top));
    ASSERT_TRUE(edit.Create(&top, MakeRect(0, 0, 10, 10), 1045));
    top.SetDlgItemText(1045, "日本語テキスト");
    EXPECT_EQ(edit.GetWindowText(), "日本語テキスト");
    // One byte goes to the terminator and leaves 7. Two characters take 6 bytes and a third would
    // need 9, so the copy stops at 6.
    char buf[8];
    // Cut to the buffer without splitting a character (each of these takes 3 bytes).
    EXPECT_EQ(edit.SendMessage(WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf)), 6);
    EXPECT_STREQ(buf, "日本");
    // The length is in bytes, not characters: 7 characters of 3 bytes each make 21.
    EXPECT_EQ(edit.SendMessage(WM_GETTEXTLENGTH), 21);

    struct Case {
        const char* text;
        bool isSigned;
        bool ok;
        UINT value;
    };
    // Spaces around the number and a plus sign are accepted. Trailing letters, an empty text, a
    // minus sign in an unsigned read and a number too large for the type fail and give 0.
    const Case cases[] = {
        {"  42 ", true, true, 42},   {"-7", true, true, static_cast<UINT>(-7)}, {"-7", false, false, 0},
        {"12a", true, false, 0},     {"", true, false, 0},                      {"+15", false, true, 15},
        {"99999999999", true, false, 0},
    };
    for (const auto& c : cases) {
        edit.SetWindowText(c.text);
        // Starts as the opposite of the expected answer, so a call that never writes the flag
        // fails the check.
        bool ok = !c.ok;
        EXPECT_EQ(top.GetDlgItemInt(1045, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    top.SetDlgItemInt(1045, static_cast<UINT>(-3), true);
    EXPECT_EQ(edit.GetWindowText(), "-3");
    EXPECT_EQ(top.GetDlgItem(9999), nullptr);
    EXPECT_EQ(top.GetDlgItemText(9999), "");
}

TEST_F(WndTreeTest, CloseDestroysByDefaultAndUserDataStays) {
    Wnd w;
    ASSERT_TRUE(MakeTop(w));
    w.SetWindowLongPtr(GWLP_USERDATA, 1234);
    EXPECT_EQ(w.GetWindowLongPtr(GWLP_USERDATA), 1234);
    EXPECT_EQ(w.GetWindowLongPtr(GWL_STYLE) & WS_VISIBLE, static_cast<LONG_PTR>(WS_VISIBLE));
    // The first argument is removed and the second added. WS_CAPTION is WS_BORDER and WS_DLGFRAME
    // together, so taking it away and adding the border back clears only the frame bit.
    EXPECT_TRUE(w.ModifyStyle(WS_CAPTION, WS_BORDER));
    EXPECT_FALSE(w.GetStyle() & WS_DLGFRAME);
    // Saved because the window can no longer supply its handle for the last check once it is
    // destroyed.
    const HWND h = w.GetSafeHwnd();
    // Posting only queues the message; the window lives on until PumpPending delivers WM_CLOSE and
    // the default handling destroys it.
    w.PostMessage(WM_CLOSE);
    loop_.PumpPending();
    EXPECT_FALSE(w.IsWindow());
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WndTreeTest, DescendantsCentringAndFonts) {
    SetScreenWorkArea(RECT{0, 0, 1000, 800});
    LogWnd top("top"), a("a"), b("b"), deep("deep");
    ASSERT_TRUE(MakeTop(top));
    ASSERT_TRUE(MakeChild(a, top, MakeRect(0, 0, 100, 100), 1));
    ASSERT_TRUE(MakeChild(b, top, MakeRect(0, 0, 40, 20), 2));
    ASSERT_TRUE(MakeChild(deep, a, MakeRect(0, 0, 10, 10), 3));
    EXPECT_EQ(top.GetDescendantWindow(3), &deep);
    // GetDlgItem looks at direct children only, while GetDescendantWindow finds deep, which sits
    // one level further down inside a.
    EXPECT_EQ(top.GetDlgItem(3), nullptr);

    wndtest::Log().clear();
    top.SendMessageToDescendants(WM_USER + 5, 1, 2);
    std::vector<std::string> who;
    for (const auto& l : wndtest::LogOf(WM_USER + 5)) who.push_back(l.who);
    // Each child is followed by its own descendants before the next sibling, and top itself gets
    // nothing.
    EXPECT_EQ(who, (std::vector<std::string>{"a", "deep", "b"}));

    b.CenterWindow();   // in its parent's client area (400 x 300)
    // (400 - 40) / 2 = 180 and (300 - 20) / 2 = 140.
    EXPECT_EQ(b.GetRectInParent(), MakeRect(180, 140, 40, 20));
    Wnd dlg;
    ASSERT_TRUE(dlg.Create(&top, MakeRect(0, 0, 200, 100), 0, WS_POPUP));
    dlg.CenterWindow();   // over its owner, in screen coordinates
    // The owner's screen position is added: 100 + (400 - 200) / 2 = 200 and 100 + (300 - 100) / 2
    // = 200.
    EXPECT_EQ(dlg.GetRectInParent(), MakeRect(200, 200, 200, 100));
    top.ShowWindow(SW_HIDE);
    dlg.CenterWindow();   // a hidden owner: the work area
    // (1000 - 200) / 2 = 400 and (800 - 100) / 2 = 350, from the work area set at the start.
    EXPECT_EQ(dlg.GetRectInParent(), MakeRect(400, 350, 200, 100));

    EXPECT_FALSE(a.HasFont());
    const Font f = Font::FromPointSize(80, "MS Gothic");
    a.SetFont(f);
    EXPECT_TRUE(a.HasFont());
    EXPECT_EQ(a.GetFont(), f);
    SetScreenWorkArea(RECT{0, 0, 1920, 1080});
}

TEST_F(WndTreeTest, SubclassDlgItemTakesTheControlsPlace) {
    Wnd dlg, first, edit, last;
    ASSERT_TRUE(MakeTop(dlg));
    ASSERT_TRUE(MakeChild(first, dlg, MakeRect(0, 0, 10, 10), 1));
    // Text, edge style, font and focus are all given to edit so that the checks can show each one
    // passing to its replacement.
    ASSERT_TRUE(edit.Create(&dlg, MakeRect(5, 30, 75, 20), 1043, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "MSFT",
                            WS_EX_CLIENTEDGE));
    ASSERT_TRUE(MakeChild(last, dlg, MakeRect(0, 60, 10, 10), 3));
    edit.SetFont(Font::FromPointSize(80, "MS Gothic"));
    edit.SetFocus();

    struct SymbolEdit : Wnd {
        int created = 0;
        int OnCreate(CREATESTRUCT* cs) override {
            ++created;
            return Wnd::OnCreate(cs);
        }
    } symbol;
    ASSERT_TRUE(symbol.SubclassDlgItem(1043, &dlg));
    // The replacement is a window of its own that goes through OnCreate, and the old one is
    // destroyed. In Win32, subclassing keeps the existing window instead.
    EXPECT_EQ(symbol.created, 1);
    EXPECT_FALSE(edit.IsWindow());
    EXPECT_EQ(dlg.GetDlgItem(1043), &symbol);
    // symbol has to take the middle place; a plain creation would have put it after last.
    EXPECT_EQ(dlg.GetChildren(), (std::vector<Wnd*>{&first, &symbol, &last}));   // tab order kept
    EXPECT_EQ(symbol.GetWindowText(), "MSFT");
    EXPECT_EQ(symbol.GetRectInParent(), MakeRect(5, 30, 75, 20));
    EXPECT_TRUE(symbol.GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(symbol.HasFont());
    EXPECT_EQ(Wnd::GetFocus(), &symbol);
    EXPECT_FALSE(symbol.SubclassDlgItem(1043, &dlg));   // exists already
    Wnd other;
    // No child has this id, so there is nothing to replace and the call fails.
    EXPECT_FALSE(other.SubclassDlgItem(9999, &dlg));
}
