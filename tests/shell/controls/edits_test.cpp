// Price, shares and symbol edits: the keys they report, the symbol keys they hand over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/OrderEdits.h"
#include "shell/controls/SymbolEdit.h"

namespace {

using pf::UINT;

// One private message as it reached the parent. Both parameters are kept because the key reports
// carry the sending field's tag in wParam and must have 0 in lParam.
struct Posted {
    UINT message;
    pf::WPARAM wParam;
    pf::LPARAM lParam;
};

class Parent : public pf::Wnd {
public:
    std::vector<Posted> user;
    pf::LRESULT WindowProc(UINT m, pf::WPARAM w, pf::LPARAM l) override {
        if (m >= pf::WM_USER && m < pf::WM_APP) user.push_back({m, w, l});
        return pf::Wnd::WindowProc(m, w, l);
    }
};

// Stands in for the data window behind a symbol edit. It records each symbol handed over and each
// cancel, and its answer decides whether the symbol is accepted.
class View : public CFormViewUpdateWnd {
public:
    struct Call {
        std::string key;
        int32_t type;
    };
    std::vector<Call> calls;
    int cancels = 0;
    // What SetSymbol returns: 1 accepts the symbol, and a test sets 0 to refuse it.
    int32_t answer = 1;
    int32_t SetSymbol(const char* key, int32_t type) override {
        // The key arrives as a bare pointer and is copied into a string here, so the record does
        // not depend on the caller's buffer.
        calls.push_back({key, type});
        return answer;
    }
    void CancelSymbolEntry() override { ++cancels; }
};

class EditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::ResetKeyboardState();
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(100, 100, 400, 300), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        parent_.SetActiveWindow();
    }
    void TearDown() override {
        // The hotkey table is set globally and one test points it at a local object. Clearing it
        // here also covers a test that ends early at a failed ASSERT.
        SetSymbolEditHotkeys(nullptr);
        parent_.DestroyWindow();
        pf::ResetKeyboardState();
    }
    // The row comes from the ID: 101 is placed at y = 40, 102 at 70 and 103 at 100, so fields of
    // one test do not overlap. Each new field takes the focus, so the one made last has it.
    template <class E>
    void Make(E& e, UINT id) {
        ASSERT_TRUE(e.Create(&parent_, pf::MakeRect(10, 10 + 30 * static_cast<int>(id % 5), 120, 22), id,
                             pf::WS_CHILD | pf::WS_VISIBLE));
        e.SetFocus();
    }
    // Types through the injector and not with SetWindowText, so the characters pass the field's
    // typing filter. The field is emptied first and must already have the focus.
    void Enter(pf::Edit& e, const std::string& text) {
        e.SetWindowText("");
        in_.TypeText(text);
        in_.PressKey(pf::VK_RETURN);
    }

    pf::MessageLoop loop_;
    Parent parent_;
    pf::InputInjector in_;
};

