/*
 * Types, clicks and calls into edit and static controls, then checks the text, caret, selection
 * and painted picture along with what the parent hears. Keystrokes go to the window with the
 * focus, so an edit is focused before anything is typed, and that alone already sends one
 * notification. Where exact counts matter, the notes are cleared or that first entry is allowed
 * for. Painted output is checked by forcing a repaint and searching the resulting picture for
 * text.
 */
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/DisplayList.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"

using namespace pf;
using ctltest::ControlsTest;

namespace {

class EditTest : public ControlsTest {
protected:
    // Creates the shared edit and gives it the focus, so a test can type at once; the EN_SETFOCUS
    // this causes is the first entry in the parent's notes.
    bool MakeEdit(DWORD style = ES_AUTOHSCROLL) {
        if (!Make(edit_, parent_, MakeRect(10, 10, 200, 22), 100, style)) return false;
        edit_.SetFocus();
        return true;
    }
    Edit edit_;
};

TEST_F(EditTest, TypingEditsAtTheCaretWithKeysAndNotifies) {
    ASSERT_TRUE(MakeEdit());
    EXPECT_EQ(parent_.Count(WM_COMMAND, EN_SETFOCUS), 1);
    in_.TypeText("abc");
    EXPECT_EQ(edit_.GetWindowText(), "abc");
    EXPECT_EQ(parent_.Count(WM_COMMAND, EN_CHANGE), 3);
    EXPECT_EQ(parent_.Count(WM_COMMAND, EN_UPDATE), 3);
    // EN_UPDATE comes before its EN_CHANGE.
    EXPECT_EQ(parent_.Codes(WM_COMMAND)[1], EN_UPDATE);

    // Two steps left from the end of "abc" put the caret at 1, before the b. Backspace then
    // removes the X before the caret, and Delete the b after it.
    in_.PressKey(VK_LEFT);
    in_.PressKey(VK_LEFT);
    in_.TypeText("X");
    EXPECT_EQ(edit_.GetWindowText(), "aXbc");
    in_.PressKey(VK_BACK);
    EXPECT_EQ(edit_.GetWindowText(), "abc");
    in_.PressKey(VK_DELETE);
    EXPECT_EQ(edit_.GetWindowText(), "ac");
    in_.PressKey(VK_END);
    // Selects backwards from 2 to 0, yet GetSel reports the smaller position first. The typing
    // that follows replaces this selection.
    in_.PressKey(VK_HOME, MOD_SHIFT);
    int s = -1, e = -1;
    edit_.GetSel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 2);
    in_.TypeText("株価");
    EXPECT_EQ(edit_.GetWindowText(), "株価");
    EXPECT_EQ(edit_.GetCaretPos(), 2);   // characters, not bytes
    // One press removes one whole character, however many bytes it takes.
    in_.PressKey(VK_BACK);
    EXPECT_EQ(edit_.GetWindowText(), "株");
    EXPECT_TRUE(edit_.GetModify());

    parent_.SetFocus();
    EXPECT_EQ(parent_.Count(WM_COMMAND, EN_KILLFOCUS), 1);
}

// One row of the table: `name` labels a failure, and a `limit` of 0 means that no limit is set.
struct StyleCase {
    const char* name;
    DWORD style;
    UINT limit;
    const char* typed;
    const char* expected;
};

