// The small shared controls: the coloured 3-D button, the colour picker, the colour swatch and
// the off-screen DC, read through what they draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "shell/controls/ColorEdit.h"
#include "shell/controls/ColorPickerCombo.h"
#include "shell/controls/MemDC.h"
#include "shell/controls/ThreeDButton.h"

namespace {

// A COLORREF keeps red in its lowest byte, so kRed is 0x0000FF and kNavy is 0x800000.
constexpr pf::COLORREF kRed = pf::RGB(255, 0, 0);
constexpr pf::COLORREF kNavy = pf::RGB(0, 0, 128);

std::vector<const pf::TextCmd*> Texts(const pf::DisplayList& list, const std::string& text) {
    return pf::FindText(list, text);
}

// Gives each test a visible top-level parent for its child controls. The controls are locals of
// the test bodies, so they are destroyed before TearDown destroys the parent. The loop is declared
// first and therefore outlives the parent window.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(0, 0, 400, 300), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
    }
    void TearDown() override { parent_.DestroyWindow(); }
    pf::MessageLoop loop_;
    pf::Wnd parent_;
};

TEST_F(ControlsTest, ButtonFaceFrameAndTextFollowItsState) {
    C3dButton button;
    ASSERT_TRUE(button.Create(&parent_, pf::MakeRect(10, 10, 80, 24), 1053,
                              pf::WS_CHILD | pf::WS_VISIBLE | pf::BS_OWNERDRAW, "買い"));
    // The text colour comes first and the face colour second, as the table below expects.
    button.SetColors(kNavy, kRed);
    const pf::RECT rc = pf::MakeRect(0, 0, 80, 24);
    const pf::COLORREF darkShadow = pf::GetSysColor(pf::COLOR_3DDKSHADOW);
    const pf::COLORREF highlight = pf::GetSysColor(pf::COLOR_BTNHIGHLIGHT);

    // One row per owner-draw state. An offset applies to both x and y, so -1 means one pixel left
    // and up of centre. The disabled row has two texts in drawing order: white at +1, then grey at
    // -1 on top, which gives the engraved look.
    struct Case {
        const char* name;
        pf::UINT state;
        pf::COLORREF face;
        std::vector<std::pair<pf::COLORREF, int>> texts;   // colour and offset of each text, in order
        pf::COLORREF corner;                                 // pixel (0, 0)
        pf::COLORREF topEdgeInside;                          // pixel (5, 1)
        bool focusRect;
    } const cases[] = {
        {"raised", 0, kRed, {{kNavy, -1}}, highlight, pf::GetSysColor(pf::COLOR_3DLIGHT), false},
        {"pressed", pf::ODS_SELECTED, kRed, {{kNavy, +1}}, darkShadow, pf::GetSysColor(pf::COLOR_BTNSHADOW), false},
        {"focused", pf::ODS_FOCUS, kRed, {{kNavy, -1}}, pf::RGB(0, 0, 0), highlight, true},
        {"default", pf::ODS_DEFAULT, kRed, {{kNavy, -1}}, pf::RGB(0, 0, 0), highlight, false},
        {"disabled", pf::ODS_DISABLED, pf::GetSysColor(pf::COLOR_BTNFACE),
         {{pf::RGB(255, 255, 255), +1}, {pf::RGB(128, 128, 128), -1}}, highlight, pf::GetSysColor(pf::COLOR_3DLIGHT), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // DrawButton gets the state bits directly, so the button's window state and the message
        // loop play no part here. A fresh recording per case keeps the commands of one state out
        // of the next.
        pf::RecordingDC dc(80, 24);
        button.DrawButton(dc, rc, c.state, "買い");
        // ColorAt returns its last argument where nothing was painted. 0xABCDEF is an unlikely
        // colour, so a missing fill cannot pass for black or white.
        EXPECT_EQ(pf::ColorAt(dc.List(), pf::POINT{40, 12}, 0xABCDEF), c.face);
        EXPECT_EQ(pf::ColorAt(dc.List(), pf::POINT{0, 0}, 0xABCDEF), c.corner);
        EXPECT_EQ(pf::ColorAt(dc.List(), pf::POINT{5, 1}, 0xABCDEF), c.topEdgeInside);
        const auto texts = Texts(dc.List(), "買い");
        ASSERT_EQ(texts.size(), c.texts.size());
        // The offsets are relative to the centred position of an undisturbed text.
        pf::RecordingDC plain(80, 24);
        // DrawText takes a pointer to its rectangle, so it works on a copy of the const rc.
        pf::RECT r = rc;
        plain.DrawText("買い", &r, pf::DT_CENTER | pf::DT_VCENTER | pf::DT_SINGLELINE);
        const pf::RECT centred = pf::FindText(plain.List(), "買い").at(0)->box;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i]->color, c.texts[i].first);
            EXPECT_EQ(texts[i]->bkMode, pf::TRANSPARENT);
            // Comparing with a plainly centred text keeps the check independent of font metrics.
            // Between raised and pressed the caption moves from -1 to +1, two pixels down and to
            // the right.
            EXPECT_EQ(texts[i]->box.left - centred.left, c.texts[i].second);
            EXPECT_EQ(texts[i]->box.top - centred.top, c.texts[i].second);
        }
        int focusRects = 0;
        for (const pf::Command& cmd : dc.List().commands)
            if (const auto* f = std::get_if<pf::FocusRectCmd>(&cmd)) {
                ++focusRects;
                // Four pixels in from every side: for the 80 by 24 button this is (4, 4, 76, 20).
                EXPECT_EQ(f->rc, rc.Inflated(-4, -4));
            }
        EXPECT_EQ(focusRects, c.focusRect ? 1 : 0);
    }
}

