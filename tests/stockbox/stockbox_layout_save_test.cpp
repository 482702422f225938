// "名前をつけてレイアウトを保存..." with stock boxes whose typed fields do and do not convert:
// the layout is saved for every window, each good field goes into its box's copy, a bad one
// keeps the last good value, and one message names the window and field that were not taken.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/File.h"
#include "platform/base/Ini.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/LayoutDlgs.h"
#include "shell/Layouts.h"
#include "shell/PersistFrames.h"
#include "tests/stockbox/stockbox_box_fixture.h"

namespace {

using boxtest::BoxTest;

class LayoutSaveTest : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        ReadStartSettings(dir_.string());
        // The main frame with the layout commands in place of the fixture's plain one.
        if (main_->IsWindow()) main_->DestroyWindow();
        main_ = std::make_unique<CPersistMDIFrame>();
        ASSERT_TRUE(main_->LoadFrame(kMainId, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
                                     pf::RECT{0, 0, 1000, 800}));
        app_->m_pMainWnd = main_.get();
        responder_.reset();   // the fixture's first: a responder put back on its way out wins
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(r.templateId != 0 ? pf::LoadString(r.templateId) : r.text);
                return (r.flags & pf::MB_TYPEMASK) == pf::MB_YESNO ? pf::IDYES : pf::IDOK;   // replace it
            }
            if (r.kind == pf::ModalKind::Dialog && dynamic_cast<CSaveLayoutDlg*>(r.dialog) != nullptr) {
                r.dialog->SetDlgItemText(IDC_SAVE_LAYOUT_NAME, "Day");
                r.dialog->ClickDlgButton(IDC_SAVE_LAYOUT_SAVE);
                if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
                return pf::kModalRunLoop;
            }
            return pf::ModalDefaultResult(r);
        });
    }

    // The default quantity and TIF period of the stock box document a layout entry names.
    static std::pair<int, int> Saved(const std::string& ini, int entry) {
        const std::string path = pf::GetPrivateProfileString("Windows" + std::to_string(entry), "FilePath", "", ini);
        CStockBoxDoc doc;
        const auto bytes = pf::ReadFileBytes(path);
        EXPECT_TRUE(bytes.has_value()) << path;
        if (bytes) EXPECT_TRUE(doc.LoadFromBytes(*bytes));
        return {doc.GetDefaultQuantity(), doc.GetTifPeriod()};
    }

    std::vector<std::string> boxes_;
};

TEST_F(LayoutSaveTest, ABadFieldKeepsItsLastGoodValueAndIsNamedWhileTheLayoutIsSaved) {
    CStockBox* bad = OpenBox();
    CStockBox* good = OpenBox();
    ASSERT_NE(bad, nullptr);
    ASSERT_NE(good, nullptr);
    const int quantityBefore = bad->GetStockDoc()->GetDefaultQuantity();
    const int periodBefore = good->GetStockDoc()->GetTifPeriod();
    bad->m_QuantityEdit.SetWindowText("12abc");
    bad->m_TifPeriodEdit.SetWindowText("30");
    good->m_QuantityEdit.SetWindowText("500");
    good->m_TifPeriodEdit.SetWindowText("-1");   // below the exchange's range: not taken either
    const std::string badTitle = bad->GetParentFrame()->GetWindowText();
    const std::string goodTitle = good->GetParentFrame()->GetWindowText();
    ASSERT_NE(badTitle, goodTitle);

    main_->SendMessage(pf::WM_COMMAND, ID_MF_SAVE_LAYOUT_AS, 0);
    loop_.PumpPending();

    const std::string ini = (dir_ / "data" / "Day" / "layout.ini").string();
    ASSERT_EQ(pf::GetPrivateProfileInt("OBRI", "Windows", 0, ini), 4);   // two boxes and the main frame
    EXPECT_EQ(CurrentLayoutName(), "Day");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], pf::LoadString(IDS_LAYOUT_FIELDS_NOT_TAKEN) + "\n" + badTitle + " : " +
                             pf::LoadString(IDS_LAYOUT_FIELD_SHARES) + "\n" + goodTitle + " : " +
                             pf::LoadString(IDS_LAYOUT_FIELD_TIF_PERIOD));

    // Slot order: the first box is the first entry.
    EXPECT_EQ(Saved(ini, 1), std::make_pair(quantityBefore, 30));
    EXPECT_EQ(Saved(ini, 2), std::make_pair(500, periodBefore));

    // Nothing to report: the save is silent.
    boxes_.clear();
    bad->m_QuantityEdit.SetWindowText("200");
    good->m_TifPeriodEdit.SetWindowText("5");
    main_->SendMessage(pf::WM_COMMAND, ID_MF_SAVE_LAYOUT_AS, 0);
    loop_.PumpPending();
    EXPECT_EQ(boxes_, std::vector<std::string>{"'Day' " + pf::LoadString(IDS_LAYOUT_EXISTS_REPLACE)});
    EXPECT_EQ(Saved(ini, 1), std::make_pair(200, 30));
    EXPECT_EQ(Saved(ini, 2), std::make_pair(500, 5));
}

}  // namespace