TEST_F(EditsTest, PriceAndSharesReportReleasedKeysWithTheirTag) {
    // In the arrow cases below, Ctrl adds 10 to the plain message and Shift adds 14: Up is 790,
    // 800 or 804. The Ctrl cases on the number pad form two runs, 822 plus the digit for 1 and 3,
    // and 828 plus the digit for 4 and 9.
    struct Case {
        UINT vk;
        UINT mods;
        UINT expected;   // 0: nothing
    } cases[] = {
        {pf::VK_UP, pf::MOD_NONE, pf::WM_USER + 790},
        {pf::VK_DOWN, pf::MOD_NONE, pf::WM_USER + 791},
        {pf::VK_RIGHT, pf::MOD_NONE, pf::WM_USER + 792},
        {pf::VK_LEFT, pf::MOD_NONE, pf::WM_USER + 793},
        {pf::VK_UP, pf::MOD_SHIFT, pf::WM_USER + 804},
        {pf::VK_LEFT, pf::MOD_SHIFT, pf::WM_USER + 807},
        {pf::VK_UP, pf::MOD_CONTROL, pf::WM_USER + 800},
        {pf::VK_UP, pf::MOD_CONTROL | pf::MOD_SHIFT, pf::WM_USER + 800},   // Ctrl wins
        {pf::VK_RIGHT, pf::MOD_CONTROL, pf::WM_USER + 802},
        {pf::VK_NUMPAD1, pf::MOD_CONTROL, pf::WM_USER + 823},
        {pf::VK_NUMPAD3, pf::MOD_CONTROL, pf::WM_USER + 825},
        {pf::VK_NUMPAD4, pf::MOD_CONTROL, pf::WM_USER + 832},
        {pf::VK_NUMPAD9, pf::MOD_CONTROL, pf::WM_USER + 837},
        {pf::VK_NUMPAD4, pf::MOD_NONE, 0},
        {pf::VK_NUMPAD4, pf::MOD_SHIFT, 0},
        {'A', pf::MOD_CONTROL, 0},
        {pf::VK_F5, pf::MOD_NONE, 0},
    };
    CPriceEdit price;
    CSharesEdit shares;
    Make(price, 101);
    Make(shares, 102);
    for (pf::Edit* e : {static_cast<pf::Edit*>(&price), static_cast<pf::Edit*>(&shares)}) {
        // The same key gives the same message from both fields. Only this tag in wParam, 0 for
        // price and 1 for shares, tells them apart.
        const pf::WPARAM tag = e == &price ? 0 : 1;
        e->SetFocus();
        for (const Case& c : cases) {
            parent_.user.clear();
            in_.PressKey(c.vk, c.mods);
            loop_.PumpPending();
            SCOPED_TRACE(testing::Message() << "tag " << tag << " vk " << c.vk << " mods " << c.mods);
            if (c.expected == 0) {
                EXPECT_TRUE(parent_.user.empty());
                continue;
            }
            ASSERT_EQ(parent_.user.size(), 1u);
            EXPECT_EQ(parent_.user[0].message, c.expected);
            EXPECT_EQ(parent_.user[0].wParam, tag);
            EXPECT_EQ(parent_.user[0].lParam, 0);
        }
    }
}

TEST_F(EditsTest, ArrowsStillMoveTheCaretAndTypeNothing) {
    CPriceEdit price;
    Make(price, 101);
    in_.TypeText("12.5");
    in_.PressKey(pf::VK_LEFT);
    in_.PressKey(pf::VK_UP, pf::MOD_SHIFT);
    EXPECT_EQ(price.GetWindowText(), "12.5");
    // The caret stood at 4 after typing. Left moves it to 3 and Shift+Up leaves it there, so
    // reporting a key does not stop the edit from handling it.
    EXPECT_EQ(price.GetCaretPos(), 3);
}

TEST_F(EditsTest, ModifierReleasedElsewhereIsForgotten) {
    CPriceEdit price;
    CSharesEdit shares;
    Make(price, 101);
    Make(shares, 102);
    price.SetFocus();
    // Ctrl goes down in the price field but comes up in the shares field, so the price field does
    // not see the release. Back in the price field, Up must still report the plain 790 and not the
    // Ctrl message 800.
    in_.KeyDown(pf::VK_CONTROL);
    shares.SetFocus();
    in_.KeyUp(pf::VK_CONTROL);
    price.SetFocus();
    parent_.user.clear();
    in_.PressKey(pf::VK_UP);
    loop_.PumpPending();
    ASSERT_EQ(parent_.user.size(), 1u);
    EXPECT_EQ(parent_.user[0].message, pf::WM_USER + 790u);
}

TEST_F(EditsTest, SymbolKeysFromTypedText) {
    // A leading dot gives type 1, a leading backslash type 2, and no mark type 0. Two letters and
    // a colon set the country, otherwise US is put in front: "fr:abc" becomes FRABC, and "msft"
    // becomes USMSFT. US is left out of the text shown.
    struct Case {
        const char* typed;
        const char* key;
        int32_t type;
        const char* shown;
    } cases[] = {
        {"msft", "USMSFT", 0, "MSFT"},
        {" .msft ", "USMSFT", 1, "MSFT"},
        {"..ibm", "USIBM", 1, "IBM"},
        {"\\esh4", "USESH4", 2, "ESH4"},
        {"fr:abc", "FRABC", 0, "FR:ABC"},
        {"NA:XYZ", "NAXYZ", 0, "NA:XYZ"},
        {".fr:abc", "FRABC", 1, "FR:ABC"},
        {"abcdefghijklmnopqrst", "USABCDEFGHIJKLMNOP", 0, "ABCDEFGHIJKLMNOP"},   // 16 characters kept
        {"ms,ft", "USMSFT", 0, "MSFT"},                                          // the comma is refused
        {"a\x03" "b\x1f" "c", "USABC", 0, "ABC"},                                // and control characters (ETX...)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        View view;
        CSymbolEdit edit;
        Make(edit, 103);
        edit.SetView(&view);
        Enter(edit, c.typed);
        ASSERT_EQ(view.calls.size(), 1u);
        EXPECT_EQ(view.calls[0].key, c.key);
        EXPECT_EQ(view.calls[0].type, c.type);
        EXPECT_EQ(edit.GetWindowText(), c.shown);
        EXPECT_EQ(edit.GetLastKey(), c.key);
        int s, e;
        // After Enter the whole shown text is selected, for example 0 to 6 for "FR:ABC", so the
        // next typing replaces it.
        edit.GetSel(s, e);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(e, static_cast<int>(std::string(c.shown).size()));
    }
}

