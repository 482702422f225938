// Frames: MDI children and their floating variant, activation, cascade and tile, closing,
// command routing with update handlers, menus, accelerators, titles, placement, context menus.
#include "DocTestUtil.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/MDIArrange.h"

namespace doctest {
namespace {

class DocFrameTest : public DocFixture {
protected:
    std::vector<pf::Document*> OpenNew(int n) {
        std::vector<pf::Document*> docs;
        for (int i = 0; i < n; ++i) docs.push_back(app_->GetDocManager()->OnFileNew());
        return docs;
    }
    static pf::FrameWnd* FrameOf(pf::Document* d) { return d->GetFirstView()->GetParentFrame(); }
};

TEST_F(DocFrameTest, ChildrenOpenActivateAndCloseAll) {
    AddTemplate(IDR_TEST);
    const auto docs = OpenNew(3);
    ASSERT_EQ(main_->GetClient().GetChildFrames().size(), 3u);
    // The newest is active, its view has the focus, the main title carries its document.
    EXPECT_EQ(main_->MDIGetActive(), FrameOf(docs[2]));
    EXPECT_EQ(pf::Wnd::GetFocus(), docs[2]->GetFirstView());
    EXPECT_EQ(main_->GetWindowText(), "Kestrel Test - Test3");
    EXPECT_EQ(FrameOf(docs[0])->GetWindowText(), "Test1");

    main_->MDIActivate(FrameOf(docs[0]));
    EXPECT_EQ(main_->MDIGetActive(), FrameOf(docs[0]));
    EXPECT_EQ(main_->GetActiveFrame()->GetActiveDocument(), docs[0]);
    EXPECT_EQ(pf::Wnd::GetFocus(), docs[0]->GetFirstView());
    EXPECT_EQ(main_->GetWindowText(), "Kestrel Test - Test1");

    // A click inside another child activates it (tiled, so that nothing covers it).
    main_->MDITile(pf::MDITILE_VERTICAL);
    pf::InputInjector in;
    in.Click(docs[1]->GetFirstView(), pf::POINT{5, 5});
    EXPECT_EQ(main_->MDIGetActive(), FrameOf(docs[1]));

    // MDINext walks every child and comes back.
    std::vector<pf::MDIChildWnd*> seen;
    for (int i = 0; i < 3; ++i) {
        main_->MDINext();
        seen.push_back(main_->MDIGetActive());
    }
    EXPECT_EQ(seen[2], FrameOf(docs[1]));
    EXPECT_NE(seen[0], seen[1]);

    // The window menu lists the frames, the active one checked; choosing one activates it.
    pf::Menu* wm = main_->GetWindowMenuPopup();
    ASSERT_NE(wm, nullptr);
    main_->OnInitMenuPopup(wm);
    EXPECT_EQ(wm->GetMenuString(pf::AFX_IDM_FIRST_MDICHILD, pf::MF_BYCOMMAND), "&1 Test1");
    EXPECT_EQ(wm->GetMenuString(pf::AFX_IDM_FIRST_MDICHILD + 2, pf::MF_BYCOMMAND), "&3 Test3");
    EXPECT_TRUE(main_->InvokeMenuCommand(pf::AFX_IDM_FIRST_MDICHILD + 2));
    EXPECT_EQ(main_->MDIGetActive(), FrameOf(docs[2]));
    // A window's new title is in the menu at once, without the menu being opened.
    docs[1]->SetTitle("ESZ6 Futures");
    wm = main_->GetWindowMenuPopup();
    EXPECT_EQ(wm->GetMenuString(pf::AFX_IDM_FIRST_MDICHILD + 1, pf::MF_BYCOMMAND), "&2 ESZ6 Futures");

    // Closing the active child activates another one.
    FrameOf(docs[2])->SendMessage(pf::WM_CLOSE);
    ASSERT_EQ(main_->GetClient().GetChildFrames().size(), 2u);
    EXPECT_NE(main_->MDIGetActive(), nullptr);
    EXPECT_EQ(app_->GetDocManager()->GetOpenDocumentCount(), 2);

    // Close all: a modified document asks; Cancel keeps everything, No closes everything.
    docs[0]->SetModifiedFlag();
    Respond([](pf::ModalRequest&) { return pf::INT_PTR{pf::IDCANCEL}; });
    EXPECT_FALSE(main_->CloseAllChildren());
    EXPECT_EQ(main_->GetClient().GetChildFrames().size(), 2u);
    Respond([](pf::ModalRequest&) { return pf::INT_PTR{pf::IDNO}; });
    EXPECT_TRUE(main_->CloseAllChildren());
    EXPECT_TRUE(main_->GetClient().GetChildFrames().empty());
    EXPECT_EQ(app_->GetDocManager()->GetOpenDocumentCount(), 0);
    EXPECT_EQ(main_->MDIGetActive(), nullptr);
    EXPECT_EQ(main_->GetWindowText(), "Kestrel Test");
}

TEST_F(DocFrameTest, CascadeAndTile) {
    AddTemplate(IDR_TEST);
    const auto docs = OpenNew(3);
    const pf::RECT client = main_->GetClient().GetClientRect();
    // Each child's caption and edges lie outside its rectangle and take their room in the area.
    const pf::RECT d = pf::GetMDIChildDecoration();
    const int decoW = d.left + d.right;
    FrameOf(docs[1])->ShowWindow(pf::SW_SHOWMAXIMIZED);
    main_->MDICascade();
    // Bottom-most at the top left, the active (front) one last; a maximised child is restored.
    EXPECT_FALSE(FrameOf(docs[1])->IsZoomed());
    const auto order = main_->GetClient().GetChildFrames();   // front first
    for (size_t i = 0; i < order.size(); ++i) {
        const pf::RECT r = order[i]->GetRectInParent();
        const int off = static_cast<int>(order.size() - 1 - i) * 24;
        EXPECT_EQ(r.left, off + d.left);
        EXPECT_EQ(r.top, off + d.top);
        EXPECT_EQ(r.Width(), client.Width() - 48 - decoW);
    }

    // Tiled, the three share the area in cells that touch and never overlap, the front one in
    // the first; each keeps its useful size, which the area holds.
    for (pf::UINT how : {pf::MDITILE_HORIZONTAL, pf::MDITILE_VERTICAL}) {
        main_->MDITile(how);
        const auto tiled = main_->GetClient().GetChildFrames();
        long covered = 0;
        for (size_t i = 0; i < tiled.size(); ++i) {
            const pf::RECT r = tiled[i]->GetRectInParent();
            const pf::RECT outer{r.left - d.left, r.top - d.top, r.right + d.right, r.bottom + d.bottom};
            EXPECT_TRUE(client.Contains(outer)) << i;
            EXPECT_GE(r.Width(), tiled[i]->GetUsefulSize().cx) << i;
            EXPECT_GE(r.Height(), tiled[i]->GetUsefulSize().cy) << i;
            covered += static_cast<long>(outer.Width()) * outer.Height();
            for (size_t j = 0; j < i; ++j) {
                const pf::RECT o = tiled[j]->GetRectInParent();
                EXPECT_TRUE(pf::Intersect(r, o).IsEmpty()) << i << " over " << j;
            }
        }
        EXPECT_EQ(covered, static_cast<long>(client.Width()) * client.Height());
        EXPECT_EQ(tiled.front()->GetRectInParent().left, d.left);
        EXPECT_EQ(tiled.front()->GetRectInParent().top, d.top);
    }

    // The window commands go through the menu, greyed when no child is open.
    EXPECT_TRUE(main_->InvokeMenuCommand(pf::ID_WINDOW_CASCADE));
    EXPECT_EQ(main_->GetClient().GetChildFrames().back()->GetRectInParent().left, d.left);
    main_->CloseAllChildren();
    EXPECT_FALSE(main_->InvokeMenuCommand(pf::ID_WINDOW_TILE_HORZ));
}

TEST_F(DocFrameTest, CommandsRouteViewDocumentFrameMainApp) {
    AddTemplate(IDR_TEST);
    pf::Document* doc = app_->GetDocManager()->OnFileNew();
    ASSERT_NE(doc, nullptr);
    // A command sent to the main frame, one sent to the child, and an accelerator in the view
    // all take the same way.
    main_->SendMessage(pf::WM_COMMAND, ID_SHARED, 0);
    EXPECT_EQ(RouteLog(), (std::vector<std::string>{"view", "doc", "child", "main", "app"}));
    RouteLog().clear();
    FrameOf(doc)->SendMessage(pf::WM_COMMAND, ID_SHARED, 0);
    EXPECT_EQ(RouteLog(), (std::vector<std::string>{"view", "doc", "child", "main", "app"}));
    RouteLog().clear();
    pf::InputInjector in;
    doc->GetFirstView()->SetFocus();
    in.PressKey('K', pf::MOD_CONTROL);
    EXPECT_EQ(RouteLog(), (std::vector<std::string>{"view", "doc", "child", "main", "app"}));

    // Commands handled only further down reach their handler.
    in.PressKey(pf::VK_F5);
    EXPECT_EQ(main_->mainOnly, 1);
    main_->SendMessage(pf::WM_COMMAND, ID_APP_ONLY, 0);
    EXPECT_EQ(app_->appOnly, 1);
    main_->SendMessage(pf::WM_COMMAND, ID_VIEW_ONLY, 0);
    EXPECT_EQ(ViewOf(doc)->viewOnly, 1);

    // Update handlers: the document's check mark, a command nobody handles greyed, both in
    // the child's menu as the main frame shows it.
    pf::Menu* bar = main_->GetEffectiveMenu();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, &FrameOf(doc)->GetMenu());
    pf::Menu* tools = bar->GetSubMenu(1);
    main_->OnInitMenuPopup(tools);
    EXPECT_TRUE(tools->GetMenuState(ID_DOC_CHECK, pf::MF_BYCOMMAND) & pf::MF_CHECKED);
    EXPECT_TRUE(tools->GetMenuState(ID_NOBODY, pf::MF_BYCOMMAND) & pf::MF_GRAYED);
    EXPECT_FALSE(tools->GetMenuState(ID_MAIN_ONLY, pf::MF_BYCOMMAND) & pf::MF_GRAYED);
    static_cast<TestDoc*>(doc)->checkState = false;
    main_->OnInitMenuPopup(tools);
    EXPECT_FALSE(tools->GetMenuState(ID_DOC_CHECK, pf::MF_BYCOMMAND) & pf::MF_CHECKED);
    EXPECT_FALSE(main_->InvokeMenuCommand(ID_NOBODY));

