#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hotkeys/ScriptEditCtrl.h"
#include "platform/ui/doc/DragDrop.h"
#include "tests/platform/ui/controls/ControlsTestUtil.h"

using namespace pf;

namespace {

// A run's class by its look: K keyword blue, C constant bold, G comment green, M number or
// string magenta, P black (plain, function, object member); ? a format no class has.
char LookOf(const CHARFORMAT& cf) {
    if (cf.dwEffects & CFE_AUTOCOLOR) return '?';
    const bool bold = (cf.dwEffects & CFE_BOLD) != 0;
    if (cf.crTextColor == RGB(0, 0, 255) && !bold) return 'K';
    if (cf.crTextColor == RGB(0, 128, 0) && !bold) return 'G';
    if (cf.crTextColor == RGB(255, 0, 255) && !bold) return 'M';
    if (cf.crTextColor == RGB(0, 0, 0)) return bold ? 'C' : 'P';
    return '?';
}

// "{text}L" per run.
std::string Runs(const RichEditCtrl& r) {
    std::string out;
    for (const auto& [text, cf] : r.GetFormattedRuns()) out += "{" + text + "}" + LookOf(cf);
    return out;
}

char ClassLetter(ScriptTokenClass c) {
    switch (c) {
        case ScriptTokenClass::Comment: return 'G';
        case ScriptTokenClass::Number: return 'N';
        case ScriptTokenClass::String: return 'S';
        case ScriptTokenClass::Keyword: return 'K';
        case ScriptTokenClass::Constant: return 'C';
        case ScriptTokenClass::Function: return 'F';
        case ScriptTokenClass::ObjectMember: return 'O';
        case ScriptTokenClass::Plain: return 'P';
    }
    return '?';
}

class ScriptEditTest : public ctltest::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        ASSERT_TRUE(Make(edit_, parent_, MakeRect(0, 0, 300, 200), 1002, ES_MULTILINE));
        InstallHotkeyScriptSetup(edit_);
        edit_.SetFocus();
        Clipboard::Empty();
    }
    // Token classes with their [start, end) in characters, e.g. "F0-6 N7-8".
    std::string Tokens(const std::string& text) {
        std::vector<ScriptToken> tokens;
        std::vector<ScriptRewrite> rewrites;
        edit_.Scan(text, tokens, rewrites);
        std::string out;
        for (const ScriptToken& t : tokens)
            out += (out.empty() ? "" : " ") + std::string(1, ClassLetter(t.cls)) + std::to_string(t.start) + "-" +
                   std::to_string(t.end);
        return out;
    }
    CScriptEditCtrl edit_;
};

struct ColourCase {
    const char* text;
    const char* shown;    // the text after colouring (auto-case)
    const char* runs;
    const char* tokens;
};

TEST_F(ScriptEditTest, TextsColourAsTheirTokens) {
    const ColourCase cases[] = {
        {"msgbox 1", "MsgBox 1", "{MsgBox }P{1}M", "F0-6 N7-8"},
        {"DIM x", "Dim x", "{Dim}K{ x}P", "K0-3"},
        {"rem hi DIM\r\nx = 1", "Rem hi DIM\r\nx = 1", "{Rem hi DIM}G{\r\nx = }P{1}M", "G0-10 N16-17"},
        {"x ' note DIM\r\ndim", "x ' note DIM\r\nDim", "{x }P{' note DIM}G{\r\n}P{Dim}K", "G2-12 K14-17"},
        {"s = \"abc dim\r\ntrue", "s = \"abc dim\r\nTrue", "{s = }P{\"abc dim}M{\r\n}P{True}C", "S4-12 C14-18"},
        {"\"a\"\"b\"", "\"a\"\"b\"", "{\"a\"\"b\"}M", "S0-3 S3-6"},
        {"1.5e3+x1", "1.5e3+x1", "{1.5e3}M{+x1}P", "N0-5"},
        {"1e+ 2.x 3E-2", "1e+ 2.x 3E-2", "{1}M{e+ }P{2.}M{x }P{3E-2}M", "N0-1 N4-6 N8-12"},
        {"remark = last", "remark = Last", "{remark = Last}P", "O9-13"},
        {"vbcrlf elseif", "vbCrLf ElseIF", "{vbCrLf}C{ }P{ElseIF}K", "C0-6 K7-13"},
        {"_a1 'c", "_a1 'c", "{_a1 }P{'c}G", "G4-6"},
        // Characters, not bytes: the Japanese text sits between tokens and rewrites.
        {"msgbox \"買い\" : dim 売り ' 注", "MsgBox \"買い\" : Dim 売り ' 注",
         "{MsgBox }P{\"買い\"}M{ : }P{Dim}K{ 売り }P{' 注}G", "F0-6 S7-11 K14-17 G21-24"},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.text);
        edit_.SetWindowText(c.text);   // setting the whole text colours it
        EXPECT_EQ(edit_.GetWindowText(), c.shown);
        EXPECT_EQ(Runs(edit_), c.runs);
        EXPECT_EQ(Tokens(c.shown), c.tokens);
    }
}

TEST_F(ScriptEditTest, WordListsAreLookedUpInOrderAndCase) {
    EXPECT_EQ(edit_.FindKeyword("DIM"), edit_.FindKeyword("dim"));
    EXPECT_EQ(edit_.FindKeyword("Call"), 0);
    EXPECT_LT(edit_.FindKeyword("Int"), 0);
    EXPECT_LT(edit_.FindFunction("Int"), 0);       // the list spells it "Int,"
    EXPECT_GE(edit_.FindFunction("getbidmmid"), 0);
    EXPECT_GE(edit_.FindObjectMember("HardToBorrow"), 0);
    EXPECT_LT(edit_.FindObjectMember("Hard"), 0);   // whole words only
    EXPECT_TRUE(edit_.IsStringDelimiter('"'));
    EXPECT_FALSE(edit_.IsStringDelimiter('\''));

    // Case sensitive: no rewrite, and only the list's spelling is found.
    edit_.SetCaseSensitive(true);
    EXPECT_LT(edit_.FindKeyword("dim"), 0);
    edit_.SetWindowText("dim Dim");
    EXPECT_EQ(edit_.GetWindowText(), "dim Dim");
    EXPECT_EQ(Runs(edit_), "{dim }P{Dim}K");
}

