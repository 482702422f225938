// The market view's three dialogs driven as the user drives them: the colour and column
// dialogs through a modal responder, the modeless add-symbol window by typing, picking and
// clicking, with the message boxes it raises answered by a responder.
#include <string>
#include <vector>

#include "DlgFixture.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/SpinButtonCtrl.h"
#include "platform/ui/dlg/MessageBox.h"
#include "quotes/AddSymbolDlg.h"
#include "quotes/ColorSettingsDlg.h"
#include "quotes/SelectColumnsDlg.h"
#include "res/ids/MarketViewDialogs.h"

namespace {

using pf::RGB;

// Null when the control is missing or is not a combo box.
pf::ComboBox* Combo(pf::Wnd& d, pf::UINT id) { return dynamic_cast<pf::ComboBox*>(d.GetDlgItem(id)); }

// ---------------------------------------------------------------- colours

class ColorSettingsDlgTest : public quotestest::DlgFixture {
protected:
    // This overload hides the base class's template of the same name, hence the qualified call. It
    // fixes the dialog type so that tests can pass a plain lambda, which runs while the dialog is
    // up and whose return value ends it.
    pf::INT_PTR Run(CColorSettingsDlg& dlg, std::function<int(CColorSettingsDlg&)> act) {
        return DlgFixture::Run<CColorSettingsDlg>(dlg, std::move(act));
    }
    static pf::SpinButtonCtrl* Spin(pf::Dialog& d) {
        return dynamic_cast<pf::SpinButtonCtrl*>(d.GetDlgItem(IDC_CS_PERIOD_SPIN));
    }
};

TEST_F(ColorSettingsDlgTest, ShowsTheOwnersColoursAndReturnsWhatTheUserPicked) {
    CColorSettingsDlg dlg(&frame_);
    // Each colour that has a palette entry selects it: black is 0, the light grey 7, the mid grey
    // 8, red 9 and white 15. A colour without an entry selects nothing, which reads as -1.
    dlg.m_textColor = RGB(0, 0, 0);
    dlg.m_bkColor = RGB(128, 128, 128);
    dlg.m_altBkColor = RGB(255, 255, 255);
    dlg.m_textBkColor = RGB(192, 192, 192);
    dlg.m_upColor = RGB(0, 128, 0);        // the document's default uptick: not in the palette
    dlg.m_downColor = RGB(255, 0, 0);
    dlg.m_altPeriod = 3;
    const auto result = Run(dlg, [](CColorSettingsDlg& d) {
        EXPECT_EQ(d.GetWindowText(), "色設定");
        EXPECT_EQ(Combo(d, IDC_CS_TEXT)->GetCurSel(), 0);
        EXPECT_EQ(Combo(d, IDC_CS_BACKGROUND)->GetCurSel(), 8);
        EXPECT_EQ(Combo(d, IDC_CS_ALT_BACKGROUND)->GetCurSel(), 15);
        EXPECT_EQ(Combo(d, IDC_CS_TEXT_BACK)->GetCurSel(), 7);
        EXPECT_EQ(Combo(d, IDC_CS_UPTICK)->GetCurSel(), -1);
        EXPECT_EQ(Combo(d, IDC_CS_DOWNTICK)->GetCurSel(), 9);
        EXPECT_EQ(Combo(d, IDC_CS_DOWNTICK)->GetCount(), 16);
        EXPECT_EQ(d.GetDlgItemText(IDC_CS_PERIOD), "3");
        int lo = 0, hi = 0;
        Spin(d)->GetRange(lo, hi);
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, 100);

        // Three of the six colours are picked anew and the period goes from 3 to 4. The others are
        // left alone so that the checks after OK can tell a returned pick from a value that was
        // only kept.
        Combo(d, IDC_CS_TEXT)->PickItem(12);
        Combo(d, IDC_CS_ALT_BACKGROUND)->PickItem(14);
        Combo(d, IDC_CS_DOWNTICK)->PickItem(13);
        Spin(d)->Step(+1);
        return pf::IDOK;
    });
    EXPECT_EQ(result, pf::IDOK);
    EXPECT_EQ(dlg.m_textColor, RGB(0, 128, 255));
    EXPECT_EQ(dlg.m_altBkColor, RGB(255, 237, 190));
    EXPECT_EQ(dlg.m_downColor, RGB(255, 0, 255));
    EXPECT_EQ(dlg.m_bkColor, RGB(128, 128, 128));
    EXPECT_EQ(dlg.m_textBkColor, RGB(192, 192, 192));
    EXPECT_EQ(dlg.m_upColor, RGB(0, 128, 0));   // untouched: no palette entry stood for it
    EXPECT_EQ(dlg.m_altPeriod, 4);
}