    // Without a child the main frame's own menu shows, and the view's commands are gone.
    main_->CloseAllChildren();
    EXPECT_EQ(main_->GetEffectiveMenu(), &main_->GetMenu());
    RouteLog().clear();
    main_->SendMessage(pf::WM_COMMAND, ID_SHARED, 0);
    EXPECT_EQ(RouteLog(), (std::vector<std::string>{"main", "app"}));
}

TEST_F(DocFrameTest, WhileAModalBoxRunsNoKeyReachesTheFramesBeneathIt) {
    AddTemplate(IDR_TEST, [] { return new pf::FrameWnd; });   // a floating frame: a top-level of its own
    pf::Document* doc = app_->GetDocManager()->OnFileNew();
    ASSERT_NE(doc, nullptr);
    pf::View* view = doc->GetFirstView();
    constexpr pf::UINT kConfirm = 9301, kEdit = 1001;
    pf::DialogTemplate t;
    t.id = kConfirm;
    t.caption = "Confirm";
    t.style = pf::WS_POPUP | pf::WS_CAPTION;
    t.rect = {0, 0, 120, 40};
    t.controls = {{kEdit, pf::ControlKind::Edit, "", {5, 5, 60, 12}, pf::WS_TABSTOP, 0, {}}};
    // The program's tests share the resource tables, and a repeated run registers it again.
    if (!pf::FindDialogTemplate(kConfirm)) pf::RegisterDialog(t);

    pf::InputInjector in;
    std::string typedInDialog;
    int asked = 0;
    // While each box is up: F5 (the main frame's accelerator), once from where the focus is and
    // once aimed straight at the view beneath, and a letter.
    Respond([&](pf::ModalRequest& r) -> pf::INT_PTR {
        ++asked;
        if (r.kind == pf::ModalKind::Dialog) {
            pf::Wnd* edit = r.dialog->GetDlgItem(kEdit);
            edit->SetFocus();
            in.TypeText("12");   // the dialog's own field still takes its keys
            typedInDialog = edit->GetWindowText();
        }
        in.PressKey(pf::VK_F5);
        pf::MSG beneath{view->GetSafeHwnd(), pf::WM_KEYDOWN, pf::VK_F5, 0};
        pf::ProcessInputMessage(beneath);
        in.TypeText("x");
        switch (r.kind) {
            case pf::ModalKind::Dialog: return pf::IDOK;
            case pf::ModalKind::MessageBox: return pf::IDYES;
            case pf::ModalKind::ContextMenu: return 0;
            default: return pf::IDCANCEL;
        }
    });
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"message box", [] { pf::AfxMessageBox("Buy 100?", pf::MB_YESNO); }},
        {"modal dialog", [&] {
             pf::Dialog dlg(kConfirm, view);
             dlg.DoModal();
         }},
        {"file dialog", [] {
             pf::FileDialog dlg(true);
             dlg.DoModal();
         }},
        {"context menu", [&] {
             pf::Menu menu;
             ASSERT_TRUE(menu.LoadMenu(IDR_CTX));
             pf::TrackPopupMenu(*menu.GetSubMenu(0), pf::TPM_RETURNCMD, pf::POINT{10, 10}, view);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        view->SetFocus();
        c.open();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(main_->mainOnly, 0);
    }
    EXPECT_EQ(typedInDialog, "12");
    // The box gone, the frame's key works again.
    view->SetFocus();
    in.PressKey(pf::VK_F5);
    EXPECT_EQ(main_->mainOnly, 1);
}

TEST_F(DocFrameTest, FloatingChildFrameBelongsToTheApplication) {
    AddTemplate(IDR_TEST, [] { return new pf::FrameWnd; });
    pf::Document* doc = app_->GetDocManager()->OnFileNew();
    ASSERT_NE(doc, nullptr);
    pf::FrameWnd* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsTopLevel());
    EXPECT_EQ(frame->GetOwner(), main_.get());
    EXPECT_EQ(pf::Wnd::GetActiveWindow(), frame);
    EXPECT_TRUE(main_->GetClient().GetChildFrames().empty());
    EXPECT_EQ(pf::FrameWnd::GetDocumentFrames(), std::vector<pf::FrameWnd*>{frame});
    EXPECT_EQ(frame->GetWindowText(), "Test1");

