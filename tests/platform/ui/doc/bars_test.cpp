// Tool bars (buttons, check buttons, an embedded combo box, update handlers, saved state)
// and the status bar.
#include <thread>

#include "DocTestUtil.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/doc/ControlBar.h"

namespace doctest {
namespace {

inline constexpr pf::UINT ID_BUY = 33001;
inline constexpr pf::UINT ID_LINK = 33002;     // a check button
inline constexpr pf::UINT ID_GHOST = 33003;    // nobody handles it
inline constexpr pf::UINT IDC_SYMBOLS = 33010;

class BarFrame : public pf::MDIFrameWnd {
public:
    pf::ToolBar tools;
    pf::StatusBar status;
    pf::ComboBox combo;
    int buys = 0, links = 0, selChanges = 0;
    bool linked = false;

protected:
    void OnBuy() { ++buys; }
    void OnLink() {
        ++links;
        linked = !linked;
    }
    void OnUpdateLink(pf::CmdUI* ui) { ui->SetCheck(linked ? 1 : 0); }
    void OnSymbolChange() { ++selChanges; }
    PF_DECLARE_MESSAGE_MAP()
};

PF_BEGIN_MESSAGE_MAP(BarFrame, pf::MDIFrameWnd)
    ON_COMMAND(ID_BUY, OnBuy)
    ON_COMMAND(ID_LINK, OnLink)
    ON_UPDATE_COMMAND_UI(ID_LINK, OnUpdateLink)
    ON_CBN_SELCHANGE(IDC_SYMBOLS, OnSymbolChange)
PF_END_MESSAGE_MAP()

class DocBarsTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        frame_ = std::make_unique<BarFrame>();
        ASSERT_TRUE(frame_->LoadFrame(IDR_MAIN, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
                                      pf::RECT{0, 0, 800, 600}));
        ASSERT_TRUE(frame_->tools.Create(frame_.get()));
        const pf::UINT buttons[] = {ID_BUY, pf::ID_SEPARATOR, ID_LINK, ID_GHOST, pf::ID_SEPARATOR};
        ASSERT_TRUE(frame_->tools.SetButtons(buttons, 5));
        frame_->tools.SetButtonStyle(2, pf::TBBS_CHECKBOX);
        ASSERT_TRUE(frame_->combo.Create(&frame_->tools, pf::RECT{0, 0, 100, 200}, IDC_SYMBOLS,
                                         pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST));
        ASSERT_TRUE(frame_->tools.SetControl(4, &frame_->combo, 120));
        ASSERT_TRUE(frame_->status.Create(frame_.get()));
        const pf::UINT indicators[] = {pf::ID_SEPARATOR, pf::ID_INDICATOR_CAPS, pf::ID_INDICATOR_NUM};
        ASSERT_TRUE(frame_->status.SetIndicators(indicators, 3));
    }
    void TearDown() override {
        frame_.reset();
        DocFixture::TearDown();
    }
    std::unique_ptr<BarFrame> frame_;
};