TEST_F(ColorSettingsDlgTest, PeriodStaysWithinOneToHundred) {
    // Two different rules are covered. A starting period outside the range is brought to the
    // nearest end, so 150 becomes 100. A typed one outside it is dropped and the starting period
    // stays: 250 typed over 5 gives 5, not 100. An empty field also keeps the 5.
    struct Case {
        int period;
        const char* typed;   // nullptr: the edit is left alone
        int after;
    };
    for (const Case c : {Case{0, nullptr, 1}, Case{150, nullptr, 100}, Case{-5, nullptr, 1},
                         Case{5, "7", 7}, Case{5, "100", 100}, Case{5, "250", 5}, Case{5, "0", 5},
                         Case{5, "", 5}}) {
        CColorSettingsDlg dlg(&frame_);
        dlg.m_altPeriod = c.period;
        Run(dlg, [&](CColorSettingsDlg& d) {
            // Replaces the edit's text directly, without going through the arrows and their range.
            if (c.typed != nullptr) d.SetDlgItemText(IDC_CS_PERIOD, c.typed);
            return pf::IDOK;
        });
        EXPECT_EQ(dlg.m_altPeriod, c.after) << c.period << " " << (c.typed ? c.typed : "-");
    }

    CColorSettingsDlg top(&frame_);
    top.m_altPeriod = 100;
    Run(top, [](CColorSettingsDlg& d) {
        Spin(d)->Step(+1);   // the arrows stop at the end of the range
        return pf::IDOK;
    });
    EXPECT_EQ(top.m_altPeriod, 100);
}

// ---------------------------------------------------------------- columns

class SelectColumnsDlgTest : public quotestest::DlgFixture {
protected:
    // Same purpose as the colour fixture's Run, for this dialog type.
    pf::INT_PTR Run(CSelectColumnsDlg& dlg, std::function<int(CSelectColumnsDlg&)> act) {
        return DlgFixture::Run<CSelectColumnsDlg>(dlg, std::move(act));
    }
    static bool Checked(pf::Dialog& d, pf::UINT id) { return d.IsDlgButtonChecked(static_cast<int>(id)) == pf::BST_CHECKED; }
    // The boxes' states in column order.
    static std::vector<int> Boxes(pf::Dialog& d) {
        // The ids are listed in column order, so position i here corresponds to m_show[i] and the
        // vectors can be compared directly.
        std::vector<int> v;
        for (pf::UINT id : CSelectColumnsDlg::kCheckIds) v.push_back(Checked(d, id) ? 1 : 0);
        return v;
    }
};

// Column order: Symbol Name Last Pre_Cls Open Hi Low ChgC %ChgC ChgO %ChgO Volume Ask Bid AskSize
// BidSize HiApp LowApp Time YrHigh YrLow Earn P/E MktCap Div Yield AvgVol VWAP Currency.
const std::vector<int> kNewDocument = {1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                       1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};

TEST_F(SelectColumnsDlgTest, BoxesShowTheFlagsAndOkReturnsTheUsersTicks) {
    CSelectColumnsDlg dlg(&frame_);
    for (size_t i = 0; i < kNewDocument.size(); ++i) dlg.m_show[i] = kNewDocument[i];
    // Index 28 is the last column, Currency, which is off in the new document. The box can only
    // say ticked or not, so the 7 comes back from OK as 1.
    dlg.m_show[28] = 7;   // any nonzero flag is shown
    const auto result = Run(dlg, [](CSelectColumnsDlg& d) {
        EXPECT_EQ(d.GetWindowText(), "欄を選択");
        EXPECT_EQ(d.GetDlgItem(pf::IDOK)->GetWindowText(), "承諾");
        std::vector<int> expected = kNewDocument;
        expected[28] = 1;
        EXPECT_EQ(Boxes(d), expected);
        EXPECT_FALSE(Checked(d, IDC_SC_SHOW_ALL));
        EXPECT_FALSE(Checked(d, IDC_SC_SHOW_DEFAULT));
        EXPECT_EQ(d.GetDlgItem(IDC_SC_PCT_CHANGE_OPEN)->GetWindowText(), "始値からの変動率");
        // A click toggles: Name goes from off to on and VWAP from on to off.
        d.ClickDlgButton(IDC_SC_NAME);
        d.ClickDlgButton(IDC_SC_VWAP);
        return pf::IDOK;
    });
    EXPECT_EQ(result, pf::IDOK);
    // Apart from the two clicked columns and the 7 that became 1, OK must return the flags exactly
    // as they went in.
    std::vector<int> expected = kNewDocument;
    expected[1] = 1;
    expected[27] = 0;
    expected[28] = 1;
    EXPECT_EQ(std::vector<int>(dlg.m_show.begin(), dlg.m_show.end()), expected);
}