    // Its commands and the main frame's accelerators take the same way as a MDI child's.
    frame->SendMessage(pf::WM_COMMAND, ID_SHARED, 0);
    EXPECT_EQ(RouteLog(), (std::vector<std::string>{"view", "doc", "main", "app"}));
    pf::InputInjector in;
    in.PressKey(pf::VK_F5);
    EXPECT_EQ(main_->mainOnly, 1);

    // It is in the window menu and closes with the others.
    pf::Menu* wm = main_->GetWindowMenuPopup();
    main_->OnInitMenuPopup(wm);
    EXPECT_EQ(wm->GetMenuString(pf::AFX_IDM_FIRST_MDICHILD, pf::MF_BYCOMMAND), "&1 Test1");
    const pf::HWND h = frame->GetSafeHwnd();
    EXPECT_TRUE(main_->CloseAllChildren());
    EXPECT_EQ(pf::Wnd::FromHandle(h), nullptr);
    EXPECT_EQ(app_->GetDocManager()->GetOpenDocumentCount(), 0);
}

TEST_F(DocFrameTest, PlacementSavedAndRestored) {
    main_->MoveWindow(40, 50, 700, 500);
    main_->SetAlwaysOnTop(true);
    main_->ShowWindow(pf::SW_SHOWMAXIMIZED);
    main_->SaveWindowPlacement("Main Frame");
    EXPECT_EQ(pf::GetProfileString("Main Frame", "Rectangle").substr(0, 19), "0040 0050 0740 0550");

    main_->ShowWindow(pf::SW_RESTORE);
    main_->SetAlwaysOnTop(false);
    main_->MoveWindow(0, 0, 300, 200);
    ASSERT_TRUE(main_->RestoreWindowPlacement("Main Frame"));
    EXPECT_TRUE(main_->IsZoomed());
    EXPECT_TRUE(main_->IsAlwaysOnTop());
    pf::WINDOWPLACEMENT wp;
    main_->GetWindowPlacement(&wp);
    EXPECT_EQ(wp.rcNormalPosition, (pf::RECT{40, 50, 740, 550}));

    // A damaged entry is refused and changes nothing.
    pf::WriteProfileString("Bad", "Rectangle", "12 x");
    EXPECT_FALSE(main_->RestoreWindowPlacement("Bad"));
    pf::WriteProfileString("Bad", "Rectangle", "100 100 50 50 ");
    EXPECT_FALSE(main_->RestoreWindowPlacement("Bad"));
    EXPECT_TRUE(main_->IsZoomed());
}

