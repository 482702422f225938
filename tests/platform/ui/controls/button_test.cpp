/*
 * Drives buttons with injected mouse and key input and checks their state, their painting and the
 * BN_CLICKED messages their parent gets. Form sits between the fixture's top-level window and the
 * buttons: its message map turns a click into an id in clicked and an owner-draw request into an
 * entry in drawn. Ids 11 to 14 go to single handlers, 20 to 29 to a shared one.
 */
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "platform/gdi/DC.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/Button.h"

using namespace pf;
using ctltest::ControlsTest;

namespace {

// A parent written the framework's way: a message map with a handler per button.
class Form : public Wnd {
public:
    std::vector<UINT> clicked;
    std::vector<DRAWITEMSTRUCT> drawn;
    bool drawOwner = true;

protected:
    void OnA() { clicked.push_back(11); }
    void OnB() { clicked.push_back(12); }
    void OnC() { clicked.push_back(13); }
    void OnOther() { clicked.push_back(14); }
    void OnRange(UINT id) { clicked.push_back(id); }
    // Returning 0 leaves the drawing to the button itself. The struct is copied because the test
    // reads it after the message has ended.
    LRESULT OnDrawItem(WPARAM, LPARAM l) {
        if (!drawOwner) return 0;
        drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
        return 1;
    }
    PF_DECLARE_MESSAGE_MAP()
};

PF_BEGIN_MESSAGE_MAP(Form, Wnd)
    ON_BN_CLICKED(11, OnA)
    ON_BN_CLICKED(12, OnB)
    ON_BN_CLICKED(13, OnC)
    ON_BN_CLICKED(14, OnOther)
    ON_CONTROL_RANGE(BN_CLICKED, 20, 29, OnRange)
    ON_MESSAGE(WM_DRAWITEM, OnDrawItem)
PF_END_MESSAGE_MAP()

class ButtonTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        ASSERT_TRUE(form_.Create(&parent_, MakeRect(0, 0, 380, 280), 1, WS_CHILD | WS_VISIBLE));
    }
    void TearDown() override {
        // The form goes first, before the base destroys the window it is a child of.
        form_.DestroyWindow();
        ControlsTest::TearDown();
    }
    bool MakeButton(Button& b, UINT id, DWORD style, int y, const char* text = "b") {
        return b.Create(&form_, MakeRect(10, y, 100, 20), id, WS_CHILD | WS_VISIBLE | style, text);
    }
    Form form_;
};

