// The three-font settings dialog, driven headless: each row's button opens the font dialog
// preset to its own font, a chosen font lands in that row only, a cancelled font dialog keeps
// the row, and the middle button's caption follows the caller.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ordertools/FontSettingsDlg.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

// Scripts the dialog's modal run: the fixture's responder answers both the settings dialog and the
// font dialogs it opens. For a font request it records the data and answers from fontAnswer_; for
// the settings dialog it runs the test's drive_ callback and then cancels the dialog if the
// callback left it open. A test sets fontAnswer_ and drive_ before DoModal, since both are read
// while DoModal runs. A button click inside drive_ comes back into the same responder, so
// fontRequests_ and the sample are up to date when the click returns.
pf::LogFont MakeFont(const char* face, int height, int weight = pf::FW_NORMAL) {
    pf::LogFont lf;
    lf.faceName = face;
    lf.height = height;
    lf.weight = weight;
    return lf;
}

class FontSettingsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        pf::SetModalResponder([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::Font) {
                // Copied before the answer is written over it, so the record keeps the font the
                // request was preset to.
                fontRequests_.push_back(*r.font);
                // An empty fontAnswer_ plays the user who cancels; the request's font is left
                // untouched.
                if (!fontAnswer_) return pf::IDCANCEL;
                r.font->font = *fontAnswer_;
                return pf::IDOK;
            }
            // A request of another kind that carries no dialog has nothing to drive, so it is
            // cancelled.
            if (r.dialog == nullptr) return pf::IDCANCEL;
            if (drive_) drive_(*r.dialog);
            // Ends a dialog that drive_ only looked at, or left after a failed assertion; DoModal
            // then returns IDCANCEL instead of waiting for input.
            if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
            // This value is not the result: DoModal returns the code the dialog was ended with,
            // which is how an OK click in drive_ reaches the test.
            return pf::kModalRunLoop;
        });
        // The three rows start with different fonts, so a font that lands in the wrong row fails a
        // comparison.
        dlg_.m_timeOfSaleLogFont = ts_;
        dlg_.m_bookLogFont = book_;
        dlg_.m_level1LogFont = level1_;
    }
    void TearDown() override {
        // The responder captures this fixture, so it is removed before the fixture goes away.
        pf::SetModalResponder({});
        pf::UnbindModalUiThread();
    }

    static pf::LogFont SampleFont(pf::Dialog& d, pf::UINT id) {
        pf::Wnd* w = d.GetDlgItem(id);
        // A missing control gives a default font, so the test fails on a comparison rather than on
        // a null pointer.
        return w != nullptr ? w->GetFont().lf : pf::LogFont{};
    }

    // Members are built in this order and destroyed in reverse, so the loop exists before dlg_ and
    // outlives it.
    pf::MessageLoop loop_;
    const pf::LogFont ts_ = MakeFont("Courier", -16);
    const pf::LogFont book_ = MakeFont("Arial", -12);
    const pf::LogFont level1_ = MakeFont("Tahoma", -11, pf::FW_BOLD);
    CFontSettingsDlg dlg_;
    std::function<void(pf::Dialog&)> drive_;
    std::optional<pf::LogFont> fontAnswer_;
    std::vector<pf::FontDialogData> fontRequests_;
};

TEST_F(FontSettingsDlgTest, OkAfterChangingTheBookFontReturnsAllThreeWithOnlyThatOneChanged) {
    const pf::LogFont chosen = MakeFont("Meiryo", -20, pf::FW_BOLD);
    fontAnswer_ = chosen;
    pf::LogFont sampleAfter;
    std::string sampleText;
    drive_ = [&](pf::Dialog& d) {
        // A failed ASSERT leaves only this lambda; the responder then cancels the dialog and the
        // IDOK check below stops the test.
        ASSERT_TRUE(d.ClickDlgButton(static_cast<int>(IDC_FS_BOOK_BUTTON)));
        sampleAfter = SampleFont(d, IDC_FS_BOOK_SAMPLE);
        sampleText = d.GetDlgItemText(static_cast<int>(IDC_FS_BOOK_SAMPLE));
        d.ClickDlgButton(pf::IDOK);
    };
    ASSERT_EQ(dlg_.DoModal(), pf::IDOK);

    ASSERT_EQ(fontRequests_.size(), 1u);
    EXPECT_EQ(fontRequests_[0].font, book_);   // preset to the row's own font
    // Masked with the three flags under test, so further flags may be set without failing.
    EXPECT_EQ(fontRequests_[0].flags & (pf::CF_SCREENFONTS | pf::CF_EFFECTS | pf::CF_INITTOLOGFONTSTRUCT),
              pf::CF_SCREENFONTS | pf::CF_EFFECTS | pf::CF_INITTOLOGFONTSTRUCT);
    EXPECT_EQ(sampleAfter, chosen);
    EXPECT_EQ(sampleText, "ABC");
    EXPECT_EQ(dlg_.m_timeOfSaleLogFont, ts_);
    EXPECT_EQ(dlg_.m_bookLogFont, chosen);
    EXPECT_EQ(dlg_.m_level1LogFont, level1_);
}

