// The box's font command: one three-font dialog with the box's fonts in the order time and
// sales, Bid/Ask, Level I; OK applies all three to the box's lists and its document, Cancel
// changes nothing.
#include <memory>
#include <vector>

#include "ordertools/FontSettingsDlg.h"
#include "stockbox_box_fixture.h"

namespace boxtest {
namespace {

// Opens one box and plays the user for its font dialogs. Clicking the settings dialog's Bid/Ask
// button raises a second, nested modal request, which the same responder answers with chosen_; ok_
// then decides which button closes the settings dialog.
class FontsBoxTest : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        // The responder already held is destroyed before the next one is built; a plain assignment
        // would construct the new one while the old one still existed.
        responder_.reset();
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::Font) {
                ++fontDialogs_;
                r.font->font = chosen_;
                return pf::IDOK;
            }
            if (r.dialog == nullptr) return pf::IDCANCEL;
            dialogs_.push_back(r.templateId);
            caption_ = r.dialog->GetDlgItemText(static_cast<int>(IDC_FS_BOOK_BUTTON));
            // The samples are read in the order of logFonts[0] to [2], so shown_ compares directly
            // with BoxFonts(). A missing control adds nothing, and the shorter vector then fails
            // that comparison.
            for (pf::UINT id : {IDC_FS_TIME_SALES_SAMPLE, IDC_FS_BOOK_SAMPLE, IDC_FS_LEVEL1_SAMPLE})
                if (pf::Wnd* w = r.dialog->GetDlgItem(id)) shown_.push_back(w->GetFont().lf);
            // The font must be picked before the closing click, as OK applies what the dialog
            // holds at that moment.
            r.dialog->ClickDlgButton(static_cast<int>(IDC_FS_BOOK_BUTTON));
            r.dialog->ClickDlgButton(ok_ ? pf::IDOK : pf::IDCANCEL);
            return pf::kModalRunLoop;
        });
        box_ = OpenBox();
        ASSERT_NE(box_, nullptr);
        chosen_.faceName = "Meiryo";
        chosen_.height = -19;
        chosen_.weight = pf::FW_BOLD;
    }

    std::vector<pf::LogFont> BoxFonts() const {
        return {box_->m_Settings.logFonts[0], box_->m_Settings.logFonts[1], box_->m_Settings.logFonts[2]};
    }
    std::vector<pf::LogFont> DocFonts() const {
        std::vector<pf::LogFont> out(3);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(box_->GetStockDoc()->GetFont(i, &out[static_cast<size_t>(i)]));
        return out;
    }

    CStockBox* box_ = nullptr;
    pf::LogFont chosen_;
    bool ok_ = true;
    int fontDialogs_ = 0;
    std::vector<uint32_t> dialogs_;
    std::string caption_;
    std::vector<pf::LogFont> shown_;
};

TEST_F(FontsBoxTest, EachFontCommandOpensOneDialogAndOkAppliesTheBidAskFont) {
    for (pf::UINT command : {ID_SB_FONTS, ID_SB_FONTS2, ID_SB_FONTS3}) {
        SCOPED_TRACE(command);
        // The height goes -20, -21, -22 over the three rounds. With one fixed font, rounds two and
        // three would pass even if their command applied nothing.
        chosen_.height -= 1;   // a new font each round
        dialogs_.clear();
        shown_.clear();
        fontDialogs_ = 0;
        const std::vector<pf::LogFont> before = BoxFonts();
        box_->SendMessage(pf::WM_COMMAND, command, 0);

        EXPECT_EQ(dialogs_, std::vector<uint32_t>{IDD_FONT_SETTINGS});
        EXPECT_EQ(fontDialogs_, 1);
        EXPECT_EQ(caption_, "Bid/Ask");
        EXPECT_EQ(shown_, before);
        const std::vector<pf::LogFont> expected = {before[0], chosen_, before[2]};
        EXPECT_EQ(BoxFonts(), expected);
        EXPECT_EQ(DocFonts(), expected);
        EXPECT_EQ(box_->m_BidList.GetFont().lf, chosen_);
        EXPECT_EQ(box_->m_AskList.GetFont().lf, chosen_);
        EXPECT_EQ(box_->m_TimeSales.GetFont().lf, before[0]);
    }
}

TEST_F(FontsBoxTest, CancelKeepsTheBoxAndDocumentFonts) {
    // The responder still picks a font before it clicks Cancel, so this shows a font already
    // chosen being thrown away, not merely a dialog closed untouched.
    ok_ = false;
    const std::vector<pf::LogFont> before = BoxFonts();
    const std::vector<pf::LogFont> docBefore = DocFonts();
    const pf::LogFont bidBefore = box_->m_BidList.GetFont().lf;
    box_->SendMessage(pf::WM_COMMAND, ID_SB_FONTS, 0);
    EXPECT_EQ(fontDialogs_, 1);
    EXPECT_EQ(BoxFonts(), before);
    EXPECT_EQ(DocFonts(), docBefore);
    EXPECT_EQ(box_->m_BidList.GetFont().lf, bidBefore);
}

}  // namespace
}  // namespace boxtest