TEST_F(EditTest, StylesFilterWhatIsTyped) {
    const StyleCase cases[] = {
        {"upper", ES_UPPERCASE, 0, "abC1", "ABC1"},
        {"lower", ES_LOWERCASE, 0, "AbC", "abc"},
        {"number", ES_NUMBER, 0, "1a2-3", "123"},
        {"readonly", ES_READONLY, 0, "abc", ""},
        {"limit", 0, 3, "abcdef", "abc"},
        {"limit kanji", 0, 2, "日本株", "日本"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh control for each case, so no text, style or limit carries over from the one
        // before.
        Edit e;
        ASSERT_TRUE(Make(e, parent_, MakeRect(0, 40, 100, 20), 200, c.style));
        if (c.limit) e.SetLimitText(c.limit);
        e.SetFocus();
        // Drops the focus notification and the notes of earlier cases; otherwise an EN_MAXTEXT
        // from the first limit case would satisfy the second.
        parent_.notes.clear();
        in_.TypeText(c.typed);
        EXPECT_EQ(e.GetWindowText(), c.expected);
        // "abcdef" with a limit of 3 has characters left over, which must be reported; the check
        // asks for at least one report, not one per character.
        if (c.limit) {
            EXPECT_GT(parent_.Count(WM_COMMAND, EN_MAXTEXT), 0);
        }
        // The next case reuses the same id and rectangle, so this window goes first.
        e.DestroyWindow();
    }
}

TEST_F(EditTest, MultiLineTakesEnterAndMovesByLine) {
    ASSERT_TRUE(MakeEdit(ES_MULTILINE | ES_WANTRETURN));
    in_.TypeText("ab");
    in_.PressKey(VK_RETURN);
    in_.TypeText("cd");
    EXPECT_EQ(edit_.GetWindowText(), "ab\r\ncd");
    EXPECT_EQ(edit_.GetLineCount(), 2);
    // The caret moves from the end of "cd" to the same column in "ab", also its end, so the X
    // lands before the line break.
    in_.PressKey(VK_UP);
    in_.TypeText("X");
    EXPECT_EQ(edit_.GetWindowText(), "abX\r\ncd");
    // Backspace at the start of a line removes the whole line break.
    in_.PressKey(VK_DOWN);
    // Home matters here: Down leaves the caret at the column it came from, and the break is
    // removed just from the start of the line.
    in_.PressKey(VK_HOME);
    in_.PressKey(VK_BACK);
    EXPECT_EQ(edit_.GetWindowText(), "abXcd");
}

TEST_F(EditTest, PasswordTextIsNeverShownPlain) {
    ASSERT_TRUE(MakeEdit(ES_PASSWORD));
    in_.TypeText("s3cret");
    EXPECT_EQ(edit_.GetWindowText(), "s3cret");   // the program reads it
    EXPECT_EQ(edit_.GetDisplayText(), "******");
    // Paints now, so that there is a picture to search.
    edit_.UpdateWindow();
    auto pic = edit_.GetPicture();
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(FindText(*pic, "s3cret").empty());
    EXPECT_FALSE(FindText(*pic, "******").empty());
}

TEST_F(EditTest, ProgramChangesNotifyOnlyWhenTheTextChanges) {
    ASSERT_TRUE(MakeEdit());
    parent_.notes.clear();
    edit_.SetWindowText("100");
    EXPECT_EQ(parent_.Count(WM_COMMAND, EN_CHANGE), 1);
    // Setting the text it already has is no change, so the count stays at 1.
    edit_.SetWindowText("100");
    EXPECT_EQ(parent_.Count(WM_COMMAND, EN_CHANGE), 1);
    EXPECT_FALSE(edit_.GetModify());
    // Selects the middle character of "100"; replacing it with "23" gives "1" + "23" + "0". The
    // `true` makes the step undoable, which the Undo below needs.
    edit_.SetSel(1, 2);
    edit_.ReplaceSel("23", true);
    EXPECT_EQ(edit_.GetWindowText(), "1230");
    EXPECT_EQ(parent_.Count(WM_COMMAND, EN_CHANGE), 2);
    EXPECT_TRUE(edit_.Undo());
    EXPECT_EQ(edit_.GetWindowText(), "100");
    // Through messages, as dialog code does.
    edit_.SendMessage(EM_SETSEL, 0, -1);
    // An end of -1 selects up to the end of the text. The packed result holds the start, 0, in the
    // low word and the end, 3, in the high word.
    EXPECT_EQ(edit_.GetSel(), static_cast<DWORD>(MAKELPARAM(0, 3)));
}

TEST_F(EditTest, ClickPlacesTheCaret) {
    ASSERT_TRUE(MakeEdit());
    edit_.SetWindowText("abcdef");
    // The default GUI font is 6 pixels a character; text starts 2 pixels in.
    in_.Click(&edit_, POINT{2 + 6 * 3 + 1, 5});
    // The click is at x = 21, which is 19 pixels into the text; three characters take 18, so the
    // caret goes before the d.
    EXPECT_EQ(edit_.GetCaretPos(), 3);
}

TEST_F(EditTest, StaticNotifiesClicksOnlyWithNotifyAndTakesParentColours) {
    Static plain, notify;
    ASSERT_TRUE(Make(plain, parent_, MakeRect(0, 0, 80, 20), 301, SS_LEFT, "plain"));
    ASSERT_TRUE(Make(notify, parent_, MakeRect(0, 30, 80, 20), 302, SS_CENTER | SS_NOTIFY, "銘柄"));
    in_.Click(&plain, POINT{5, 5});
    in_.Click(&notify, POINT{5, 5});
    ASSERT_EQ(parent_.Count(WM_COMMAND, STN_CLICKED), 1);
    EXPECT_EQ(parent_.notes.back().id, 302u);

    const COLORREF red = RGB(255, 0, 0);
    // The message's WPARAM carries the DC the control will draw with, so a colour set on it here
    // shows up in the control's text. Other messages get -1.
    parent_.onOther = [&](UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m != WM_CTLCOLORSTATIC) return -1;
        reinterpret_cast<DC*>(w)->SetTextColor(red);
        return 0;
    };
    // Repaints after the handler is in place, so that the parent is asked for the colour.
    notify.Invalidate();
    notify.UpdateWindow();
    EXPECT_EQ(notify.GetCtlTextColor(), red);
    auto texts = FindText(*notify.GetPicture(), "銘柄");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->color, red);
    EXPECT_EQ(plain.GetAlignment(), SS_LEFT);
    EXPECT_EQ(notify.GetAlignment(), SS_CENTER);
}

}  // namespace