TEST(DocWindowRectText, OnlyWellFormedRectanglesParse) {
    struct Case {
        const char* text;
        bool ok;
        pf::RECT rc;
    };
    const Case cases[] = {
        {"0040 0050 0740 0550 ", true, {40, 50, 740, 550}},
        {"-10 -20 5 +7", true, {-10, -20, 5, 7}},
        {"1 2 3", false, {}},
        {"1 2 3 4 5", false, {}},
        {"5 5 5 9", false, {}},            // empty
        {"9 0 5 9", false, {}},            // inverted
        {"0 0 99999999999 9", false, {}},  // too large
        {"0 0 2000000 9", false, {}},      // beyond the limit
        {"1x 2 3 4", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pf::RECT rc{};
        EXPECT_EQ(pf::ParseWindowRectText(c.text, &rc), c.ok);
        if (c.ok) {
            EXPECT_EQ(rc, c.rc);
        }
    }
}

TEST_F(DocFrameTest, ContextMenuOnViewSendsTheChosenCommand) {
    AddTemplate(IDR_TEST);
    pf::Document* doc = app_->GetDocManager()->OnFileNew();
    TestView* view = ViewOf(doc);
    view->SetContextMenu(IDR_CTX, 0);
    bool nobodyGrey = false;
    Respond([&](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind != pf::ModalKind::ContextMenu) return 0;
        nobodyGrey = (r.menu->menu->GetMenuState(ID_NOBODY, pf::MF_BYCOMMAND) & pf::MF_GRAYED) != 0;
        return ID_VIEW_ONLY;
    });
    pf::InputInjector in;
    in.Click(view, pf::POINT{10, 10}, pf::MB_RIGHT);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].kind, pf::ModalKind::ContextMenu);
    EXPECT_EQ(view->viewOnly, 1);
    EXPECT_TRUE(nobodyGrey);
    // Choosing a greyed item does nothing; from the keyboard the menu opens at the view.
    Respond([&](pf::ModalRequest&) { return pf::INT_PTR{ID_NOBODY}; });
    view->SetFocus();
    in.ContextMenuKey();
    EXPECT_EQ(view->viewOnly, 1);
    EXPECT_EQ(requests_.size(), 2u);
}

