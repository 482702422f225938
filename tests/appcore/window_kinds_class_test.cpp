// Checks over every window kind the program registers, each window opened through its real
// template: how large a layout must leave it, and what a layout save takes of its typed fields.
// A kind that cannot be opened here fails the table instead of being left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "platform/ui/doc/View.h"
#include "res/ids/OptionBox.h"
#include "res/ids/OptionChain.h"
#include "res/ids/StockBox.h"
#include "platform/base/Ini.h"
#include "platform/ui/doc/MDIArrange.h"
#include "platform/ui/doc/Splitter.h"
#include "shell/Layouts.h"
#include "shell/PersistFrames.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "tests/appcore/AllKindsFixture.h"

namespace {

using WindowKindsClassTest = all_kinds::AllKindsTest;

// The kinds that have a template (every kind a window can be opened of).
std::vector<WindowKind> TemplatedKinds() {
    std::vector<WindowKind> kinds;
    for (int k = 0; k < kWindowKindCount; ++k)
        if (FindWindowKindTemplate(GetWindowKindInfo(static_cast<WindowKind>(k)).kindName) != nullptr)
            kinds.push_back(static_cast<WindowKind>(k));
    return kinds;
}

// A window of `kind` as the menu opens it: its frame, or null.
pf::MDIChildWnd* OpenFrame(WindowKind kind) {
    const std::vector<pf::FrameWnd*> before = pf::FrameWnd::GetDocumentFrames();
    if (OpenNewWindow(GetWindowKindInfo(kind).kindName) != 1) return nullptr;
    for (pf::FrameWnd* f : pf::FrameWnd::GetDocumentFrames())
        if (std::find(before.begin(), before.end(), f) == before.end()) return dynamic_cast<pf::MDIChildWnd*>(f);
    return nullptr;
}

std::vector<uint8_t> Stored(pf::Document* doc) {
    pf::Archive ar = pf::Archive::ForStoring();
    doc->Serialize(ar);
    return ar.Bytes();
}

// The far corner of what a form's template places, in pixels, read from the template itself;
// for a form whose template places nothing, the size of the largest page of the property sheet
// it holds.
pf::SIZE TemplateExtent(const pf::FormView& form) {
    const pf::DialogTemplate* t = pf::FindDialogTemplate(form.GetTemplateId());
    pf::SIZE s{0, 0};
    if (t == nullptr) return s;
    for (const pf::ControlTemplate& c : t->controls) {
        const pf::RECT r = pf::MapDialogRect(c.rect, pf::GetDialogBaseUnits(*t));
        s.cx = std::max<int>(s.cx, r.right);
        s.cy = std::max<int>(s.cy, r.bottom);
    }
    for (pf::Wnd* child : form.GetChildren())
        if (auto* sheet = dynamic_cast<pf::PropertySheet*>(child))
            for (int i = 0; i < sheet->GetPageCount(); ++i)
                if (const pf::DialogTemplate* p = pf::FindDialogTemplate(sheet->GetPage(i)->GetTemplateId())) {
                    const pf::RECT r = pf::MapDialogRect(pf::DlgRect{0, 0, p->rect.cx, p->rect.cy}, pf::GetDialogBaseUnits(*p));
                    s.cx = std::max<int>(s.cx, r.Width());
                    s.cy = std::max<int>(s.cy, r.Height());
                }
    return s;
}

// No window is placed below what its form shows: the useful size that layouts and the default
// layout keep holds the whole of its template's controls with the frame's edges, for every
// kind (none falls back to a size of no form).
TEST_F(WindowKindsClassTest, EveryKindsUsefulSizeHoldsWhatItsFormPlaces) {
    const std::vector<WindowKind> kinds = TemplatedKinds();
    ASSERT_GE(kinds.size(), 30u);
    for (WindowKind kind : kinds) {
        SCOPED_TRACE(GetWindowKindInfo(kind).kindName);
        pf::MDIChildWnd* frame = OpenFrame(kind);
        ASSERT_NE(frame, nullptr) << "no window opened";
        loop_.PumpPending();
        auto* form = dynamic_cast<pf::FormView*>(frame->GetActiveView());
        ASSERT_NE(form, nullptr);
        const pf::SIZE extent = TemplateExtent(*form);
        const pf::SIZE useful = frame->GetUsefulSize();
        EXPECT_GT(extent.cx, 0);
        EXPECT_GE(useful.cx, extent.cx);
        EXPECT_GE(useful.cy, extent.cy);
        CloseAll();
    }
}

// Every edit a window holds, down through its children: the controls its form's template made
// and the member edits that took a template control's place alike (a window reads either at a
// save), in each view of its frame.
void CollectEdits(pf::Wnd& w, std::vector<pf::Edit*>& out) {
    for (pf::Wnd* child : w.GetChildren()) {
        if (auto* edit = dynamic_cast<pf::Edit*>(child); edit != nullptr && edit->IsWindow()) out.push_back(edit);
        CollectEdits(*child, out);
    }
}
std::vector<pf::Edit*> EditsOf(pf::Wnd& frame) {
    std::vector<pf::Edit*> edits;
    CollectEdits(frame, edits);
    return edits;
}

struct Saved {
    std::vector<uint8_t> doc;
    std::vector<std::string> notTaken;
};
Saved TakeAndStore(CFormViewUpdateWnd& window, pf::Document& doc) {
    Saved s;
    window.TakeTypedFields(s.notTaken);
    s.doc = Stored(&doc);
    return s;
}

// A layout save takes what was typed into a window's fields only where it converts: every
// edit of every kind typed over with text that is no number leaves the window's document as it
// was (the last good value stays). One edit at a time, every edit that a save takes when it
// holds a number keeps the last good value and is named when it does not.
TEST_F(WindowKindsClassTest, ALayoutSaveKeepsTheLastGoodValueOfEveryTypedField) {
    const std::vector<WindowKind> kinds = TemplatedKinds();
    std::map<WindowKind, int> takenFields;
    for (WindowKind kind : kinds) {
        SCOPED_TRACE(GetWindowKindInfo(kind).kindName);
        pf::MDIChildWnd* frame = OpenFrame(kind);
        ASSERT_NE(frame, nullptr) << "no window opened";
        loop_.PumpPending();
        auto* window = dynamic_cast<CFormViewUpdateWnd*>(frame->GetActiveView());
        pf::Document* doc = frame->GetActiveDocument();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(doc, nullptr);
        const std::vector<pf::Edit*> edits = EditsOf(*frame);
        const std::vector<uint8_t> before = Stored(doc);
        for (pf::Edit* edit : edits) edit->SetWindowText("12x");
        loop_.PumpPending();
        EXPECT_EQ(TakeAndStore(*window, *doc).doc, before) << edits.size() << " fields typed over";

        for (pf::Edit* edit : edits) {
            SCOPED_TRACE("field " + std::to_string(edit->GetDlgCtrlID()));
            const std::vector<uint8_t> start = Stored(doc);
            edit->SetWindowText("37");
            loop_.PumpPending();
            const Saved good = TakeAndStore(*window, *doc);
            if (good.doc != start) {   // a field the document keeps
                ++takenFields[kind];
                edit->SetWindowText("3 7");
                loop_.PumpPending();
                const Saved bad = TakeAndStore(*window, *doc);
                EXPECT_EQ(bad.doc, good.doc);
                EXPECT_EQ(bad.notTaken.size(), good.notTaken.size() + 1);
            }
            edit->SetWindowText("12x");
            loop_.PumpPending();
        }
        CloseAll();
    }

    // The kinds whose documents keep a typed quantity: the field is taken (and so checked above).
    for (WindowKind kind : {WindowKind::Stocks, WindowKind::Options, WindowKind::OptionOrderBox, WindowKind::Futures,
                            WindowKind::FuturesDome})
        EXPECT_GT(takenFields[kind], 0) << GetWindowKindInfo(kind).kindName;
}

// The default layout with every key on, behind the program's own main frame: each kind it
// opens lies inside the window area at no less than its useful size, a splitter's every pane
// counted (the trade manager's open orders, activity log and automatic orders under its tabs);
// and when they cascade, the last placed is in front and each lies one step below the one
// behind it, so that no title bar is hidden.
TEST_F(WindowKindsClassTest, TheDefaultLayoutOpensEveryKindAtItsUsefulSizeEveryPaneShown) {
    main_->DestroyWindow();
    auto frame = std::make_unique<CPersistMDIFrame>();
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
                                 pf::RECT{0, 0, 1280, 1000}));
    CPersistMDIFrame* persist = frame.get();
    main_ = std::move(frame);
    app_->m_pMainWnd = main_.get();
    for (const DefaultLayoutRow& row : DefaultLayoutRows()) pf::WritePrivateProfileString(row.section, row.key, "1", g_GeneralIniPath);
    const int opened = persist->OpenDefaultLayout();
    loop_.PumpPending();
    EXPECT_GE(opened, 20);

    const pf::RECT client = main_->GetClient().GetClientRect();
    const pf::RECT deco = pf::GetMDIChildDecoration();
    const std::vector<pf::MDIChildWnd*> front = main_->GetClient().GetChildFrames();   // front first
    ASSERT_EQ(static_cast<int>(front.size()), opened);
    bool tradeManager = false;
    for (pf::MDIChildWnd* c : front) {
        SCOPED_TRACE(c->GetWindowText());
        const pf::RECT r = c->GetRectInParent();
        const pf::SIZE useful = c->GetUsefulSize();
        EXPECT_TRUE(client.Contains(pf::RECT{r.left - deco.left, r.top - deco.top, r.right + deco.right, r.bottom + deco.bottom}));
        EXPECT_GE(r.Width(), std::min(useful.cx, client.Width() - deco.left - deco.right));
        EXPECT_GE(r.Height(), std::min(useful.cy, client.Height() - deco.top - deco.bottom));
        auto* splitter = dynamic_cast<pf::SplitterWnd*>(c->GetDlgItem(pf::AFX_IDW_PANE_FIRST));
        if (splitter == nullptr) continue;
        auto* top = dynamic_cast<CFormViewUpdateWnd*>(splitter->GetPane(0, 0));
        tradeManager |= top != nullptr && top->GetRegistry() == &GetWindowRegistry(WindowKind::TradeManager);
        // Every pane shown, the last row as high as its form places.
        for (int row = 0; row < splitter->GetRowCount(); ++row) {
            pf::Wnd* pane = splitter->GetPane(row, 0);
            ASSERT_NE(pane, nullptr);
            EXPECT_TRUE(pane->IsWindowVisible()) << "row " << row;
            EXPECT_GE(pane->GetClientRect().Height(), 40) << "row " << row;
            auto* form = dynamic_cast<pf::FormView*>(pane);
            if (row == splitter->GetRowCount() - 1 && form != nullptr)
                EXPECT_GE(pane->GetClientRect().Height(), TemplateExtent(*form).cy) << "the last row's form";
        }
    }
    EXPECT_TRUE(tradeManager) << "the trade manager is among the kinds with panes";

    // Too many to tile at their useful sizes: a cascade, front to back.
    for (size_t i = 0; i + 1 < front.size(); ++i) {
        const pf::RECT over = front[i]->GetRectInParent(), under = front[i + 1]->GetRectInParent();
        if (over.left < under.left) continue;   // the cascade started again at the top left
        EXPECT_EQ(over.left - under.left, 24) << i;
        EXPECT_EQ(over.top - under.top, 24) << i;
    }
    EXPECT_EQ(main_->MDIGetActive(), front.front()) << "the front window is the active one";
}

}  // namespace
