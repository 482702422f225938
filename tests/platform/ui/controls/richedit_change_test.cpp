/*
 * Checks the hook that RichEditCtrl calls before it changes its text or formats, along with the
 * clipboard commands and format spans. MakeRich installs a hook that adds each announced change to
 * seen_ and then answers by refuseAll_, so a test can compare the log and switch to refusing at
 * any point. Clipboard commands go through two virtual functions, which ClipRich overrides to keep
 * the text in a member.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ControlsTestUtil.h"
#include "platform/ui/controls/RichEditCtrl.h"

using namespace pf;
using ctltest::ControlsTest;

namespace {

// A rich edit with a clipboard of its own (the real one lives above the controls).
class ClipRich : public RichEditCtrl {
public:
    // Has no value until the first copy, which is not the same as a copied empty text.
    std::optional<std::string> clip;

protected:
    bool PutClipboardText(std::string_view t) override {
        clip = std::string(t);
        return true;
    }
    std::optional<std::string> GetClipboardText() override { return clip; }
};

class RichChangeTest : public ControlsTest {
protected:
    template <class R>
    void MakeRich(R& r) {
        ASSERT_TRUE(Make(r, parent_, MakeRect(0, 0, 300, 200), 850, ES_MULTILINE));
        r.SetFocus();
        // The change is logged before the answer, so refused ones are in seen_ too. The hook holds
        // this, which is valid because the fixture outlives the controls, locals of the tests.
        r.SetBeforeChangeHook([this](const RichChangeInfo& c) {
            seen_.push_back(c);
            return !refuseAll_;
        });
    }
    static CHARFORMAT Red() {
        CHARFORMAT cf;
        cf.dwMask = CFM_COLOR;
        cf.crTextColor = RGB(255, 0, 0);
        return cf;
    }
    std::vector<RichChangeInfo> seen_;
    bool refuseAll_ = false;
};

TEST_F(RichChangeTest, EachChangeIsAnnouncedWithItsKindAndRange) {
    RichEditCtrl r;
    MakeRich(r);
    in_.TypeText("ab");                 // Char [0,0), Char [1,1)
    in_.PressKey(VK_BACK);              // [1,2)
    in_.PressKey(VK_HOME);              // moves only
    in_.PressKey(VK_DELETE);            // [0,1)
    in_.PressKey(VK_RETURN);            // Char [0,0)
    // Return put in a line break of two positions, so this selects it whole.
    r.SetSel(0, 2);
    r.ReplaceSel("xy");                 // [0,2)
    r.SetCharFormat(0, 1, Red());       // [0,1)
    // Undo takes back just the colour but is announced as Other over all of "xy".
    r.Undo();                           // the whole text
    const struct {
        RichChange kind;
        int start, end;
    } want[] = {{RichChange::Char, 0, 0},       {RichChange::Char, 1, 1},  {RichChange::KeyBackspace, 1, 2},
                {RichChange::KeyDelete, 0, 1},  {RichChange::Char, 0, 0},  {RichChange::ReplaceSel, 0, 2},
                {RichChange::CharFormat, 0, 1}, {RichChange::Other, 0, 2}};
    ASSERT_EQ(seen_.size(), std::size(want));
    for (size_t i = 0; i < seen_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen_[i].kind, want[i].kind);
        EXPECT_EQ(seen_[i].start, want[i].start);
        EXPECT_EQ(seen_[i].end, want[i].end);
    }

    // A refused change does not happen and leaves no undo step.
    r.SetWindowText("keep");
    r.EmptyUndoBuffer();
    // The switch comes after the set-up, which has to go through. With the caret at the end
    // Backspace has a letter it could delete, and CFE_AUTOCOLOR still being set shows that no red
    // was applied.
    refuseAll_ = true;
    r.SetSel(4, 4);
    in_.TypeText("x");
    in_.PressKey(VK_BACK);
    r.ReplaceSel("y");
    EXPECT_FALSE(r.SetCharFormat(0, 4, Red()));
    EXPECT_EQ(r.GetWindowText(), "keep");
    EXPECT_EQ(r.GetCharFormatAt(0).dwEffects & CFE_AUTOCOLOR, CFE_AUTOCOLOR);
    EXPECT_FALSE(r.CanUndo());
}

TEST_F(RichChangeTest, ClipboardCommandsNeedAClipboard) {
    // Without one they change nothing, as before.
    RichEditCtrl plain;
    MakeRich(plain);
    plain.SetWindowText("abc");
    plain.SetSel(0, 2);
    in_.PressKey('X', MOD_CONTROL);
    in_.PressKey('V', MOD_CONTROL);
    EXPECT_EQ(plain.GetWindowText(), "abc");
    plain.DestroyWindow();

    ClipRich r;
    MakeRich(r);
    r.SetWindowText("abc");
    r.SetSel(0, 2);
    in_.PressKey('C', MOD_CONTROL);
    EXPECT_EQ(r.clip, "ab");
    r.SendMessage(WM_CUT, 0, 0);
    EXPECT_EQ(r.GetWindowText(), "c");
    r.SetSel(1, 1);
    in_.PressKey('V', MOD_CONTROL);
    EXPECT_EQ(r.GetWindowText(), "cab");
    EXPECT_TRUE(r.Undo());
    EXPECT_EQ(r.GetWindowText(), "c");
    // Undo made the last entry and the paste the one before. The check keeps the unsigned size() -
    // 2 from wrapping round.
    ASSERT_GE(seen_.size(), 2u);
    EXPECT_EQ(seen_[seen_.size() - 2].kind, RichChange::Paste);

    // A refused paste inserts nothing.
    refuseAll_ = true;
    r.SendMessage(WM_PASTE, 0, 0);
    EXPECT_EQ(r.GetWindowText(), "c");
}

TEST_F(RichChangeTest, FormatSpansApplyInOnePassAndSkipWhatAlreadyLooksSo) {
    RichEditCtrl r;
    MakeRich(r);
    r.SetWindowText("abcdef");
    r.EmptyUndoBuffer();
    CHARFORMAT bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    // The spans lie end to end from position 1: red on [1,3), bold on [3,4), and red on [4,13) cut
    // to [4,6). "a" stays plain, and all three together make one undo step.
    ASSERT_TRUE(r.SetCharFormatSpans(1, {{2, Red()}, {1, bold}, {9, Red()}}));   // the last span is cut
    const auto runs = r.GetFormattedRuns();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].first, "a");
    EXPECT_EQ(runs[1].first, "bc");
    EXPECT_EQ(runs[1].second.crTextColor, RGB(255, 0, 0));
    EXPECT_EQ(runs[2].first, "d");
    EXPECT_EQ(runs[2].second.dwEffects & CFE_BOLD, CFE_BOLD);
    EXPECT_EQ(runs[3].first, "ef");
    EXPECT_EQ(r.GetUndoDepth(), 1);
    // The same again changes nothing and records nothing.
    EXPECT_FALSE(r.SetCharFormatSpans(1, {{2, Red()}, {1, bold}, {2, Red()}}));
    EXPECT_EQ(r.GetUndoDepth(), 1);
    EXPECT_FALSE(r.SetCharFormatSpans(6, {{3, bold}}));   // past the end
}

}  // namespace