TEST_F(DocFrameTest, FilesDroppedOnMainFrameOpen) {
    AddTemplate(IDR_TEST);
    TestDoc d;
    d.value = 3;
    const std::string a = TempPath("x.tst"), b = TempPath("y.tst");
    ASSERT_TRUE(d.OnSaveDocument(a));
    ASSERT_TRUE(d.OnSaveDocument(b));
    // Refused until the frame accepts files.
    EXPECT_FALSE(pf::DropFilesOn(main_.get(), {a}));
    main_->DragAcceptFiles();
    // Dropped on a point of the client area (a child window there): the frame takes them.
    pf::POINT p{200, 200};
    main_->ClientToScreen(&p);
    EXPECT_TRUE(pf::DropFiles(p, {a, b}));
    EXPECT_EQ(app_->GetDocManager()->GetOpenDocumentCount(), 2);
    EXPECT_EQ(main_->MDIGetActive()->GetActiveDocument()->GetPathName(), b);
    main_->DragAcceptFiles(false);
    EXPECT_FALSE(pf::DropFiles(p, {a}));
}

}  // namespace
}  // namespace doctest

namespace doctest {
namespace {

// A view that refuses creation: the frame and view made for it must be freed exactly once.
class RefusingView : public pf::View {
public:
    int OnCreate(pf::CREATESTRUCT*) override { return -1; }
};

TEST_F(DocFixture, RefusedViewFreesFrameAndViewOnce) {
    AddTemplate(IDR_TEST, {}, [] { return static_cast<pf::View*>(new RefusingView); });
    EXPECT_EQ(app_->GetDocManager()->OnFileNew(), nullptr);
    EXPECT_TRUE(main_->GetClient().GetChildFrames().empty());
}

}  // namespace
}  // namespace doctest