TEST_F(ControlsTest, ADisabledButtonPaintsOnTheSystemFaceWhateverItsColours) {
    C3dButton button;
    ASSERT_TRUE(button.Create(&parent_, pf::MakeRect(10, 10, 80, 24), 1054,
                              pf::WS_CHILD | pf::WS_VISIBLE | pf::BS_OWNERDRAW, "売り"));
    button.SetColors(kNavy, kRed);
    EXPECT_EQ(button.GetDisabledFaceColor(), pf::GetSysColor(pf::COLOR_BTNFACE));
    // Here the disabled state comes from the window itself, unlike the previous test, which passes
    // the state to DrawButton. The picture is read after the pending messages are pumped and the
    // window is updated.
    button.EnableWindow(false);
    loop_.PumpPending();
    button.UpdateWindow();
    const auto picture = button.GetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pf::ColorAt(*picture, pf::POINT{40, 12}, 0), pf::GetSysColor(pf::COLOR_BTNFACE));
    const auto texts = pf::FindText(*picture, "売り");
    ASSERT_EQ(texts.size(), 2u);
    // Index 1 is the grey text drawn last, over the white one.
    EXPECT_EQ(texts[1]->color, pf::RGB(128, 128, 128));

    // A long caption is drawn cut to 511 characters.
    button.EnableWindow(true);
    // The button has to be enabled again first, because a disabled one draws its caption twice and
    // the single-match check below would fail. Of the 600 characters, 511 remain.
    button.SetWindowText(std::string(600, 'x'));
    loop_.PumpPending();
    button.Invalidate();
    button.UpdateWindow();
    const auto all = pf::FindText(*button.GetPicture(), "xxx");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->text.size(), 511u);
}

TEST_F(ControlsTest, ColorPickerHoldsTheSixteenSwatches) {
    CColorPickerCombo combo;
    ASSERT_TRUE(combo.Create(&parent_, pf::MakeRect(10, 50, 120, 200), 1200,
                             pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST | pf::CBS_OWNERDRAWFIXED));
    EXPECT_EQ(combo.GetCount(), 16);
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(combo.GetSelectedColor(), pf::RGB(0, 0, 0));
    combo.SetCurSel(9);
    EXPECT_EQ(combo.GetSelectedColor(), pf::RGB(255, 0, 0));   // 0x0000FF: red in the lowest byte
    // Selecting by value finds the matching entry: 0xBEEDFF is red 255, green 237, blue 190, at
    // index 14.
    EXPECT_TRUE(combo.SelectColor(0xBEEDFF));
    EXPECT_EQ(combo.GetCurSel(), 14);
    // An unknown colour is refused and leaves the selection where it was.
    EXPECT_FALSE(combo.SelectColor(0x123456));
    EXPECT_EQ(combo.GetCurSel(), 14);
    // Indexes on either side of 0 to 15 give 0, which is also the black of entry 0, so the result
    // alone does not tell a bad index from black.
    EXPECT_EQ(CColorPickerCombo::ColorAt(-1), 0u);
    EXPECT_EQ(CColorPickerCombo::ColorAt(16), 0u);

    pf::RecordingDC dc(120, 20);
    const pf::RECT item = pf::MakeRect(0, 0, 120, 16);
    // Entry 12 is drawn with its last argument true, for which a focus rectangle is expected too.
    // The item is 16 high on a DC of 20.
    combo.DrawColorItem(dc, 12, item, true);
    EXPECT_EQ(pf::ColorAt(dc.List(), pf::POINT{60, 8}, 0xFFFFFF), 0xFF8000u);
    EXPECT_EQ(pf::ColorAt(dc.List(), pf::POINT{0, 0}, 0xFFFFFF), 0u);      // black frame
    // Both the fallback and the expected value are white, so the gap may be painted white or left
    // untouched.
    EXPECT_EQ(pf::ColorAt(dc.List(), pf::POINT{1, 1}, 0xFFFFFF), 0xFFFFFFu);  // gap between frame and swatch
    bool focus = false;
    for (const pf::Command& c : dc.List().commands)
        if (const auto* f = std::get_if<pf::FocusRectCmd>(&c)) focus = f->rc == item.Inflated(-2, -2);
    EXPECT_TRUE(focus);
}