TEST_F(DocBarsTest, ToolBarButtonsComboAndUpdateHandlers) {
    pf::ToolBar& tb = frame_->tools;
    EXPECT_EQ(tb.GetCount(), 5);
    EXPECT_EQ(tb.CommandToIndex(ID_LINK), 2);
    EXPECT_EQ(tb.CommandToIndex(pf::ID_SEPARATOR), -1);
    // Buttons side by side; the combo box sits where its separator is.
    const pf::RECT buy = tb.GetItemRect(0), sep = tb.GetItemRect(1), link = tb.GetItemRect(2);
    EXPECT_EQ(sep.left, buy.right);
    EXPECT_EQ(link.left, sep.right);
    const pf::RECT slot = tb.GetItemRect(4);
    EXPECT_EQ(slot.Width(), 120);
    EXPECT_EQ(frame_->combo.GetRectInParent().left, slot.left);
    EXPECT_EQ(frame_->combo.GetRectInParent().Width(), 120);
    // The bar lies along the top; the client area starts below it and ends above the status bar.
    EXPECT_EQ(tb.GetRectInParent().top, 0);
    EXPECT_EQ(frame_->GetInnerClientRect().top, tb.GetRectInParent().bottom);
    EXPECT_EQ(frame_->GetInnerClientRect().bottom, frame_->status.GetRectInParent().top);
    EXPECT_EQ(frame_->GetClient().GetRectInParent(), frame_->GetInnerClientRect());

    // The application's idle pass: a command nobody handles is greyed, the check follows
    // its handler.
    app_->m_pMainWnd = frame_.get();
    app_->OnIdle(0);
    app_->m_pMainWnd = main_.get();
    EXPECT_TRUE(tb.IsButtonEnabled(ID_BUY));
    EXPECT_FALSE(tb.IsButtonEnabled(ID_GHOST));
    EXPECT_EQ(tb.GetCheck(ID_LINK), 0);

    pf::InputInjector in;
    in.Click(&tb, pf::POINT{buy.left + 3, buy.top + 3});
    EXPECT_EQ(frame_->buys, 1);
    in.Click(&tb, pf::POINT{link.left + 3, link.top + 3});
    EXPECT_EQ(frame_->links, 1);
    EXPECT_EQ(tb.GetCheck(ID_LINK), 1);
    frame_->OnIdleUpdateCmdUI();
    EXPECT_EQ(tb.GetCheck(ID_LINK), 1);
    // A greyed button does nothing; a press released elsewhere does nothing either.
    const pf::RECT ghost = tb.GetItemRect(3);
    in.Click(&tb, pf::POINT{ghost.left + 3, ghost.top + 3});
    in.MouseDown(&tb, pf::POINT{buy.left + 3, buy.top + 3});
    in.MouseUp(&tb, pf::POINT{link.left + 3, link.top + 3});
    EXPECT_EQ(frame_->buys, 1);
    EXPECT_EQ(frame_->links, 1);

    // Images come from a strip cut into squares; the painted bar draws them.
    std::vector<pf::COLORREF> pixels(48 * 16, pf::RGB(0, 128, 0));
    tb.SetBitmap(pf::Bitmap(48, 16, pixels), pf::SIZE{16, 16});
    EXPECT_EQ(tb.GetImageCount(), 3);
    tb.UpdateWindow();
    ASSERT_NE(tb.GetPicture(), nullptr);

    // The combo's notifications reach the frame.
    frame_->combo.AddString("USMSFT");
    frame_->combo.AddString("JPSONY");
    frame_->combo.PickItem(1);
    EXPECT_EQ(frame_->selChanges, 1);
    EXPECT_EQ(frame_->combo.GetCurSel(), 1);
}