TEST_F(EditsTest, SymbolHandedOverOnlyWhenKeyOrTypeChanges) {
    View view;
    CSymbolEdit edit;
    Make(edit, 103);
    edit.SetView(&view);
    Enter(edit, "msft");
    // Upper case gives the same key USMSFT and type 0, so nothing is handed over. The dot below
    // changes only the type, and that alone is enough for a new call.
    Enter(edit, "MSFT");
    EXPECT_EQ(view.calls.size(), 1u);
    Enter(edit, ".msft");
    ASSERT_EQ(view.calls.size(), 2u);
    EXPECT_EQ(view.calls[1].type, 1);
    Enter(edit, "msft");
    ASSERT_EQ(view.calls.size(), 3u);
    EXPECT_EQ(view.calls[2].type, 0);
}

TEST_F(EditsTest, RefusedSymbolKeepsThePreviousOneForAnEmptyField) {
    View view;
    CSymbolEdit edit;
    Make(edit, 103);
    edit.SetView(&view);
    Enter(edit, "fr:abc");
    // Enter on an empty field puts the last accepted symbol back and does not call the view.
    Enter(edit, "");
    EXPECT_EQ(edit.GetWindowText(), "FR:ABC");
    view.answer = 0;
    Enter(edit, "ibm");
    EXPECT_EQ(view.calls.size(), 2u);
    // A refused symbol does not become the last key, so the next empty Enter brings back FR:ABC
    // and not IBM.
    EXPECT_EQ(edit.GetLastKey(), "FRABC");
    Enter(edit, "");
    EXPECT_EQ(edit.GetWindowText(), "FR:ABC");
    view.answer = 1;
    Enter(edit, "msft");
    Enter(edit, "");
    EXPECT_EQ(edit.GetWindowText(), "MSFT");
    // Calls were made for fr:abc, ibm and msft. The three empty entries added none.
    EXPECT_EQ(view.calls.size(), 3u);
}

TEST_F(EditsTest, SeparatorCharactersAreNeverInserted) {
    CSymbolEdit edit;
    Make(edit, 103);
    in_.TypeText("AB");
    for (UINT ch : {UINT{','}, UINT{0x01}, UINT{0x03}, UINT{0x00}, UINT{0x7F}, UINT{0x3042}}) {
        // Sent straight to the field as WM_CHAR, which reaches codes the keyboard would not easily
        // give, such as 0 or a character beyond ASCII.
        edit.SendMessage(pf::WM_CHAR, ch, 0);
        // Puts the caret back behind "AB" so that each character is tried at the same place.
        edit.SetSel(2, 2);
    }
    EXPECT_EQ(edit.GetWindowText(), "AB");
}

TEST_F(EditsTest, TextThatCannotBeAKeyIsNotHandedOver) {
    View view;
    CSymbolEdit edit;
    Make(edit, 103);
    edit.SetView(&view);
    // Set by the program, so the typing filter never saw them.
    for (const char* text : {"MS,FT", "A\x01" "B", "XX:ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQR", ".", "\\\\"}) {
        SCOPED_TRACE(text);
        edit.SetWindowText(text);
        in_.PressKey(pf::VK_RETURN);
    }
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(ParseSymbolEntry("ABCDEFGHIJKLMNOPQ").valid, true);   // 19 characters with "US": fits
    // 18 characters and "US" make 20, one more than fits. Typed text does not get this far because
    // typing stops at 16 characters.
    EXPECT_EQ(ParseSymbolEntry("ABCDEFGHIJKLMNOPQR").valid, false);
}