TEST_F(ControlsTest, ColorEditShowsOnlyItsColour) {
    CColorEdit edit;
    ASSERT_TRUE(edit.Create(&parent_, pf::MakeRect(10, 100, 60, 20), 1300, pf::WS_CHILD | pf::WS_VISIBLE));
    // A new swatch is green with black text. SetColor then sets background and text to the same
    // colour, which makes the caption set below invisible.
    EXPECT_EQ(edit.GetColor(), pf::RGB(0, 255, 0));
    EXPECT_EQ(edit.GetBkColor(), pf::RGB(0, 255, 0));
    EXPECT_EQ(edit.GetTextColor(), pf::RGB(0, 0, 0));
    edit.SetWindowText("text");
    edit.SetColor(kRed);
    EXPECT_EQ(edit.GetBkColor(), kRed);
    EXPECT_EQ(edit.GetTextColor(), kRed);
    const auto picture = edit.GetPicture();   // painted at once on its own thread
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pf::ColorAt(*picture, pf::POINT{30, 10}, 0), kRed);
    // The loop also passes when no text was drawn at all; what matters is that any text there has
    // the swatch colour.
    for (const pf::TextCmd* t : pf::FindText(*picture)) EXPECT_EQ(t->color, kRed);
    // Its owner answers no colour request: the swatch answers its own, so a presenter that asks
    // for the control's colours shows the swatch colour, not a white field.
    EXPECT_EQ(edit.GetCtlBkColor(), kRed);
}

// A target that prints: the off-screen copy must not be used.
class PrinterDC : public pf::RecordingDC {
public:
    using pf::RecordingDC::RecordingDC;
    bool IsPrinting() const override { return true; }
};

TEST(MemDC, DrawsOffScreenInTheTargetsCoordinatesAndCopiesAtTheEnd) {
    pf::RecordingDC target(200, 100);
    // The clip box becomes the area of the off-screen DC, so it has to be set before the CMemDC is
    // constructed.
    target.IntersectClipRect(20, 10, 120, 60);
    {
        // The inner scope matters: the destructor of mem does the copy, so the target is still
        // empty inside the braces and filled after them.
        CMemDC mem(&target);
        EXPECT_TRUE(mem.IsMemDC());
        EXPECT_EQ(mem.GetArea(), (pf::RECT{20, 10, 120, 60}));
        mem->FillSolidRect(pf::RECT{0, 0, 200, 100}, kNavy);
        mem->FillSolidRect(pf::RECT{30, 20, 40, 30}, kRed);
        EXPECT_TRUE(target.List().commands.empty());   // nothing reaches the target before the end
    }
    ASSERT_FALSE(target.List().commands.empty());
    // The point lies in the red rectangle at the same coordinates used for drawing, so the area's
    // origin (20, 10) has not shifted the picture.
    EXPECT_EQ(pf::ColorAt(target.List(), pf::POINT{35, 25}, 0), kRed);
    EXPECT_EQ(pf::ColorAt(target.List(), pf::POINT{25, 15}, 0), kNavy);
    // The navy fill covered the whole 200 by 100, yet (5, 5) and (150, 80) stay unpainted because
    // the copy is limited to the area.
    EXPECT_EQ(pf::ColorAt(target.List(), pf::POINT{5, 5}, 0xFFFFFF), 0xFFFFFFu);   // outside the area
    EXPECT_EQ(pf::ColorAt(target.List(), pf::POINT{150, 80}, 0xFFFFFF), 0xFFFFFFu);
}

TEST(MemDC, APrintingTargetIsDrawnDirectly) {
    PrinterDC printer(200, 100);
    CMemDC mem(&printer);
    EXPECT_FALSE(mem.IsMemDC());
    mem->FillSolidRect(pf::RECT{30, 20, 40, 30}, kRed);
    // Read while mem is still alive, which shows that drawing reaches a printing target without
    // waiting for the destructor.
    EXPECT_EQ(pf::ColorAt(printer.List(), pf::POINT{35, 25}, 0), kRed);
}

}  // namespace