TEST_F(ScriptEditTest, TypingColoursTheTouchedLines) {
    in_.TypeText("x = \"ab");
    EXPECT_EQ(Runs(edit_), "{x = }P{\"ab}M");   // an open string runs to the line's end
    in_.TypeText("\" msgbox");
    EXPECT_EQ(edit_.GetWindowText(), "x = \"ab\" MsgBox");
    EXPECT_EQ(Runs(edit_), "{x = }P{\"ab\"}M{ MsgBox}P");

    // Enter inside a comment moves its tail to a line of its own, coloured there.
    edit_.SetWindowText("' a dim");
    edit_.SetSel(4, 4);
    in_.PressKey(VK_RETURN);
    EXPECT_EQ(edit_.GetWindowText(), "' a \r\nDim");
    EXPECT_EQ(Runs(edit_), "{' a }G{\r\n}P{Dim}K");

    // Backspace over a closing quote opens the string to the end of the line.
    edit_.SetWindowText("\"a\" dim\r\ndim");
    edit_.SetSel(3, 3);
    in_.PressKey(VK_BACK);
    EXPECT_EQ(Runs(edit_), "{\"a Dim}M{\r\n}P{Dim}K");
    // Delete joins a line to the comment above it.
    edit_.SetWindowText("'c\r\ndim");
    edit_.SetSel(2, 2);
    in_.PressKey(VK_DELETE);
    in_.PressKey(VK_DELETE);
    EXPECT_EQ(Runs(edit_), "{'cDim}G");
}

TEST_F(ScriptEditTest, UndoAfterTypingTakesBackTheTextNotTheColouring) {
    in_.TypeText("dim x");
    EXPECT_EQ(edit_.GetWindowText(), "Dim x");
    EXPECT_EQ(edit_.GetUndoDepth(), 5);   // one step per character, none for colours or case
    ASSERT_TRUE(edit_.Undo());
    EXPECT_EQ(edit_.GetWindowText(), "Dim ");
    EXPECT_EQ(Runs(edit_), "{Dim}K{ }P");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(edit_.Undo());
    EXPECT_EQ(edit_.GetWindowText(), "");
    EXPECT_FALSE(edit_.CanUndo());
}

TEST_F(ScriptEditTest, PastesArePlainAndColoured) {
    // Formatted content besides the text: only the text goes in.
    Clipboard::SetText(" msgbox 12");
    Clipboard::SetData(RegisterClipboardFormat("Rich Text Format"), {'{', '\\', 'r', 't', 'f', '}'});
    edit_.SetWindowText("True");
    edit_.SetSel(4, 4);   // typed text would take the bold of True
    in_.PressKey('V', MOD_CONTROL);
    EXPECT_EQ(edit_.GetWindowText(), "True MsgBox 12");
    EXPECT_EQ(Runs(edit_), "{True}C{ MsgBox }P{12}M");
    EXPECT_EQ(edit_.GetUndoDepth(), 2);   // setting the text, the paste
    edit_.Undo();
    EXPECT_EQ(edit_.GetWindowText(), "True");

    // Cut then paste moves a statement; WM_PASTE pastes the same way.
    edit_.SetWindowText("dim a\r\nx ");
    edit_.SetSel(0, 5);
    in_.PressKey('X', MOD_CONTROL);
    EXPECT_EQ(Clipboard::GetText().value_or(""), "Dim a");
    EXPECT_EQ(edit_.GetWindowText(), "\r\nx ");
    edit_.SetSel(-1, -1);
    edit_.SetSel(4, 4);
    edit_.SendMessage(WM_PASTE, 0, 0);
    EXPECT_EQ(edit_.GetWindowText(), "\r\nx Dim a");
    EXPECT_EQ(Runs(edit_), "{\r\nx }P{Dim}K{ a}P");
}

TEST_F(ScriptEditTest, TabWritesATabOutsideTheUndoHistory) {
    edit_.SetWindowText("x");
    edit_.SetSel(1, 1);
    const int depth = edit_.GetUndoDepth();
    in_.PressKey(VK_TAB);
    EXPECT_EQ(edit_.GetWindowText(), "x\t");
    EXPECT_EQ(edit_.GetUndoDepth(), depth);
    EXPECT_EQ(GetFocus(), &edit_);   // the dialog does not take Tab as a move
    in_.PressKey(VK_TAB, MOD_CONTROL);
    EXPECT_EQ(edit_.GetWindowText(), "x\t");
}

TEST_F(ScriptEditTest, ColouringKeepsTheSelectionAndTheOwnerHearsOfChanges) {
    edit_.SetWindowText("dim a\r\nb");
    edit_.SetSel(2, 7);
    edit_.ColorizeAll();
    int s, e;
    edit_.GetSel(s, e);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 7);
    parent_.notes.clear();
    in_.TypeText("c");
    EXPECT_GE(parent_.Count(WM_COMMAND, EN_CHANGE), 1);
    // The default format is the fixed-pitch face.
    CHARFORMAT cf;
    edit_.GetDefaultCharFormat(cf);
    EXPECT_EQ(cf.szFaceName, "Courier New");
    EXPECT_EQ(cf.yHeight, 200);
}

}  // namespace