TEST_F(SelectColumnsDlgTest, ShowAllThenDefaultSetKeepsVwapAndClearsTheOtherAction) {
    CSelectColumnsDlg dlg(&frame_);
    for (size_t i = 0; i < kNewDocument.size(); ++i) dlg.m_show[i] = kNewDocument[i];
    Run(dlg, [](CSelectColumnsDlg& d) {
        // Ticks all 29 boxes, including VWAP, whose state the default set then leaves alone.
        d.ClickDlgButton(IDC_SC_SHOW_ALL);
        EXPECT_EQ(Boxes(d), std::vector<int>(29, 1));
        d.ClickDlgButton(IDC_SC_SHOW_DEFAULT);
        EXPECT_FALSE(Checked(d, IDC_SC_SHOW_ALL));
        EXPECT_TRUE(Checked(d, IDC_SC_SHOW_DEFAULT));
        // Open and Time shown, the approaches hidden, VWAP as it was (ticked by "show all").
        const std::vector<int> defaults = {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                           1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
        EXPECT_EQ(Boxes(d), defaults);
        // Unticking an action changes no column.
        d.ClickDlgButton(IDC_SC_SHOW_DEFAULT);
        EXPECT_EQ(Boxes(d), defaults);
        // VWAP is on from "show all", so this click turns it off and the result below is 0.
        d.ClickDlgButton(IDC_SC_VWAP);
        return pf::IDOK;
    });
    EXPECT_EQ(dlg.m_show[4], 1);    // Open
    EXPECT_EQ(dlg.m_show[16], 0);   // Hi App
    EXPECT_EQ(dlg.m_show[27], 0);   // VWAP
    // Choosing the default set cleared "show all", and the second click cleared the default set
    // itself, so neither action is reported.
    EXPECT_EQ(dlg.m_showAll, 0);
    EXPECT_EQ(dlg.m_showDefault, 0);

    // The default set leaves an unticked VWAP unticked; Cancel reports it.
    CSelectColumnsDlg hidden(&frame_);
    const auto result = Run(hidden, [](CSelectColumnsDlg& d) {
        d.ClickDlgButton(IDC_SC_SHOW_DEFAULT);
        EXPECT_FALSE(Checked(d, IDC_SC_VWAP));
        EXPECT_TRUE(Checked(d, IDC_SC_TIME));
        return pf::IDCANCEL;
    });
    EXPECT_EQ(result, pf::IDCANCEL);
}

// ---------------------------------------------------------------- add symbol

struct Added {
    std::string key;
    int kind;
    // Lets the tests compare whole vectors, so a wrong order or an extra entry fails too.
    bool operator==(const Added&) const = default;
};

// Keeps every key and kind it is given, in order, so the tests see exactly what the dialog passed
// on.
class RecordingView : public IAddSymbolTarget {
public:
    void AddSymbolAndLink(const std::string& key, int kind) override { added.push_back({key, kind}); }
    std::vector<Added> added;
};

class AddSymbolDlgTest : public quotestest::DlgFixture {
protected:
    // The view is a child of the fixture's frame, so the base set-up has to come first. The
    // responder stays in place for the whole test because the dialog is modeless and a box can
    // come up on any click.
    void SetUp() override {
        DlgFixture::SetUp();
        ASSERT_TRUE(view_.Create(&frame_, pf::MakeRect(0, 0, 300, 200), 100));
        // Every box the window raises is recorded and answered with OK.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            EXPECT_EQ(r.kind, pf::ModalKind::MessageBox);
            boxes_.push_back(r);
            return pf::IDOK;
        });
    }
    void TearDown() override {
        // Destroys the dialog if the recorded target is still its target and otherwise changes
        // nothing. It comes before the base teardown.
        dlg_.OnTargetClosing(&target_);
        responder_.reset();
        DlgFixture::TearDown();
    }
    pf::Edit* SymbolEdit() { return dynamic_cast<pf::Edit*>(dlg_.GetDlgItem(IDC_AS_SYMBOL)); }
    // The user types into the symbol field (replacing its text), picks a country, clicks "追加".
    void Add(std::string_view text, int country = 0) {
        SymbolEdit()->SetWindowText(text);
        // Picks only when the selection differs, so a country left over from before is really used
        // and not chosen again. With the default argument the helper goes back to country 0.
        if (Combo(dlg_, IDC_AS_COUNTRY)->GetCurSel() != country) Combo(dlg_, IDC_AS_COUNTRY)->PickItem(country);
        ASSERT_TRUE(dlg_.ClickDlgButton(IDC_AS_ADD));
    }

    pf::Wnd view_;
    RecordingView target_;
    CAddSymbolDlg dlg_;
    std::vector<pf::ModalRequest> boxes_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
};