TEST_F(ButtonTest, AutoRadioClickUnchecksTheRestOfItsGroupOnly) {
    Button a, b, c, other;
    // WS_GROUP opens a group that runs up to the next button with that style, so a, b and c form
    // one group and other starts a second.
    ASSERT_TRUE(MakeButton(a, 11, BS_AUTORADIOBUTTON | WS_GROUP, 0));
    ASSERT_TRUE(MakeButton(b, 12, BS_AUTORADIOBUTTON, 25));
    ASSERT_TRUE(MakeButton(c, 13, BS_AUTORADIOBUTTON, 50));
    ASSERT_TRUE(MakeButton(other, 14, BS_AUTORADIOBUTTON | WS_GROUP, 75));
    other.SetCheck(BST_CHECKED);
    in_.Click(&b, POINT{5, 5});
    EXPECT_EQ(a.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(b.GetCheck(), BST_CHECKED);
    in_.Click(&c, POINT{5, 5});
    EXPECT_EQ(b.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(c.GetCheck(), BST_CHECKED);
    EXPECT_EQ(other.GetCheck(), BST_CHECKED);   // another group
    // Only the clicks notify: SetCheck() on other added no 14.
    EXPECT_EQ(form_.clicked, (std::vector<UINT>{12, 13}));
    EXPECT_EQ(a.GetGroup().size(), 3u);
    EXPECT_EQ(Button::GetCheckedRadioButton(&form_, 11, 13), 13u);
    Button::CheckRadioButton(&form_, 11, 13, 11);
    EXPECT_EQ(a.GetCheck(), BST_CHECKED);
    EXPECT_EQ(c.GetCheck(), BST_UNCHECKED);
}

TEST_F(ButtonTest, CheckBoxesToggleByKindAndEveryClickNotifies) {
    struct Case {
        DWORD style;
        std::vector<int> after;   // the check state after each of three clicks
    };
    const Case cases[] = {
        {BS_AUTOCHECKBOX, {1, 0, 1}},
        {BS_AUTO3STATE, {1, 2, 0}},
        {BS_CHECKBOX, {0, 0, 0}},   // the program checks a plain one
    };
    // Ids 20, 21 and 22 fall to the range handler, so each round's clicks are recorded under an id
    // of its own.
    UINT id = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Button b;
        ASSERT_TRUE(MakeButton(b, id, c.style, 100));
        form_.clicked.clear();
        for (int expected : c.after) {
            in_.Click(&b, POINT{5, 5});
            EXPECT_EQ(b.GetCheck(), expected);
        }
        // Three entries even for the plain check box, whose state never changed.
        EXPECT_EQ(form_.clicked, std::vector<UINT>(3, id));
        b.DestroyWindow();
        ++id;
    }
}

TEST_F(ButtonTest, KeyboardAndIdClicksAndAReleaseOutsideDoesNot) {
    Button push;
    ASSERT_TRUE(MakeButton(push, 20, BS_PUSHBUTTON, 0, "注文"));
    push.SetFocus();
    in_.PressKey(VK_SPACE);
    in_.PressKey(VK_RETURN);
    EXPECT_EQ(form_.clicked.size(), 2u);
    form_.GetDlgItem(20)->SendMessage(BM_CLICK);
    EXPECT_EQ(form_.clicked.size(), 3u);
    in_.MouseDown(&push, POINT{5, 5});
    EXPECT_TRUE(push.GetState() & BST_PUSHED);
    // The button is 100 wide, so x = 300 lies outside it; the release ends the pushed state
    // without a click.
    in_.MouseUp(&push, POINT{300, 5});   // dragged off the button
    EXPECT_EQ(form_.clicked.size(), 3u);
    EXPECT_FALSE(push.GetState() & BST_PUSHED);
    push.EnableWindow(false);
    // A disabled button ignores a click made from code as well.
    push.Click();
    EXPECT_EQ(form_.clicked.size(), 3u);
}

class SelfDrawn : public Button {
public:
    int draws = 0;

protected:
    void DrawItem(DRAWITEMSTRUCT* dis) override {
        ++draws;
        dis->hDC->FillSolidRect(dis->rcItem, RGB(0, 128, 0));
    }
};

TEST_F(ButtonTest, OwnerDrawGoesToTheParentThenToTheButton) {
    SelfDrawn b;
    ASSERT_TRUE(MakeButton(b, 21, BS_OWNERDRAW, 0));
    // Focus is set before the paint, so that the itemState it sends carries ODS_FOCUS.
    b.SetFocus();
    b.UpdateWindow();
    ASSERT_EQ(form_.drawn.size(), 1u);
    EXPECT_EQ(form_.drawn[0].CtlType, ODT_BUTTON);
    EXPECT_EQ(form_.drawn[0].CtlID, 21u);
    EXPECT_TRUE(form_.drawn[0].itemState & ODS_FOCUS);
    EXPECT_EQ(form_.drawn[0].rcItem, b.GetClientRect());
    EXPECT_EQ(b.draws, 0);

    form_.drawOwner = false;
    b.Invalidate();
    b.UpdateWindow();
    EXPECT_EQ(b.draws, 1);
    // The pixel shows that the fill through hDC reached the button's own picture.
    EXPECT_EQ(ColorAt(*b.GetPicture(), POINT{3, 3}, 0), RGB(0, 128, 0));
}

}  // namespace