TEST_F(DocBarsTest, BarStateSavedAndRestored) {
    pf::ToolBar& tb = frame_->tools;
    frame_->DockControlBar(&tb, pf::AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(tb.GetRectInParent().left, 0);
    EXPECT_EQ(frame_->GetInnerClientRect().left, tb.GetRectInParent().right);
    frame_->ShowControlBar(&frame_->status, false);
    EXPECT_EQ(frame_->GetInnerClientRect().bottom, frame_->GetClientRect().bottom);
    frame_->SaveBarState("General");

    frame_->DockControlBar(&tb, pf::AFX_IDW_DOCKBAR_TOP);
    frame_->ShowControlBar(&frame_->status, true);
    frame_->LoadBarState("General");
    EXPECT_EQ(tb.GetDockSide(), pf::AFX_IDW_DOCKBAR_LEFT);
    EXPECT_FALSE(frame_->status.IsVisible());
    EXPECT_TRUE(tb.IsVisible());
    // The combo box is still in its slot after the re-layout.
    EXPECT_EQ(frame_->combo.GetRectInParent().top, tb.GetItemRect(4).top);

    // Floating, with its place.
    frame_->FloatControlBar(&tb, pf::POINT{300, 200});
    frame_->SaveBarState("Float");
    frame_->DockControlBar(&tb, pf::AFX_IDW_DOCKBAR_BOTTOM);
    frame_->LoadBarState("Float");
    EXPECT_TRUE(tb.IsFloating());
    EXPECT_EQ(tb.GetFloatingPoint(), (pf::POINT{300, 200}));
    EXPECT_EQ(frame_->GetInnerClientRect().left, 0);

    // The view menu's bar commands toggle and check.
    pf::Menu view;
    view.AppendMenu(pf::MF_STRING, pf::ID_VIEW_STATUS_BAR, "Status bar");
    frame_->OnInitMenuPopup(&view);
    EXPECT_FALSE(view.GetMenuState(pf::ID_VIEW_STATUS_BAR, pf::MF_BYCOMMAND) & pf::MF_CHECKED);
    EXPECT_TRUE(frame_->InvokeMenuCommand(pf::ID_VIEW_STATUS_BAR));
    EXPECT_TRUE(frame_->status.IsVisible());
    frame_->OnInitMenuPopup(&view);
    EXPECT_TRUE(view.GetMenuState(pf::ID_VIEW_STATUS_BAR, pf::MF_BYCOMMAND) & pf::MF_CHECKED);

    // Damaged state (an unknown bar, a bad side) is skipped.
    pf::WriteProfileInt("Bad-Summary", "Bars", 2);
    pf::WriteProfileInt("Bad-Bar0", "BarID", 4242);
    pf::WriteProfileInt("Bad-Bar1", "BarID", static_cast<int>(pf::AFX_IDW_TOOLBAR));
    pf::WriteProfileInt("Bad-Bar1", "DockSide", 7);
    frame_->LoadBarState("Bad");
    EXPECT_TRUE(tb.IsFloating());
}

TEST_F(DocBarsTest, StatusBarPanes) {
    pf::StatusBar& sb = frame_->status;
    ASSERT_EQ(sb.GetCount(), 3);
    EXPECT_EQ(sb.GetPaneText(0), "Ready");
    EXPECT_EQ(sb.GetPaneText(1), "CAP");
    EXPECT_EQ(sb.CommandToIndex(pf::ID_INDICATOR_NUM), 2);
    pf::UINT id = 0, style = 0;
    int width = 0;
    sb.GetPaneInfo(1, id, style, width);
    EXPECT_EQ(id, pf::ID_INDICATOR_CAPS);
    EXPECT_EQ(width, 18);   // three characters of the 6-pixel GUI font
    sb.GetPaneInfo(0, id, style, width);
    EXPECT_TRUE(style & pf::SBPS_STRETCH);
    // The stretching pane takes what the fixed ones leave.
    const pf::RECT all = sb.GetClientRect();
    EXPECT_EQ(sb.GetItemRect(2).right, all.right);
    EXPECT_EQ(sb.GetItemRect(0).right, sb.GetItemRect(1).left);
    sb.SetPaneInfo(1, pf::ID_INDICATOR_CAPS, pf::SBPS_NORMAL, 60);
    EXPECT_EQ(sb.GetItemRect(1).Width(), 64);

    // The indicators follow the keys through their update handlers.
    frame_->OnIdleUpdateCmdUI();
    EXPECT_TRUE(sb.GetPaneStyle(1) & pf::SBPS_DISABLED);
    pf::InputInjector in;
    frame_->SetFocus();
    in.PressKey(pf::VK_CAPITAL);
    frame_->OnIdleUpdateCmdUI();
    EXPECT_FALSE(sb.GetPaneStyle(1) & pf::SBPS_DISABLED);

    // Texts from any thread; the idle message comes back by id.
    std::thread worker([&] { sb.SetPaneText(0, "Connecting..."); });
    worker.join();
    EXPECT_EQ(sb.GetPaneText(0), "Connecting...");
    frame_->SetMessageText(pf::AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(sb.GetPaneText(0), "Ready");
    frame_->SendMessage(pf::WM_SETMESSAGESTRING, 0, reinterpret_cast<pf::LPARAM>("Loading"));
    EXPECT_EQ(sb.GetPaneText(0), "Loading");
    EXPECT_FALSE(sb.SetPaneText(9, "x"));

    // The painted bar shows the texts.
    sb.UpdateWindow();
    ASSERT_NE(sb.GetPicture(), nullptr);
}

}  // namespace
}  // namespace doctest