TEST_F(FontSettingsDlgTest, EachButtonOpensItsOwnRow) {
    struct Row {
        pf::UINT button, sample;
        // A pointer to member lets one loop body serve the three rows; for the second row
        // dlg.*row.member is dlg.m_bookLogFont.
        pf::LogFont CFontSettingsDlg::*member;
    };
    const std::vector<Row> rows = {
        {IDC_FS_TIME_SALES_BUTTON, IDC_FS_TIME_SALES_SAMPLE, &CFontSettingsDlg::m_timeOfSaleLogFont},
        {IDC_FS_BOOK_BUTTON, IDC_FS_BOOK_SAMPLE, &CFontSettingsDlg::m_bookLogFont},
        {IDC_FS_LEVEL1_BUTTON, IDC_FS_LEVEL1_SAMPLE, &CFontSettingsDlg::m_level1LogFont},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        // A new dialog for each row, so a font chosen in an earlier pass does not carry over.
        CFontSettingsDlg dlg;
        dlg.m_timeOfSaleLogFont = ts_;
        dlg.m_bookLogFont = book_;
        dlg.m_level1LogFont = level1_;
        // Taken before DoModal, because after OK the member holds the chosen font.
        const pf::LogFont before = dlg.*row.member;
        const pf::LogFont chosen = MakeFont("Chosen", -30);
        fontAnswer_ = chosen;
        // The record belongs to the fixture and outlives a pass; without this the second row would
        // count two requests.
        fontRequests_.clear();
        std::vector<pf::LogFont> samples;
        drive_ = [&](pf::Dialog& d) {
            d.ClickDlgButton(static_cast<int>(row.button));
            for (pf::UINT id : {IDC_FS_TIME_SALES_SAMPLE, IDC_FS_BOOK_SAMPLE, IDC_FS_LEVEL1_SAMPLE})
                samples.push_back(SampleFont(d, id));
            d.ClickDlgButton(pf::IDOK);
        };
        ASSERT_EQ(dlg.DoModal(), pf::IDOK);
        ASSERT_EQ(fontRequests_.size(), 1u);
        EXPECT_EQ(fontRequests_[0].font, before);
        EXPECT_EQ(dlg.*row.member, chosen);
        // Built from the members after OK, in the order the samples were read: what a row showed
        // must be what it hands back.
        const std::vector<pf::LogFont> expected = {dlg.m_timeOfSaleLogFont, dlg.m_bookLogFont, dlg.m_level1LogFont};
        EXPECT_EQ(samples, expected);
    }
}

TEST_F(FontSettingsDlgTest, CancelledFontDialogKeepsTheRowAndItsSample) {
    fontAnswer_.reset();
    pf::LogFont sampleAfter;
    drive_ = [&](pf::Dialog& d) {
        d.ClickDlgButton(static_cast<int>(IDC_FS_LEVEL1_BUTTON));
        sampleAfter = SampleFont(d, IDC_FS_LEVEL1_SAMPLE);
        d.ClickDlgButton(pf::IDOK);
    };
    // Cancelling the font dialog does not end the settings dialog, so OK still works afterwards.
    ASSERT_EQ(dlg_.DoModal(), pf::IDOK);
    EXPECT_EQ(fontRequests_.size(), 1u);
    EXPECT_EQ(dlg_.m_level1LogFont, level1_);
    EXPECT_EQ(sampleAfter, level1_);
}

TEST_F(FontSettingsDlgTest, CancelReturnsCancelSoTheCallerKeepsItsFonts) {
    // The caller's own copies are only replaced after IDOK.
    pf::LogFont callerBook = book_;
    fontAnswer_ = MakeFont("Meiryo", -20);
    drive_ = [&](pf::Dialog& d) {
        d.ClickDlgButton(static_cast<int>(IDC_FS_BOOK_BUTTON));
        d.ClickDlgButton(pf::IDCANCEL);
    };
    dlg_.m_bookLogFont = callerBook;
    // Plays the caller: the font dialog was accepted, but the settings dialog returns IDCANCEL and
    // the copy is skipped.
    if (dlg_.DoModal() == pf::IDOK) callerBook = dlg_.m_bookLogFont;
    EXPECT_EQ(callerBook, book_);
}

TEST_F(FontSettingsDlgTest, OpensWithSamplesInTheirFontsAndTheMiddleCaptionOfTheCaller) {
    // m_domeCaption picks the caption of the middle button: 1 gives "Dome", 0 gives "Bid/Ask".
    for (const auto& [dome, caption] : std::vector<std::pair<int, std::string>>{{1, "Dome"}, {0, "Bid/Ask"}}) {
        SCOPED_TRACE(caption);
        CFontSettingsDlg dlg;
        dlg.m_domeCaption = dome;
        dlg.m_timeOfSaleLogFont = ts_;
        dlg.m_bookLogFont = book_;
        dlg.m_level1LogFont = level1_;
        std::string shownCaption;
        std::vector<std::pair<pf::LogFont, std::string>> samples;
        drive_ = [&](pf::Dialog& d) {
            shownCaption = d.GetDlgItemText(static_cast<int>(IDC_FS_BOOK_BUTTON));
            for (pf::UINT id : {IDC_FS_TIME_SALES_SAMPLE, IDC_FS_BOOK_SAMPLE, IDC_FS_LEVEL1_SAMPLE})
                samples.emplace_back(SampleFont(d, id), d.GetDlgItemText(static_cast<int>(id)));
        };
        // The callback presses no button, so this IDCANCEL comes from the fixture ending the
        // dialog.
        EXPECT_EQ(dlg.DoModal(), pf::IDCANCEL);
        EXPECT_EQ(shownCaption, caption);
        const std::vector<std::pair<pf::LogFont, std::string>> expected = {
            {ts_, "ABC"}, {book_, "ABC"}, {level1_, "ABC"}};
        EXPECT_EQ(samples, expected);
    }
}

}  // namespace
