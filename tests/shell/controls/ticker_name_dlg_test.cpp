// The name dialog driven headless: its texts, the entered name handed back, and a name the
// caller's check refuses kept open with a message box until a good one is entered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/Resources.h"
#include "shell/controls/TickerNameDlg.h"

namespace {

// Drives a modal dialog without a user. The callback given to SetModalResponder records message
// boxes and answers them with IDOK, and hands a dialog to the test's drive_ function, which types
// and clicks while DoModal is still running. What drive_ sees is copied into the test's locals and
// checked once DoModal has returned. TearDown takes the callback away again, because it holds the
// fixture's this pointer.
class TickerNameDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(r.text);
                flags_.push_back(r.flags);
                return pf::IDOK;
            }
            if (r.dialog == nullptr) return pf::IDCANCEL;
            if (drive_) drive_(*r.dialog);
            // A dialog that drive_ leaves open is cancelled here, so a missed close shows up as a
            // wrong DoModal result instead of a wait for input.
            if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
    }
    void TearDown() override {
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
    }

    pf::MessageLoop loop_;
    std::function<void(pf::Dialog&)> drive_;
    std::vector<std::string> boxes_;
    std::vector<unsigned> flags_;
};

TEST_F(TickerNameDlgTest, ShowsItsTextsAndHandsBackTheName) {
    struct Case {
        const char* caption;   // null: the quote windows' defaults
        const char* prompt;
        const char* typed;
        int button;
        const char* name;      // handed back
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, "Morning", pf::IDOK, "Morning"},
        {"Basket Name", "Enter the new basket name:", "Evening", pf::IDCANCEL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CTickerNameDlg dlg;
        // A null caption leaves both strings as the constructor set them, so the comparisons below
        // then check the defaults.
        if (c.caption != nullptr) {
            dlg.m_strCaption = c.caption;
            dlg.m_strPrompt = c.prompt;
        }
        std::string title, prompt, before;
        drive_ = [&](pf::Dialog& d) {
            title = d.GetWindowText();
            prompt = d.GetDlgItemText(IDC_TN_PROMPT);
            before = d.GetDlgItemText(IDC_TN_NAME);
            d.SetDlgItemText(IDC_TN_NAME, c.typed);
            d.ClickDlgButton(c.button);
        };
        EXPECT_EQ(dlg.DoModal(), c.button);
        EXPECT_EQ(title, c.caption != nullptr ? c.caption : "Add New Ticker Name");
        EXPECT_EQ(prompt, c.prompt != nullptr ? c.prompt : "Add New Ticker Name:");
        EXPECT_EQ(before, "");
        // Cancel discards what was typed: "Evening" with IDCANCEL leaves the name empty.
        EXPECT_EQ(dlg.m_strName, c.name);
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(TickerNameDlgTest, ARefusedNameKeepsTheDialogOpenWithItsText) {
    CTickerNameDlg dlg;
    std::vector<std::string> checked;
    dlg.m_check = [&](const std::string& name) -> std::string {
        checked.push_back(name);
        // A non-empty answer refuses the name and becomes the message box's text; an empty one
        // accepts it.
        return name.find(',') != std::string::npos ? "no comma" : "";
    };
    std::string keptText;
    bool openAfterRefusal = false;
    drive_ = [&](pf::Dialog& d) {
        d.SetDlgItemText(IDC_TN_NAME, "a,b");
        d.ClickDlgButton(pf::IDOK);
        // The click has already run the check and shown the box when it returns, so the dialog's
        // state can be read at once.
        openAfterRefusal = !d.IsEnded();
        keptText = d.GetDlgItemText(IDC_TN_NAME);
        d.SetDlgItemText(IDC_TN_NAME, "ab");
        d.ClickDlgButton(pf::IDOK);
    };
    ASSERT_EQ(dlg.DoModal(), pf::IDOK);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(keptText, "a,b");
    EXPECT_EQ(checked, (std::vector<std::string>{"a,b", "ab"}));
    ASSERT_EQ(boxes_, (std::vector<std::string>{"no comma"}));
    // The mask keeps only the icon bits and drops the button set. Index 0 exists because texts and
    // flags are pushed together and one box was asserted above.
    EXPECT_EQ(flags_[0] & 0xF0, pf::MB_ICONERROR);
    EXPECT_EQ(dlg.m_strName, "ab");
}

}  // namespace