TEST_F(AddSymbolDlgTest, AddsKeysByCountryAndKindAndStaysOpenWithTheTextSelected) {
    ASSERT_TRUE(dlg_.ShowFor(&view_, &target_));
    EXPECT_TRUE(dlg_.IsWindowVisible());
    EXPECT_EQ(dlg_.GetWindowText(), "シンボル追加");
    pf::ComboBox* countries = Combo(dlg_, IDC_AS_COUNTRY);
    ASSERT_EQ(countries->GetCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(countries->GetLBText(i), CAddSymbolDlg::kCountries[static_cast<size_t>(i)]);
    EXPECT_EQ(countries->GetCurSel(), 0);
    EXPECT_EQ(SymbolEdit()->GetLimitText(), 16u);

    // The key is trimmed but the field is not: the selection runs to 8, the four letters with two
    // blanks on each side.
    Add("  msft  ");
    int start = -1, end = -1;
    SymbolEdit()->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 8);
    EXPECT_TRUE(dlg_.IsWindowVisible());
    // A leading dot gives kind 1 and a leading backslash kind 2; the prefix is not part of the
    // key. The rest is put in capitals behind the country's two letters, so .msq with country 1
    // becomes FRMSQ.
    Add(".msq", 1);
    Add("\\esz4", 0);
    Add("ibm", 4);
    // Setting the text directly is not held to the edit's limit of 16, so all 17 characters reach
    // the dialog. The length counts only after the prefix is taken off.
    Add(".ABCDEFGHIJKLMNOP", 0);   // 16 once the option prefix is off
    Add("");                       // nothing typed: nothing added, no box
    Add("   ");
    // A prefix with nothing behind it counts as nothing typed.
    Add(".");
    const std::vector<Added> expected = {{"USMSFT", 0}, {"FRMSQ", 1}, {"USESZ4", 2}, {"DEIBM", 0},
                                         {"USABCDEFGHIJKLMNOP", 1}};
    EXPECT_EQ(target_.added, expected);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(AddSymbolDlgTest, RefusesWhatNoFrameCanCarryWithABoxAndSendsNothing) {
    ASSERT_TRUE(dlg_.ShowFor(&view_, &target_));
    struct Case {
        std::string text;
        uint32_t message;
    };
    // The second entry has 18 characters and is still 17 without its prefix. The rest hold a
    // comma, control characters or full-width letters. A comma separates the fields of a frame,
    // and 0x01 and 0x03 open and close one, so in a key they would change how the frame is read.
    const std::vector<Case> cases = {
        {"ABCDEFGHIJKLMNOPQ", IDS_SYMBOL_TOO_LONG},   // 17
        {"\\ABCDEFGHIJKLMNOPQ", IDS_SYMBOL_TOO_LONG},
        {"MS,FT", IDS_SYMBOL_BAD_CHARS},
        {std::string("MS\x01", 3), IDS_SYMBOL_BAD_CHARS},
        {std::string("MS\x03X", 4), IDS_SYMBOL_BAD_CHARS},
        {"MS\tFT", IDS_SYMBOL_BAD_CHARS},
        {"MS\x7F", IDS_SYMBOL_BAD_CHARS},
        {".A\x04", IDS_SYMBOL_BAD_CHARS},
        {"ＭＳＦＴ", IDS_SYMBOL_BAD_CHARS},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the count of one belongs to this text alone.
        boxes_.clear();
        Add(c.text);
        ASSERT_EQ(boxes_.size(), 1u) << c.text;
        EXPECT_EQ(boxes_[0].text, pf::LoadString(c.message)) << c.text;
        EXPECT_EQ(boxes_[0].caption, pf::GetAppTitle());
        // The mask picks the icon out of the flags, which also carry the buttons.
        EXPECT_EQ(boxes_[0].flags & pf::MB_ICONMASK, pf::MB_ICONERROR);
        EXPECT_EQ(boxes_[0].owner, &dlg_);
    }
    // The loop compares each box with the same string lookup, so only this line pins the wording
    // itself.
    EXPECT_EQ(pf::LoadString(IDS_SYMBOL_TOO_LONG), "シンボルが長すぎます.");
    EXPECT_TRUE(target_.added.empty());
}

TEST_F(AddSymbolDlgTest, TypingIsCappedAtSixteenAndEnterAdds) {
    ASSERT_TRUE(dlg_.ShowFor(&view_, &target_));
    // The injected keys go to whichever control has the focus.
    SymbolEdit()->SetFocus();
    pf::InputInjector in;
    // 19 letters are typed; the last three, q, r and s, are dropped.
    in.TypeText("abcdefghijklmnopqrs");
    EXPECT_EQ(SymbolEdit()->GetWindowText(), "abcdefghijklmnop");
    in.PressKey(pf::VK_RETURN);
    // Typing over works because adding leaves the text selected. The second key is therefore US
    // followed by the T alone, not the old text with a letter added.
    in.TypeText("t");   // the selected text is typed over
    in.PressKey(pf::VK_RETURN);
    const std::vector<Added> expected = {{"USABCDEFGHIJKLMNOP", 0}, {"UST", 0}};
    EXPECT_EQ(target_.added, expected);
    in.PressKey(pf::VK_ESCAPE);   // Esc hides, as "キャンセル" does
    EXPECT_FALSE(dlg_.IsWindowVisible());
}

TEST_F(AddSymbolDlgTest, CancelHidesTheOneWindowAndTheClosingTargetDestroysIt) {
    ASSERT_TRUE(dlg_.ShowFor(&view_, &target_));
    // Kept to show later that the second view gets this same window and not a new one.
    const pf::HWND first = dlg_.GetSafeHwnd();
    Combo(dlg_, IDC_AS_COUNTRY)->PickItem(2);
    ASSERT_TRUE(dlg_.ClickDlgButton(IDC_AS_CANCEL));
    EXPECT_FALSE(dlg_.IsWindowVisible());
    // Cancel only hides: the window still exists and keeps its fields.
    EXPECT_TRUE(dlg_.IsWindow());

    // A second view takes the same window, with the country the user left.
    RecordingView other;
    ASSERT_TRUE(dlg_.ShowFor(&view_, &other));
    EXPECT_EQ(dlg_.GetSafeHwnd(), first);
    EXPECT_TRUE(dlg_.IsWindowVisible());
    // The country is already 2, so the helper picks nothing, and the NL in the key shows that the
    // earlier choice survived hiding.
    Add("abc", 2);
    EXPECT_EQ(other.added, (std::vector<Added>{{"NLABC", 0}}));
    // The first target gets nothing once another has taken the window.
    EXPECT_TRUE(target_.added.empty());

    dlg_.OnTargetClosing(&target_);   // not the target: nothing changes
    EXPECT_TRUE(dlg_.IsWindow());
    dlg_.OnTargetClosing(&other);
    EXPECT_FALSE(dlg_.IsWindow());
    EXPECT_EQ(dlg_.GetTarget(), nullptr);

    // The next use makes a fresh window; a view that closes while another is the target
    // leaves the window to the target.
    ASSERT_TRUE(dlg_.ShowFor(&view_, &target_));
    // The new window starts at country 0, not at the 2 left in the destroyed one.
    EXPECT_EQ(Combo(dlg_, IDC_AS_COUNTRY)->GetCurSel(), 0);
    pf::Wnd second;
    ASSERT_TRUE(second.Create(&frame_, pf::MakeRect(0, 0, 300, 200), 101));
    // Moves the dialog to a new parent as well as a new target.
    ASSERT_TRUE(dlg_.ShowFor(&second, &other));
    dlg_.OnTargetClosing(&target_);
    // Destroying a window takes its children with it. The dialog outlives its former parent
    // because the last ShowFor moved it to the second one.
    view_.DestroyWindow();
    ASSERT_TRUE(dlg_.IsWindow());
    EXPECT_EQ(dlg_.GetParentWnd(), &second);
    Add("xyz");
    // The list runs on from the earlier part of the test, so only the second entry is new.
    EXPECT_EQ(other.added, (std::vector<Added>{{"NLABC", 0}, {"USXYZ", 0}}));
    // The target is closed before its window is destroyed, so the dialog is gone by then.
    dlg_.OnTargetClosing(&other);
    EXPECT_FALSE(dlg_.IsWindow());
    second.DestroyWindow();
}

}  // namespace