TEST_F(EditsTest, EnterActsOnlyWhenItsKeyWentDownInTheField) {
    View view;
    CSymbolEdit edit;
    CPriceEdit box;   // stands in for a box that took the key-down and closed on it
    Make(box, 101);
    Make(edit, 103);
    edit.SetView(&view);
    in_.TypeText("msft");

    // The press goes to another field and only the release arrives here. Acting on the release
    // alone would hand over a symbol the user did not confirm in this field.
    box.SetFocus();
    in_.KeyDown(pf::VK_RETURN);
    edit.SetFocus();
    in_.KeyUp(pf::VK_RETURN);
    loop_.PumpPending();
    EXPECT_TRUE(view.calls.empty());

    // Down in the field, focus away and back before the release: the down is forgotten.
    in_.KeyDown(pf::VK_RETURN);
    box.SetFocus();
    edit.SetFocus();
    in_.KeyUp(pf::VK_RETURN);
    loop_.PumpPending();
    EXPECT_TRUE(view.calls.empty());

    // The same text with a complete press does go through, so the silence above came from the
    // missing key-down and not from the text.
    edit.SetWindowText("msft");
    in_.PressKey(pf::VK_RETURN);
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(view.calls[0].key, "USMSFT");
}

TEST_F(EditsTest, EscCancelsAndLeavesTheText) {
    View view;
    CSymbolEdit edit;
    Make(edit, 103);
    edit.SetView(&view);
    in_.TypeText("ibm");
    in_.PressKey(pf::VK_ESCAPE);
    // Esc tells the view once and leaves it to decide what follows: the text stays and no symbol
    // is handed over.
    EXPECT_EQ(view.cancels, 1);
    EXPECT_EQ(edit.GetWindowText(), "ibm");
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(EditsTest, FirstClickSelectsAllLaterClicksPlaceTheCaret) {
    CSymbolEdit edit;
    CPriceEdit other;
    Make(other, 101);
    Make(edit, 103);
    edit.SetWindowText("MSFT");
    // Make gave the focus to the symbol field, so it is moved away first. Only then is the next
    // click the one that brings the focus in and selects all four characters.
    other.SetFocus();
    in_.Click(&edit, pf::POINT{40, 10});
    int s, e;
    edit.GetSel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 4);
    in_.Click(&edit, pf::POINT{2, 10});
    edit.GetSel(s, e);
    // The field already has the focus, so this click only places the caret and the selection is
    // empty.
    EXPECT_EQ(s, e);
}

// Holds at most one binding. An empty string means there are none, and a match needs the
// clear-field command as well as the same key text, whatever its case.
class FakeHotkeys : public ISymbolEditHotkeys {
public:
    std::string bound;
    bool HasKeyBindings() const override { return !bound.empty(); }
    bool IsKeyBoundToCommand(std::string_view text, int id) const override {
        return id == kHotkeyClearSymbolField && pf::EqualsNoCase(text, bound);
    }
};

TEST_F(EditsTest, KeyCombinationTextAndTheClearSymbolKey) {
    CSymbolEdit edit;
    Make(edit, 103);
    in_.PressKey(pf::VK_F5, pf::MOD_CONTROL | pf::MOD_SHIFT);
    EXPECT_EQ(edit.GetKeyText(), "Ctrl+Shift+F5");
    in_.PressKey(pf::VK_F5, pf::MOD_ALT);
    EXPECT_EQ(edit.GetKeyText(), "Alt+F5");
    in_.PressKey('Q');
    EXPECT_EQ(edit.GetKeyText(), "Q");

    FakeHotkeys hk;
    SetSymbolEditHotkeys(&hk);
    edit.SetWindowText("MSFT");
    in_.PressKey(pf::VK_F5, pf::MOD_CONTROL | pf::MOD_SHIFT);
    EXPECT_EQ(edit.GetWindowText(), "MSFT");   // no binding at all
    // The table is changed after it was handed over, and the next press already follows it, so
    // bindings are looked up at each key press and not copied.
    hk.bound = "ctrl+shift+f5";
    in_.PressKey(pf::VK_F5, pf::MOD_CONTROL | pf::MOD_SHIFT);
    EXPECT_EQ(edit.GetWindowText(), "");
    edit.SetWindowText("IBM");
    // Without Shift the key text is "Ctrl+F5", which differs from the binding, so the field keeps
    // its text.
    in_.PressKey(pf::VK_F5, pf::MOD_CONTROL);
    EXPECT_EQ(edit.GetWindowText(), "IBM");
}

}  // namespace
